/*
 * Starts the real program and the start-up probe as child processes, each with TMPDIR,
 * XDG_CACHE_HOME and the working folder inside one temporary root that init empties before every
 * test. The single-instance guard is detected from outside by scanning System V shared memory for
 * a one-byte segment that the process created and is still attached to. Tests cover a second
 * instance leaving, a restart after a killed instance, where the dump folder is created for each
 * kind of temporary folder, the name and mode of a crash dump and whether lldb reads it, and the
 * probe's output and exit code. cleanup kills whatever still runs, then removes the segments those
 * processes left detached.
 */
#include "CrashTesting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/shm.h>
#include <sys/stat.h>

namespace {

// True when the process holds a single-instance segment: a one-byte System V segment it created
// and is still attached to.
bool holdsInstanceGuard(qint64 pid)
{
    shm_info info;
    // SHM_INFO returns the highest used index of the kernel's segment table; on failure it returns
    // -1 and the loop does not run, giving false.
    const int highest = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds *>(&info));
    for (int index = 0; index <= highest; ++index) {
        shmid_ds status;
        // SHM_STAT takes a table index, not a segment ID; unused slots fail and are skipped.
        if (shmctl(index, SHM_STAT, &status) < 0)
            continue;
        // After the creator dies its attachment count drops to 0, so a segment that a killed
        // instance left behind no longer counts as held.
        if (status.shm_cpid == pid && status.shm_nattch > 0 && status.shm_segsz == 1)
            return true;
    }
    return false;
}

// Removes the segments a killed instance left behind, so the tests leave the machine as it was.
void removeSegmentsOf(qint64 pid)
{
    shm_info info;
    const int highest = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds *>(&info));
    for (int index = 0; index <= highest; ++index) {
        shmid_ds status;
        // SHM_STAT returns the segment's ID, which IPC_RMID needs in place of the index.
        const int id = shmctl(index, SHM_STAT, &status);
        // Only detached segments are removed, so a segment some process still maps is left alone.
        if (id >= 0 && status.shm_cpid == pid && status.shm_nattch == 0)
            shmctl(id, IPC_RMID, nullptr);
    }
}

mode_t modeOf(const QString &path)
{
    struct stat status;
    // Returns 0 for a missing path, so a mode comparison on it fails instead of erroring.
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

} // namespace

// The real program under the offscreen platform, each test with its own temporary, cache and
// working folders.
class tst_Process : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    // The pids are kept apart from the processes because processId() returns 0 once a process has
    // stopped, and cleanup needs them after the kill.
    QList<qint64> m_pids;

    QString tempFolder() const { return m_root.filePath("tmp"); }

    QProcess *launch(const QString &program, const QStringList &arguments = {},
                     const QString &temporaryFolder = QString())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = crashingProcessEnvironment();
        // An empty argument selects root/tmp; dumpFolderIsCreatedAtStart passes other folders.
        environment.insert("TMPDIR", temporaryFolder.isEmpty() ? tempFolder() : temporaryFolder);
        environment.insert("XDG_CACHE_HOME", m_root.filePath("cache"));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(m_root.filePath("work"));
        // The child's error output goes to the test log, while standard output stays readable for
        // the probe tests.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        process->waitForStarted(30000);
        m_pids << process->processId();
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    QProcess *launchKelvara(const QString &temporaryFolder = QString())
    {
        return launch(QStringLiteral(KELVARA_PROGRAM), {}, temporaryFolder);
    }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        QDir root(m_root.path());
        // removeRecursively deletes the root itself too; mkpath then creates it again along with
        // the three subfolders.
        QVERIFY(root.removeRecursively());
        QVERIFY(root.mkpath("tmp") && root.mkpath("cache") && root.mkpath("work"));
    }

    void cleanup()
    {
        // Processes are killed and waited for first, because removeSegmentsOf removes only
        // segments that nothing is attached to any more.
        for (const auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(30000);
            }
        }
        m_processes.clear();
        for (const qint64 pid : std::as_const(m_pids))
            removeSegmentsOf(pid);
        m_pids.clear();
    }

    void secondInstanceExitsWhileFirstRuns()
    {
        QProcess *first = launchKelvara();
        // Waiting until the first instance holds the guard keeps the second from starting before
        // the guard exists.
        QTRY_VERIFY_WITH_TIMEOUT(holdsInstanceGuard(first->processId()), 30000);

        QProcess *second = launchKelvara();
        QVERIFY(second->waitForFinished(60000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        // An exit code arrives as 0 to 255; read as qint8, 255 becomes -1, the value the program
        // returns.
        QCOMPARE(static_cast<qint8>(second->exitCode()), qint8(-1));
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(holdsInstanceGuard(first->processId()));
    }

    void startWorksAfterKilledInstance()
    {
        QProcess *first = launchKelvara();
        QTRY_VERIFY_WITH_TIMEOUT(holdsInstanceGuard(first->processId()), 30000);
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(30000));

        // The killed instance's segment has no attachments left, so the check below passes only
        // for a guard that this new process created itself.
        QProcess *next = launchKelvara();
        QTRY_VERIFY_WITH_TIMEOUT(holdsInstanceGuard(next->processId()), 30000);
        QCOMPARE(next->state(), QProcess::Running);
    }

    void dumpFolderIsCreatedAtStart_data()
    {
        QTest::addColumn<QString>("temporaryFolder");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("expected");
        QTest::newRow("writable temporary folder") << "tmp"
                                                   << ""
                                                   << "tmp/PELTRAX";
        // "missing" is never created by init, and in the next row prepare makes "plain-file" an
        // ordinary file; in both cases the folder is expected in the working folder instead.
        QTest::newRow("temporary folder missing") << "missing"
                                                  << ""
                                                  << "work/PELTRAX_TMP_DIR";
        QTest::newRow("temporary folder is a file") << "plain-file"
                                                    << "file"
                                                    << "work/PELTRAX_TMP_DIR";
        QTest::newRow("shared dump folder writable by others") << "tmp"
                                                               << "open-folder"
                                                               << "cache/PELTRAX";
    }

    void dumpFolderIsCreatedAtStart()
    {
        QFETCH(QString, temporaryFolder);
        QFETCH(QString, prepare);
        QFETCH(QString, expected);
        const QString temporary = m_root.filePath(temporaryFolder);
        if (prepare == "file") {
            QFile file(temporary);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (prepare == "open-folder") {
            const QByteArray shared = QFile::encodeName(m_root.filePath("tmp/PELTRAX"));
            QCOMPARE(mkdir(shared.constData(), 0700), 0);
            // chmod after mkdir, because the mode given to mkdir is narrowed by the umask while
            // chmod sets 0777 as given.
            QCOMPARE(chmod(shared.constData(), 0777), 0);
        }

        launchKelvara(temporary);
        const QString folder = m_root.filePath(expected);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder).isDir(), 30000);
        if (prepare != "open-folder")
            QCOMPARE(modeOf(folder) & 0777, mode_t(0700));
    }

    void crashWritesNamedDumpThatLldbOpens()
    {
        QProcess *process = launchKelvara();
        // Waiting for the guard means the signal reaches a program that has got at least that far
        // in its start-up.
        QTRY_VERIFY_WITH_TIMEOUT(holdsInstanceGuard(process->processId()), 30000);
        ::kill(static_cast<pid_t>(process->processId()), SIGSEGV);
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);

        // TMPDIR is root/tmp here, so the single dump is expected in its PELTRAX folder.
        const QDir folder(m_root.filePath("tmp/PELTRAX"));
        const QStringList dumps = folder.entryList(QDir::Files);
        QCOMPARE(dumps.size(), 1);
        const QRegularExpression pattern(
            QStringLiteral("^kelvara_\\d{2}-\\d{2}-\\d{4}_\\d{2}-\\d{2}-\\d{2}_v1_0_0_0\\.dmp$"));
        QVERIFY2(pattern.match(dumps.first()).hasMatch(), qPrintable(dumps.first()));
        const QString dump = folder.filePath(dumps.first());
        QCOMPARE(modeOf(dump) & 0777, mode_t(0600));

        const QString report = lldbReport(dump);
        QVERIFY2(report.contains("stop reason = signal SIGSEGV"), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral(KELVARA_PROGRAM)), qPrintable(report));
    }

    void qmlReadsVersion()
    {
        QProcess *probe = launch(QStringLiteral(KELVARA_STARTUP_PROBE), {"version"});
        QVERIFY(probe->waitForFinished(60000));
        QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe->exitCode(), 0);
        // trimmed drops the newline that the probe prints after the value.
        QCOMPARE(probe->readAllStandardOutput().trimmed(), QByteArray("version=1.0.0"));
    }

    void windowThatCannotLoadExitsWithMinusOne()
    {
        QProcess *probe = launch(QStringLiteral(KELVARA_STARTUP_PROBE), {"broken-window"});
        QVERIFY(probe->waitForFinished(60000));
        QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
        // The same qint8 reading as above turns exit status 255 into -1.
        QCOMPARE(static_cast<qint8>(probe->exitCode()), qint8(-1));
    }
};

QTEST_GUILESS_MAIN(tst_Process)
#include "tst_Process.moc"
