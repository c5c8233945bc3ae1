/*
 * Runs the crash child in each crash mode, with sanitizer fault handling switched off, and checks
 * that it still dies by the expected signal, writes a dump that starts with the minidump signature
 * and has mode 0600, and that lldb's report of the dump names the signal, the crashing function
 * and the child's executable. A second test points the dump path at a symbolic link and checks
 * that the link's target keeps its contents. The suite fails at once when lldb is not installed,
 * because every report check depends on it.
 */
#include "CrashTesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

// Crashes a child process on purpose and opens its dump with lldb.
class tst_CrashDump : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Without lldb, lldbReport returns empty text and every report check would fail with no
        // useful message.
        QVERIFY2(!QStandardPaths::findExecutable("lldb").isEmpty(), "lldb is needed to read the dumps");
    }

    void crashWritesDump_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("function");
        QTest::newRow("bad pointer write") << "segv" << SIGSEGV << "kelvaraCrashByBadPointerWrite";
        QTest::newRow("abort") << "abort" << SIGABRT << "kelvaraCrashByAbort";
        // An uncaught exception ends in std::terminate, whose default handler calls abort, hence
        // SIGABRT.
        QTest::newRow("uncaught exception") << "terminate" << SIGABRT << "kelvaraCrashByUncaughtException";
        // The fault happens in a thread that main joins; the function is still found because the
        // report holds the backtrace of every thread.
        QTest::newRow("crash in a second thread") << "thread" << SIGSEGV << "kelvaraCrashByBadPointerWrite";
    }

    void crashWritesDump()
    {
        QFETCH(QString, mode);
        QFETCH(int, signal);
        QFETCH(QString, function);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString dump = folder.filePath("crash.dmp");

        QProcess child;
        child.setProcessEnvironment(crashingProcessEnvironment());
        child.start(QStringLiteral(KELVARA_CRASH_CHILD), {dump, mode});
        QVERIFY(child.waitForFinished(60000));
        // The handler raises the signal again, so the process still ends by it.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Compared with the row's signal: the child's exit code must be the number of the signal
        // that ended it.
        QCOMPARE(child.exitCode(), signal);

        QFile file(dump);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every minidump begins with the four signature bytes "MDMP".
        QCOMPARE(file.read(4), QByteArray("MDMP"));
        struct stat status;
        // lstat, so that a link at the dump path is examined itself rather than through its
        // target.
        QCOMPARE(lstat(QFile::encodeName(dump).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, mode_t(0600));

        const QString report = lldbReport(dump);
        // Only SIGSEGV and SIGABRT appear in the rows, so the two names cover every case.
        QVERIFY2(
            report.contains(
                QStringLiteral("stop reason = signal %1").arg(signal == SIGSEGV ? "SIGSEGV" : "SIGABRT")),
            qPrintable(report));
        QVERIFY2(report.contains(function), qPrintable(report));
        // The executable's path shows up in the module list that lldbReport asks for by default.
        QVERIFY2(report.contains(QStringLiteral(KELVARA_CRASH_CHILD)), qPrintable(report));
    }

    void dumpPathThatIsALinkIsNotFollowed()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString victim = folder.filePath("victim");
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        const QString dump = folder.filePath("crash.dmp");
        // The dump path is now a symbolic link to a file that must survive; the test only requires
        // that the child crashed and that the file still reads "keep me".
        QVERIFY(QFile::link(victim, dump));

        QProcess child;
        child.setProcessEnvironment(crashingProcessEnvironment());
        child.start(QStringLiteral(KELVARA_CRASH_CHILD), {dump, QStringLiteral("segv")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    }
};

QTEST_GUILESS_MAIN(tst_CrashDump)
#include "tst_CrashDump.moc"
