/*
 * Starts the KELVARA_CRASH_CHILD program with a dump path and a mode, lets it crash in the chosen
 * way, and checks the dump it leaves. The checks cover the dump's signature and owner-only mode,
 * and the stop signal, crashing function and program path in lldb's report. They also require that
 * every thread that ran has a context without faults and a backtrace frame of its own function. A
 * dump path that is a symbolic link must leave the link's target untouched. All tests but the link
 * one read dumps with lldb, so it is checked first.
 */
#include "CrashTesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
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
        // Checked once before any test, so a missing lldb fails the suite with one clear message
        // instead of every report check failing.
        QVERIFY2(!QStandardPaths::findExecutable("lldb").isEmpty(), "lldb is needed to read the dumps");
    }

    void crashWritesDump_data()
    {
        QTest::addColumn<QString>("mode");
        // The signal the child must end by; the terminate row ends by SIGABRT too, like the abort
        // row.
        QTest::addColumn<int>("signal");
        // A function name that must show up in lldb's report of the dump.
        QTest::addColumn<QString>("function");
        QTest::newRow("bad pointer write") << "segv" << SIGSEGV << "kelvaraCrashByBadPointerWrite";
        QTest::newRow("abort") << "abort" << SIGABRT << "kelvaraCrashByAbort";
        QTest::newRow("uncaught exception") << "terminate" << SIGABRT << "kelvaraCrashByUncaughtException";
        QTest::newRow("crash in a second thread") << "thread" << SIGSEGV << "kelvaraCrashByBadPointerWrite";
        QTest::newRow("stack overflow in a second thread")
            << "overflow" << SIGSEGV << "kelvaraCrashByStackOverflow";
        // This mode still crashes by the same bad-pointer write, and its dump must be just as
        // complete and readable.
        QTest::newRow("process no other one may read")
            << "unreadable" << SIGSEGV << "kelvaraCrashByBadPointerWrite";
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
        // A minute's limit, so a handler that hangs fails this test instead of blocking the suite.
        QVERIFY(child.waitForFinished(60000));
        // The handler raises the signal again, so the process still ends by it.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // For a crash exit this is compared with the expected signal number, so the segv, thread,
        // overflow and unreadable rows all expect SIGSEGV.
        QCOMPARE(child.exitCode(), signal);

        QFile file(dump);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A minidump begins with the signature MDMP.
        QCOMPARE(file.read(4), QByteArray("MDMP"));
        struct stat status;
        // lstat looks at the path itself, not at what a link there might point to; its permission
        // bits must be owner read and write only.
        QCOMPARE(lstat(QFile::encodeName(dump).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, mode_t(0600));

        // The stop reason must name the signal by its symbolic name, chosen from the row's number.
        const QString report = lldbReport(dump);
        QVERIFY2(
            report.contains(
                QStringLiteral("stop reason = signal %1").arg(signal == SIGSEGV ? "SIGSEGV" : "SIGABRT")),
            qPrintable(report));
        QVERIFY2(report.contains(function), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral(KELVARA_CRASH_CHILD)), qPrintable(report));
    }

    // Each thread that ran is in the dump with its whole context and a stack that a backtrace walks
    // to the function it was in, also one that blocks every signal and one that runs; the crashed
    // one is the thread that stopped.
    void dumpHoldsEveryThread()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString dump = folder.filePath("crash.dmp");
        QProcess child;
        child.setProcessEnvironment(crashingProcessEnvironment());
        child.start(QStringLiteral(KELVARA_CRASH_CHILD), {dump, QStringLiteral("threads")});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, child.readAllStandardError().constData());
        QCOMPARE(child.exitCode(), SIGSEGV);

        // "thread FUNCTION TID" from the child; "thread #N: tid = TID" and each thread's backtrace
        // from lldb.
        QMap<QString, QString> ran;
        // Child lines such as "thread kelvaraThreadCrashing 4242" map a function to its thread id;
        // a repeated function name replaces the earlier id.
        const QRegularExpression ranLine(QStringLiteral("^thread (\\w+) (\\d+)$"));
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QRegularExpressionMatch match = ranLine.match(QString::fromLatin1(line));
            if (match.hasMatch())
                ran.insert(match.captured(1), match.captured(2));
        }
        // Seven distinct functions must be reported, so a missing or duplicated line fails here
        // before the dump is read.
        QCOMPARE(ran.size(), 7);

        QFile file(dump);
        QVERIFY(file.open(QIODevice::ReadOnly));
        Dump read;
        // Parsed without lldb: each reported thread id must be present, and any text
        // faultOfContext returns is a failure shown with that function's name.
        QVERIFY(readDump(file.readAll(), read));
        for (auto it = ran.cbegin(); it != ran.cend(); ++it) {
            QVERIFY2(read.threads.contains(it.value()), qPrintable(it.key()));
            const QString fault = faultOfContext(read, read.threads.value(it.value()));
            QVERIFY2(fault.isEmpty(), qPrintable(it.key() + QStringLiteral(": ") + fault));
        }

        const QString report = lldbReport(dump, {QStringLiteral("thread list"), QStringLiteral("bt all")});
        // The optional leading star marks lldb's selected thread; capture 1 is lldb's index and
        // capture 2 the tid.
        const QRegularExpression listed(QStringLiteral("^\\*? *thread #(\\d+): tid = (\\d+),.*$"),
                                        QRegularExpression::MultilineOption);
        QMap<QString, QString> indexOf;
        QStringList stopped;
        for (auto it = listed.globalMatch(report); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            indexOf.insert(match.captured(2), match.captured(1));
            // Only a stopped thread's line carries a stop reason, so stopped collects the tids of
            // those threads.
            if (match.captured(0).contains(QStringLiteral("stop reason")))
                stopped << match.captured(2);
        }
        const qsizetype backtracesAt = report.indexOf(QStringLiteral("(lldb) bt all"));
        const qsizetype listAt = report.indexOf(QStringLiteral("(lldb) thread list"));
        QVERIFY2(listAt >= 0 && backtracesAt > listAt, qPrintable(report));
        // The report is cut in two so thread headers are searched only among the backtraces, never
        // matched in the thread list.
        const QString threadList = report.mid(listAt, backtracesAt - listAt);
        const QString backtraces = report.mid(backtracesAt);
        for (auto it = ran.cbegin(); it != ran.cend(); ++it) {
            const QString &function = it.key();
            const QString &threadId = it.value();
            QVERIFY2(indexOf.contains(threadId),
                     qPrintable(QStringLiteral("%1 (tid %2) is not in the dump:\n%3")
                                    .arg(function, threadId, threadList)));
            const QRegularExpression header(
                QStringLiteral("^\\*? *thread #%1\\b.*$").arg(indexOf.value(threadId)),
                QRegularExpression::MultilineOption);
            const QRegularExpressionMatch at = header.match(backtraces);
            QVERIFY2(at.hasMatch(), qPrintable(backtraces));
            // The thread's backtrace runs to the next thread header, or to the end when it is the
            // last one: next below 0 gives mid a length of -1.
            const qsizetype next = backtraces.indexOf(
                QRegularExpression(QStringLiteral("^\\*? *thread #"), QRegularExpression::MultilineOption),
                at.capturedEnd());
            const QString backtrace =
                backtraces.mid(at.capturedStart(), next < 0 ? -1 : next - at.capturedStart());
            // lldb prints frames as module`function; the optional :: allows a global-scope
            // qualifier, and \b stops one name matching a longer one.
            const QRegularExpression frame(QStringLiteral("`(::)?%1\\b").arg(function));
            QVERIFY2(backtrace.contains(frame),
                     qPrintable(QStringLiteral("%1 (tid %2) has no frame of its function:\n%3")
                                    .arg(function, threadId, backtrace)));
        }
        // Exactly one thread stopped, and it is the one that ran kelvaraThreadCrashing.
        QCOMPARE(stopped, QStringList{ran.value(QStringLiteral("kelvaraThreadCrashing"))});
        QVERIFY2(report.contains(QStringLiteral("stop reason = signal SIGSEGV")), qPrintable(report));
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
        // The dump path is a symbolic link to victim, made before the child starts.
        QVERIFY(QFile::link(victim, dump));

        QProcess child;
        child.setProcessEnvironment(crashingProcessEnvironment());
        child.start(QStringLiteral(KELVARA_CRASH_CHILD), {dump, QStringLiteral("segv")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The child must still crash and the victim keep its bytes, so nothing was written through
        // the link.
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    }
};

QTEST_GUILESS_MAIN(tst_CrashDump)
#include "tst_crashdump.moc"
