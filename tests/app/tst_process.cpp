#include "CrashTesting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <grp.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/mount.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kInstanceKey = QStringLiteral("903b050a-6df7-47eb-a952-95ca66c4ad44");

// What names a machine in the lock's file name: the machine ID in machineIdFile when it holds one,
// else the host name, percent-encoded.
QString machineName(const QString &machineIdFile, const QString &hostName)
{
    QFile file(machineIdFile);
    const QString id =
        file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
    static const QRegularExpression valid(QStringLiteral("^[0-9a-f]{32}$"));
    return valid.match(id).hasMatch() ? id : QString::fromLatin1(QUrl::toPercentEncoding(hostName));
}

// The users the program is started as: whoever runs the test and, when that is root, two users
// without any privilege (root hides the faults of folders that only root could write to). The user
// database that the program sees (through nss_wrapper) is the test's own, so these need no entry on
// the machine.
constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 65533;

// How long a start that is refused may take, loading included.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 kRefusalBoundMs = 8000;
#else
constexpr qint64 kRefusalBoundMs = 2000;
#endif

// True when the process holds the single-instance guard: the exclusive lock on lockFile, as the
// kernel lists it ("1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF").
bool holdsInstanceGuard(qint64 pid, const QString &lockFile)
{
    struct stat file;
    if (stat(QFile::encodeName(lockFile).constData(), &file) != 0)
        return false;
    const QString where = QStringLiteral("%1:%2:%3")
                              .arg(major(file.st_dev), 2, 16, QLatin1Char('0'))
                              .arg(minor(file.st_dev), 2, 16, QLatin1Char('0'))
                              .arg(file.st_ino);
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[3] == "WRITE" &&
            fields[4].toLongLong() == pid && QString::fromLatin1(fields[5]) == where)
            return true;
    }
    return false;
}

// The file on which the process holds its guard, wherever that lies; empty while it holds none.
QString guardFileOf(qint64 pid)
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &descriptor :
         descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString file = descriptor.symLinkTarget();
        if (file.endsWith(kInstanceKey) && holdsInstanceGuard(pid, file))
            return file;
    }
    return QString();
}

// The System V segments that the process created and left behind.
QList<int> segmentsLeftBy(qint64 pid)
{
    QList<int> ids;
    shm_info info;
    const int highest = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds *>(&info));
    for (int index = 0; index <= highest; ++index) {
        shmid_ds status;
        const int id = shmctl(index, SHM_STAT, &status);
        if (id >= 0 && status.shm_cpid == pid)
            ids << id;
    }
    return ids;
}

// A one-byte System V segment with key, created as uid with mode; its ID, or -1.
int createSegmentAs(uid_t uid, key_t key, int mode)
{
    const pid_t child = fork();
    if (child == 0) {
        if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
            _exit(2);
        _exit(shmget(key, 1, IPC_CREAT | IPC_EXCL | mode) >= 0 ? 0 : 1);
    }
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return shmget(key, 0, 0);
}

// Whether uid may run program: every folder on its way must let that user through.
bool runnableBy(uid_t uid, const QString &program)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)
            _exit(2);
        _exit(access(QFile::encodeName(program).constData(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool chownTree(const QString &path, uid_t uid)
{
    if (lchown(QFile::encodeName(path).constData(), uid, uid) != 0)
        return false;
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return true;
    for (const QString &entry :
         QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!chownTree(QDir(path).filePath(entry), uid))
            return false;
    }
    return true;
}

uid_t ownerOf(const QString &path)
{
    struct stat status;
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_uid : uid_t(-1);
}

mode_t modeOf(const QString &path)
{
    struct stat status;
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

} // namespace

// The real program under the offscreen platform, each test with its own temporary folder and each
// user with their own home, runtime, cache and working folders.
class tst_Process : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    // What the other users need and may not reach where it was built (the build tree may lie in a
    // private home, as a fresh clone does): the programs and their libraries, and the user database.
    QTemporaryDir m_shared;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    // System V segments a test made.
    QList<int> m_segments;
    // The home of each user in the user database; a user without one has no entry.
    QMap<uid_t, QString> m_homes;
    // The machine that the next programs started run on, where it is not this one: a host name of
    // their own, and a file in place of /etc/machine-id.
    QString m_hostName;
    QString m_machineIdFile;

    QString tempFolder() const { return m_root.filePath("tmp"); }

    // Starting another user's program needs root.
    static bool canRunAs(uid_t uid) { return uid == geteuid() || geteuid() == 0; }

    // So does giving the programs a /run/user and a machine of the test's own (namespaces).
    static bool canReplaceTheMachine() { return geteuid() == 0; }

    // What the programs started as root see as "/run/user", so that no test reaches the machine's.
    QString runUserFolder() const { return m_root.filePath("run-user"); }

    // The runtime folder of uid, as the login manager makes it, in that /run/user.
    QString runtimeFolderOf(uid_t uid) const { return runUserFolder() + QStringLiteral("/%1").arg(uid); }

    // A copy of file (of what it links to, for a link) in folder of the shared folder.
    QString copyToShared(const QString &file, const QString &folder) const
    {
        const QString copy = m_shared.filePath(folder + QLatin1Char('/') + QFileInfo(file).fileName());
        if (QFileInfo::exists(copy) || (QDir().mkpath(QFileInfo(copy).path()) && QFile::copy(file, copy) &&
                                        chmod(QFile::encodeName(copy).constData(), 0755) == 0))
            return copy;
        return QString();
    }

    // The program as uid starts it: for another user, its copy in the shared folder.
    QString programFor(uid_t uid, const QString &program) const
    {
        return uid == geteuid() ? program : m_shared.filePath("bin/" + QFileInfo(program).fileName());
    }

    // Writes the user database that the started programs see: each user of m_homes with that home.
    bool writeUserDatabase() const
    {
        QFile passwd(m_shared.filePath("passwd"));
        QFile group(m_shared.filePath("group"));
        if (!passwd.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !group.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        for (auto user = m_homes.cbegin(); user != m_homes.cend(); ++user) {
            passwd.write(
                QStringLiteral("user%1:x:%1:%1::%2:/bin/sh\n").arg(user.key()).arg(user.value()).toUtf8());
            group.write(QStringLiteral("user%1:x:%1:\n").arg(user.key()).toUtf8());
        }
        const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        return passwd.flush() && group.flush() && passwd.setPermissions(readable) &&
               group.setPermissions(readable);
    }

    // The folders of one user, under the test's root: home, runtime (0700), cache and work.
    QString userFolder(uid_t uid, const QString &name = QString()) const
    {
        const QString home = m_root.filePath(QStringLiteral("user-%1").arg(uid));
        return name.isEmpty() ? home : home + QLatin1Char('/') + name;
    }

    bool prepareUser(uid_t uid)
    {
        for (const char *name : {"runtime", "cache", "work"}) {
            if (!QDir().mkpath(userFolder(uid, QLatin1String(name))))
                return false;
        }
        return chmod(QFile::encodeName(userFolder(uid, "runtime")).constData(), 0700) == 0 &&
               (uid == geteuid() || chownTree(userFolder(uid), uid));
    }

    // The lock's file name for uid on the machine that the next programs run on.
    QString lockName(uid_t uid) const
    {
        const QString machine = m_machineIdFile.isEmpty() ? machineName(QStringLiteral("/etc/machine-id"),
                                                                        QSysInfo::machineHostName())
                                                          : machineName(m_machineIdFile, m_hostName);
        return QStringLiteral("kelvara-%1-%2-%3").arg(uid).arg(machine, kInstanceKey);
    }

    // The lock in folder, by default the cache folder of the home that the user database gives,
    // which is not the one that XDG_CACHE_HOME names.
    QString lockFile(uid_t uid, const QString &folder = QString()) const
    {
        return (folder.isEmpty() ? userFolder(uid, QStringLiteral(".cache/kelvara")) : folder) +
               QLatin1Char('/') + lockName(uid);
    }

    // Starts program as uid with that user's folders; temporaryFolder is TMPDIR, runtimeFolder
    // XDG_RUNTIME_DIR (relative to the user's home; unset when empty), home HOME (relative to the
    // user's home, the home itself when empty) with XDG_CACHE_HOME "cache" in it. Its error output
    // goes to the test's unless channels says otherwise.
    QProcess *launchAs(uid_t uid, const QString &program, const QStringList &arguments = {},
                       const QString &temporaryFolder = QString(),
                       const QString &runtimeFolder = QStringLiteral("runtime"),
                       QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
                       const QString &home = QString())
    {
        if (!QFileInfo::exists(userFolder(uid, "work")) && !prepareUser(uid))
            return nullptr;
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = crashingProcessEnvironment();
        environment.insert("TMPDIR", temporaryFolder.isEmpty() ? tempFolder() : temporaryFolder);
        const QString homeFolder = home.isEmpty() ? userFolder(uid) : userFolder(uid, home);
        environment.insert("HOME", homeFolder);
        environment.insert("XDG_CACHE_HOME", homeFolder + QStringLiteral("/cache"));
        if (!runtimeFolder.isEmpty())
            environment.insert("XDG_RUNTIME_DIR", userFolder(uid, runtimeFolder));
        else
            environment.remove("XDG_RUNTIME_DIR");
        environment.insert("LD_PRELOAD", QStringLiteral(KELVARA_NSS_WRAPPER));
        environment.insert("NSS_WRAPPER_PASSWD", m_shared.filePath("passwd"));
        environment.insert("NSS_WRAPPER_GROUP", m_shared.filePath("group"));
        // The preloaded library comes ahead of a sanitizer's runtime, which cannot serve a library
        // that nss_wrapper would load with RTLD_DEEPBIND.
        environment.insert("ASAN_OPTIONS",
                           environment.value("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
        environment.insert("NSS_WRAPPER_DISABLE_DEEPBIND", QStringLiteral("1"));
        if (uid != geteuid() && !reachFromShared(environment))
            return nullptr;
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(userFolder(uid, "work"));
        process->setProcessChannelMode(channels);
        if (canReplaceTheMachine()) {
            const QByteArray runUser = QFile::encodeName(runUserFolder());
            const QByteArray hostName = m_hostName.toLatin1();
            const QByteArray machineId = QFile::encodeName(m_machineIdFile);
            process->setChildProcessModifier([uid, runUser, hostName, machineId] {
                // Mount and host name namespaces of its own: its /run/user is the test's, and the
                // machine the test's where it gives one.
                if (unshare(CLONE_NEWNS | CLONE_NEWUTS) != 0 ||
                    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount(runUser.constData(), "/run/user", nullptr, MS_BIND, nullptr) != 0 ||
                    (!hostName.isEmpty() &&
                     sethostname(hostName.constData(), size_t(hostName.size())) != 0) ||
                    (!machineId.isEmpty() &&
                     mount(machineId.constData(), "/etc/machine-id", nullptr, MS_BIND, nullptr) != 0))
                    _exit(125);
                if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
                    _exit(126);
            });
        }
        process->start(programFor(uid, program), arguments);
        process->waitForStarted(30000);
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    QProcess *launch(const QString &program, const QStringList &arguments = {},
                     const QString &temporaryFolder = QString())
    {
        return launchAs(geteuid(), program, arguments, temporaryFolder);
    }

    QProcess *launchKelvara(const QString &temporaryFolder = QString())
    {
        return launch(QStringLiteral(KELVARA_PROGRAM), {}, temporaryFolder);
    }

    // The program started as uid holds its guard (in folder, by default the home's cache folder),
    // or has ended (false then).
    bool runsHoldingTheGuard(QProcess *process, uid_t uid, const QString &folder = QString())
    {
        const QString lock = lockFile(uid, folder);
        return process &&
               QTest::qWaitFor(
                   [&] {
                       return holdsInstanceGuard(process->processId(), lock) ||
                              process->state() == QProcess::NotRunning;
                   },
                   30000) &&
               process->state() == QProcess::Running;
    }

    // The program holds a guard, wherever its lock lies, or has ended (false then).
    static bool runsHoldingAGuard(QProcess *process)
    {
        return process &&
               QTest::qWaitFor(
                   [&] {
                       return !guardFileOf(process->processId()).isEmpty() ||
                              process->state() == QProcess::NotRunning;
                   },
                   30000) &&
               process->state() == QProcess::Running;
    }

    // The program has ended refused as a second instance of its user, with its one line.
    static bool givesWayToTheFirst(QProcess *process)
    {
        if (!process || !process->waitForFinished(60000))
            return false;
        const QByteArray errors = process->readAllStandardError();
        const bool refused =
            process->exitStatus() == QProcess::NormalExit && static_cast<qint8>(process->exitCode()) == -1 &&
            errors.count("not starting") == 1 && errors.contains("Kelvara already runs for this user");
        if (!refused)
            qWarning("not refused as a second instance: %s", errors.constData());
        return refused;
    }

    // Makes the home of uid (as the user database gives it) unusable for the lock, as state says:
    // "cache owned by root", "kelvara folder owned by root", "kelvara folder a link" (to a private
    // folder of the user), "not writable" (owned by root), "missing", "unknown" (not in the user
    // database), "FIFO at the lock".
    bool spoilHome(uid_t uid, const QString &state)
    {
        const QString home = userFolder(uid);
        const QString cache = home + QStringLiteral("/.cache");
        const auto folderOfRoot = [](const QString &path) {
            return QDir().mkpath(path) && lchown(QFile::encodeName(path).constData(), 0, 0) == 0 &&
                   chmod(QFile::encodeName(path).constData(), 0755) == 0;
        };
        if (state == "cache owned by root")
            return folderOfRoot(cache);
        if (state == "kelvara folder owned by root")
            return QDir().mkpath(cache) && chownTree(cache, uid) && folderOfRoot(cache + "/kelvara");
        if (state == "kelvara folder a link") {
            const QString target = userFolder(uid, "private-cache");
            return QDir().mkpath(cache) && QDir().mkpath(target) &&
                   chmod(QFile::encodeName(target).constData(), 0700) == 0 &&
                   symlink(QFile::encodeName(target).constData(),
                           QFile::encodeName(cache + "/kelvara").constData()) == 0 &&
                   chownTree(cache, uid) && chownTree(target, uid);
        }
        if (state == "not writable")
            return folderOfRoot(home);
        if (state == "missing") {
            m_homes.insert(uid, userFolder(uid, "missing-home"));
            return writeUserDatabase();
        }
        if (state == "unknown") {
            m_homes.remove(uid);
            return writeUserDatabase();
        }
        if (state == "FIFO at the lock") {
            const QByteArray lock = QFile::encodeName(lockFile(uid));
            return QDir().mkpath(cache + "/kelvara") && chownTree(cache, uid) &&
                   chmod(QFile::encodeName(cache + "/kelvara").constData(), 0700) == 0 &&
                   mkfifo(lock.constData(), 0600) == 0 && lchown(lock.constData(), uid, uid) == 0;
        }
        return false;
    }

    // Makes the runtime folder of uid in the test's /run/user as state says: "private" (the user's,
    // 0700), "open to others" (0750), "another user's", "a link" (to a private folder of the user),
    // "FIFO at the lock" (private, with a FIFO at the lock's path); none for an empty state.
    bool makeRuntimeFolder(uid_t uid, const QString &state)
    {
        const QString folder = runtimeFolderOf(uid);
        const QByteArray encoded = QFile::encodeName(folder);
        if (state.isEmpty())
            return true;
        if (state == "a link") {
            const QString target = userFolder(uid, "private-runtime");
            return QDir().mkpath(target) && lchown(QFile::encodeName(target).constData(), uid, uid) == 0 &&
                   chmod(QFile::encodeName(target).constData(), 0700) == 0 &&
                   symlink(QFile::encodeName(target).constData(), encoded.constData()) == 0 &&
                   lchown(encoded.constData(), uid, uid) == 0;
        }
        const uid_t owner = state == "another user's" ? kOtherUser : uid;
        const mode_t mode = state == "open to others" ? 0750 : 0700;
        if (mkdir(encoded.constData(), 0700) != 0 || chown(encoded.constData(), owner, owner) != 0 ||
            chmod(encoded.constData(), mode) != 0)
            return false;
        if (state != "FIFO at the lock")
            return true;
        const QByteArray lock = QFile::encodeName(lockFile(uid, folder));
        return mkfifo(lock.constData(), 0600) == 0 && lchown(lock.constData(), uid, uid) == 0;
    }

    // Points another user's program at the libraries it needs and at copies of the files that the
    // test's environment names in the build or source tree: the offscreen screen's configuration
    // and the leak checker's suppressions.
    bool reachFromShared(QProcessEnvironment &environment) const
    {
        environment.insert("LD_LIBRARY_PATH", m_shared.filePath("lib"));
        static const QRegularExpression file(QStringLiteral("(configfile|suppressions)=([^:]+)"));
        for (const char *variable : {"QT_QPA_PLATFORM", "LSAN_OPTIONS"}) {
            QString value = environment.value(variable);
            const QRegularExpressionMatch match = file.match(value);
            if (!match.hasMatch())
                continue;
            const QString copy = copyToShared(match.captured(2), QStringLiteral("share"));
            if (copy.isEmpty())
                return false;
            value.replace(match.capturedStart(2), match.capturedLength(2), copy);
            environment.insert(variable, value);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_shared.isValid());
        QCOMPARE(chmod(QFile::encodeName(m_shared.path()).constData(), 0755), 0);
        if (geteuid() != 0)
            return;
        // Where the programs see the test's folder of runtime folders.
        QVERIFY2(QFileInfo(QStringLiteral("/run/user")).isDir(), "/run/user is missing");
        // The loader finds each library under the name the program asks for.
        for (const QString &library : QStringLiteral(KELVARA_PROGRAM_LIBRARIES).split(QLatin1Char(':')))
            QVERIFY2(!copyToShared(library, QStringLiteral("lib")).isEmpty(), qPrintable(library));
        for (const char *program : {KELVARA_PROGRAM, KELVARA_STARTUP_PROBE}) {
            QVERIFY(!copyToShared(QString::fromUtf8(program), QStringLiteral("bin")).isEmpty());
            // A skip here would hide the point wherever the tests run as root, as CI does.
            QVERIFY2(runnableBy(kNobody, programFor(kNobody, QString::fromUtf8(program))),
                     qPrintable(m_shared.path() + " is not reachable by another user"));
        }
    }

    void init()
    {
        QVERIFY(m_root.isValid());
        QDir root(m_root.path());
        QVERIFY(root.removeRecursively());
        QVERIFY(root.mkpath("tmp"));
        QVERIFY(root.mkpath("run-user"));
        // Reachable by the other users; the temporary folder is shared as /tmp is.
        QCOMPARE(chmod(QFile::encodeName(m_root.path()).constData(), 0755), 0);
        QCOMPARE(chmod(QFile::encodeName(tempFolder()).constData(), 01777), 0);
        m_hostName.clear();
        m_machineIdFile.clear();
        m_homes.clear();
        for (const uid_t uid : {geteuid(), kNobody, kOtherUser})
            m_homes.insert(uid, userFolder(uid));
        QVERIFY(writeUserDatabase());
    }

    void cleanup()
    {
        for (const auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(30000);
            }
        }
        m_processes.clear();
        for (const int id : std::as_const(m_segments))
            shmctl(id, IPC_RMID, nullptr);
        m_segments.clear();
    }

    // The second start of a user gives way, and says so in one line, whatever its environment:
    // with or without the runtime folder (sessions through su, remote and scheduled ones often
    // have none), with another HOME and cache folder.
    void secondInstanceExitsWhileFirstRuns_data()
    {
        QTest::addColumn<bool>("unprivileged");
        QTest::addColumn<QString>("firstRuntime");
        QTest::addColumn<QString>("secondRuntime");
        QTest::addColumn<QString>("secondHome");
        for (const bool unprivileged : {false, true}) {
            const char *who = unprivileged ? "unprivileged, " : "";
            const auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(QString::fromLatin1(who) + QLatin1String(name)));
            };
            *row("the same environment") << unprivileged << "runtime"
                                         << "runtime"
                                         << "";
            *row("with the runtime folder, then without") << unprivileged << "runtime"
                                                          << ""
                                                          << "";
            *row("without the runtime folder, then with") << unprivileged << ""
                                                          << "runtime"
                                                          << "";
            *row("then with another HOME and cache folder") << unprivileged << ""
                                                            << ""
                                                            << "elsewhere";
        }
    }

    void secondInstanceExitsWhileFirstRuns()
    {
        QFETCH(bool, unprivileged);
        QFETCH(QString, firstRuntime);
        QFETCH(QString, secondRuntime);
        QFETCH(QString, secondHome);
        const uid_t uid = unprivileged ? kNobody : geteuid();
        if (!canRunAs(uid))
            QSKIP("starting the program as another user needs root");
        QProcess *first = launchAs(uid, QStringLiteral(KELVARA_PROGRAM), {}, QString(), firstRuntime);
        // Wherever its lock lies: the place is checked after the refusal that this is about.
        QVERIFY(runsHoldingAGuard(first));

        QProcess *second = launchAs(uid, QStringLiteral(KELVARA_PROGRAM), {}, QString(), secondRuntime,
                                    QProcess::SeparateChannels, secondHome);
        QVERIFY(givesWayToTheFirst(second));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(guardFileOf(first->processId()), lockFile(uid));
    }

    // The lock needs no write access: with the lock file and its folder read-only, the program
    // still takes its guard, and a second start still gives way.
    void lockNeedsNoWriteAccess()
    {
        // Root writes anywhere.
        const uid_t uid = geteuid() == 0 ? kNobody : geteuid();
        QVERIFY(prepareUser(uid));
        const QString folder = QFileInfo(lockFile(uid)).path();
        QVERIFY(QDir().mkpath(folder));
        QFile file(lockFile(uid));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(chownTree(userFolder(uid), uid));
        const QByteArray encoded = QFile::encodeName(folder);
        QCOMPARE(chmod(QFile::encodeName(file.fileName()).constData(), 0400), 0);
        QCOMPARE(chmod(encoded.constData(), 0500), 0);
        const auto writable = qScopeGuard([&] { chmod(encoded.constData(), 0700); });

        QProcess *first = launchAs(uid, QStringLiteral(KELVARA_PROGRAM));
        QVERIFY(runsHoldingTheGuard(first, uid));
        QProcess *second = launchAs(uid, QStringLiteral(KELVARA_PROGRAM), {}, QString(),
                                    QStringLiteral("runtime"), QProcess::SeparateChannels);
        QVERIFY(givesWayToTheFirst(second));
        QCOMPARE(first->state(), QProcess::Running);
    }

    // Where the home's cache folder cannot be made or used, the lock lies in the user's runtime
    // folder, found by the user ID whatever XDG_RUNTIME_DIR says: the program runs, and a second
    // start of the user gives way.
    void runtimeFolderServesWhereTheHomeCannot_data()
    {
        QTest::addColumn<QString>("home");
        for (const char *home : {"cache owned by root", "kelvara folder owned by root", "not writable",
                                 "missing", "unknown", "FIFO at the lock"})
            QTest::newRow(home) << home;
    }

    void runtimeFolderServesWhereTheHomeCannot()
    {
        QFETCH(QString, home);
        if (!canReplaceTheMachine())
            QSKIP("a /run/user of the test's own needs root");
        QVERIFY(prepareUser(kNobody));
        QVERIFY(spoilHome(kNobody, home));
        QVERIFY(makeRuntimeFolder(kNobody, "private"));

        QProcess *first = launchAs(kNobody, QStringLiteral(KELVARA_PROGRAM));
        QVERIFY(runsHoldingTheGuard(first, kNobody, runtimeFolderOf(kNobody)));
        QProcess *second = launchAs(kNobody, QStringLiteral(KELVARA_PROGRAM), {}, QString(), QString(),
                                    QProcess::SeparateChannels);
        QVERIFY(givesWayToTheFirst(second));
        QCOMPARE(first->state(), QProcess::Running);
    }

    // The lock lies in each place that serves, so that a change of the places while an instance
    // runs lets no second start run: a cache given back to the user (the first holds only the
    // runtime folder's lock), a cache cleared (the first's lock there is on a file no longer named),
    // a runtime folder made anew or made only after the start by a login (the first takes its lock
    // there too).
    void secondStartRefusedAfterThePlacesChange_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<bool>("runtimeAtStart");
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("cache given back")
            << "cache owned by root" << true << QStringList{"give the cache back"};
        QTest::newRow("cache cleared") << "" << true << QStringList{"clear the cache"};
        QTest::newRow("runtime folder made anew")
            << "cache owned by root" << true << QStringList{"make the runtime folder anew"};
        QTest::newRow("runtime folder made anew, then the cache cleared")
            << "" << true << QStringList{"make the runtime folder anew", "clear the cache"};
        QTest::newRow("runtime folder made after the start, then the cache cleared")
            << "" << false << QStringList{"make the runtime folder anew", "clear the cache"};
    }

    void secondStartRefusedAfterThePlacesChange()
    {
        QFETCH(QString, home);
        QFETCH(bool, runtimeAtStart);
        QFETCH(QStringList, changes);
        if (!canReplaceTheMachine())
            QSKIP("a /run/user of the test's own needs root");
        QVERIFY(prepareUser(kNobody));
        QVERIFY(home.isEmpty() || spoilHome(kNobody, home));
        QVERIFY(!runtimeAtStart || makeRuntimeFolder(kNobody, "private"));
        const QString inRuntimeFolder = lockFile(kNobody, runtimeFolderOf(kNobody));

        QProcess *first = launchAs(kNobody, QStringLiteral(KELVARA_PROGRAM));
        QVERIFY(runsHoldingTheGuard(first, kNobody, runtimeAtStart ? runtimeFolderOf(kNobody) : QString()));
        QCOMPARE(holdsInstanceGuard(first->processId(), lockFile(kNobody)), home.isEmpty());
        for (const QString &change : changes) {
            if (change == "give the cache back") {
                QVERIFY(chownTree(userFolder(kNobody, ".cache"), kNobody));
            } else if (change == "clear the cache") {
                QVERIFY(QDir(userFolder(kNobody, ".cache")).removeRecursively());
            } else if (change == "make the runtime folder anew") {
                QVERIFY(QDir(runtimeFolderOf(kNobody)).removeRecursively());
                QVERIFY(makeRuntimeFolder(kNobody, "private"));
                QVERIFY(QTest::qWaitFor(
                    [&] { return holdsInstanceGuard(first->processId(), inRuntimeFolder); }, 30000));
            } else {
                QFAIL(qPrintable(change));
            }
        }

        QProcess *second = launchAs(kNobody, QStringLiteral(KELVARA_PROGRAM), {}, QString(),
                                    QStringLiteral("runtime"), QProcess::SeparateChannels);
        QVERIFY(givesWayToTheFirst(second));
        QCOMPARE(first->state(), QProcess::Running);
    }

    // Where neither the home's cache folder nor the runtime folder serves, the program does not
    // start: with one line that names each folder tried and why it did not serve, and without
    // making a home of its own. A FIFO at the lock's path is refused at once, as any other file that
    // is not the user's lock.
    void noPrivateFolderNoStart_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("homeProblem");
        QTest::addColumn<QString>("runtimeProblem");
        // %home is the home in the user database, %runtime the runtime folder, %lock the lock's name.
        const QString noRuntime = QStringLiteral("%runtime: No such file or directory");
        QTest::newRow("home missing, no runtime folder")
            << "missing"
            << "" << QStringLiteral("%home: No such file or directory") << noRuntime;
        QTest::newRow("no home in the user database, runtime folder open to others")
            << "unknown"
            << "open to others" << QStringLiteral("no home in the user database")
            << QStringLiteral("%runtime: open to other users");
        QTest::newRow("~/.cache owned by root, runtime folder another user's")
            << "cache owned by root"
            << "another user's" << QStringLiteral("%home/.cache/kelvara: cannot be made: Permission denied")
            << QStringLiteral("%runtime: owned by another user");
        QTest::newRow("~/.cache/kelvara owned by root, runtime folder a link")
            << "kelvara folder owned by root"
            << "a link" << QStringLiteral("%home/.cache/kelvara: owned by another user")
            << QStringLiteral("%runtime: a symbolic link, which is not followed");
        QTest::newRow("~/.cache/kelvara a link to a folder of the user, no runtime folder")
            << "kelvara folder a link"
            << "" << QStringLiteral("%home/.cache/kelvara: a symbolic link, which is not followed")
            << noRuntime;
        QTest::newRow("home not writable, no runtime folder")
            << "not writable"
            << "" << QStringLiteral("%home/.cache: cannot be made: Permission denied") << noRuntime;
        QTest::newRow("FIFO at the lock, no runtime folder")
            << "FIFO at the lock"
            << "" << QStringLiteral("%home/.cache/kelvara/%lock: not a file of this user") << noRuntime;
        QTest::newRow("~/.cache owned by root, FIFO at the runtime folder's lock")
            << "cache owned by root"
            << "FIFO at the lock" << QStringLiteral("%home/.cache/kelvara: cannot be made: Permission denied")
            << QStringLiteral("%runtime/%lock: not a file of this user");
    }

    void noPrivateFolderNoStart()
    {
        QFETCH(QString, home);
        QFETCH(QString, runtime);
        QFETCH(QString, homeProblem);
        QFETCH(QString, runtimeProblem);
        if (!canReplaceTheMachine())
            QSKIP("a /run/user of the test's own needs root");
        QVERIFY(prepareUser(kNobody));
        QVERIFY(spoilHome(kNobody, home));
        QVERIFY(makeRuntimeFolder(kNobody, runtime));
        const QString homeFolder = m_homes.value(kNobody);
        const bool homeExists = QFileInfo::exists(homeFolder);
        const QString expected =
            QStringLiteral(
                "No private folder of this user for the single-instance lock (%1; %2); not starting")
                .arg(homeProblem, runtimeProblem)
                .replace("%home", homeFolder)
                .replace("%runtime", QStringLiteral("/run/user/%1").arg(kNobody))
                .replace("%lock", lockName(kNobody));

        QProcess *process = launchAs(kNobody, QStringLiteral(KELVARA_PROGRAM), {}, QString(),
                                     QStringLiteral("runtime"), QProcess::SeparateChannels);
        QVERIFY(process);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(process->waitForFinished(60000));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(static_cast<qint8>(process->exitCode()), qint8(-1));
        const QByteArray errors = process->readAllStandardError();
        QVERIFY2(errors.contains(expected.toUtf8()), qPrintable(expected + "\n" + QString::fromUtf8(errors)));
        QCOMPARE(errors.count("not starting"), 1);
        // Opening a FIFO waits for a writer, which never comes. A sanitized program takes most of
        // the bound to load alone on a busy machine, so it gets more.
        if (home == "FIFO at the lock" || runtime == "FIFO at the lock")
            QVERIFY2(elapsed < kRefusalBoundMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
        QCOMPARE(QFileInfo::exists(homeFolder), homeExists);
    }

    // A home shared by machines holds one lock per machine, named by its machine ID, which a renamed
    // host keeps, else by its host name: a user's instance on one machine does not keep the user's
    // start on another from running, but a renamed host is the same machine.
    void oneInstancePerMachine_data()
    {
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("secondId");
        QTest::addColumn<bool>("secondRuns");
        const QString one = QStringLiteral("0123456789abcdef0123456789abcdef");
        const QString other = QStringLiteral("fedcba9876543210fedcba9876543210");
        QTest::newRow("two machines") << one << other << true;
        QTest::newRow("two machines without a machine ID") << ""
                                                           << "" << true;
        QTest::newRow("a renamed host") << one << one << false;
    }

    void oneInstancePerMachine()
    {
        QFETCH(QString, firstId);
        QFETCH(QString, secondId);
        QFETCH(bool, secondRuns);
        if (!canReplaceTheMachine())
            QSKIP("a machine ID and host name of the test's own need root");
        QVERIFY2(QFileInfo::exists(QStringLiteral("/etc/machine-id")), "/etc/machine-id is missing");
        QVERIFY(prepareUser(kNobody));
        const auto runOn = [&](const QString &hostName, const QString &id) {
            m_hostName = hostName;
            m_machineIdFile = m_root.filePath(QStringLiteral("machine-id-") + hostName);
            QFile file(m_machineIdFile);
            return file.open(QIODevice::WriteOnly) && file.write(id.toLatin1() + "\n") == id.size() + 1 &&
                           file.flush() && file.setPermissions(file.permissions() | QFile::ReadOther)
                       ? launchAs(kNobody, QStringLiteral(KELVARA_PROGRAM), {}, QString(),
                                  QStringLiteral("runtime"), QProcess::SeparateChannels)
                       : nullptr;
        };

        // Wherever their locks lie: the name is checked after the start that this is about.
        QProcess *first = runOn(QStringLiteral("room-pc-1"), firstId);
        QVERIFY(runsHoldingAGuard(first));
        QProcess *second = runOn(QStringLiteral("room-pc-2"), secondId);
        if (secondRuns) {
            QVERIFY(runsHoldingAGuard(second));
            QCOMPARE(guardFileOf(second->processId()), lockFile(kNobody));
        } else {
            QVERIFY(givesWayToTheFirst(second));
        }
        QCOMPARE(first->state(), QProcess::Running);
    }

    void killedInstanceLeavesNothingThatBlocks_data()
    {
        QTest::addColumn<bool>("unprivileged");
        QTest::newRow("as the user running the test") << false;
        QTest::newRow("unprivileged") << true;
    }

    // A killed instance leaves nothing behind: no System V segment (which another key could run
    // into later), no lock, and the next start runs.
    void killedInstanceLeavesNothingThatBlocks()
    {
        QFETCH(bool, unprivileged);
        const uid_t uid = unprivileged ? kNobody : geteuid();
        if (!canRunAs(uid))
            QSKIP("starting the program as another user needs root");
        QProcess *first = launchAs(uid, QStringLiteral(KELVARA_PROGRAM));
        QVERIFY(runsHoldingTheGuard(first, uid));
        const qint64 pid = first->processId();
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        QVERIFY(first->waitForFinished(30000));
        QCOMPARE(segmentsLeftBy(pid), QList<int>());
        QVERIFY(!holdsInstanceGuard(pid, lockFile(uid)));

        QProcess *next = launchAs(uid, QStringLiteral(KELVARA_PROGRAM));
        QVERIFY(runsHoldingTheGuard(next, uid));
    }

    // Someone else's System V segment under the key that a segment keyed by the lock file would
    // have, which this user can neither attach nor remove, keeps nobody from starting.
    void foreignSegmentDoesNotBlock_data()
    {
        QTest::addColumn<bool>("unprivileged");
        // Root attaches and removes any segment: the program runs unprivileged.
        QTest::newRow("another user's segment") << true;
        QTest::newRow("a segment no one may attach") << false;
    }

    void foreignSegmentDoesNotBlock()
    {
        QFETCH(bool, unprivileged);
        const uid_t uid = unprivileged ? kNobody : geteuid();
        if (!canRunAs(uid) || (unprivileged && !canRunAs(kOtherUser)))
            QSKIP("starting the program as another user needs root");
        QVERIFY(prepareUser(uid));
        QVERIFY(QDir().mkpath(QFileInfo(lockFile(uid)).path()));
        QFile file(lockFile(uid));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(chownTree(userFolder(uid), uid));
        const key_t key = ftok(QFile::encodeName(file.fileName()).constData(), 'Q');
        QVERIFY(key != -1);
        const int segment =
            unprivileged ? createSegmentAs(kOtherUser, key, 0600) : createSegmentAs(uid, key, 0);
        QVERIFY2(segment >= 0, "the key is taken already");
        m_segments << segment;

        QProcess *process = launchAs(uid, QStringLiteral(KELVARA_PROGRAM));
        QVERIFY(runsHoldingTheGuard(process, uid));
    }

    // The program runs (it holds its guard, a lock on a file in the cache folder of the user's home,
    // made 0700) and its dump folder exists, whoever starts it and whatever the temporary and
    // runtime folders are.
    void startsAndPreparesItsDumpFolder_data()
    {
        QTest::addColumn<bool>("unprivileged");
        QTest::addColumn<QString>("temporaryFolder");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("runtimeFolder");
        for (const bool unprivileged : {false, true}) {
            const char *who = unprivileged ? "unprivileged, " : "";
            const auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(QString::fromLatin1(who) + QLatin1String(name)));
            };
            *row("writable temporary folder") << unprivileged << "tmp"
                                              << ""
                                              << "!tmp/PELTRAX" << true;
            *row("temporary folder missing") << unprivileged << "missing"
                                             << ""
                                             << "work/PELTRAX_TMP_DIR" << true;
            *row("temporary folder is a file") << unprivileged << "plain-file"
                                               << "file"
                                               << "work/PELTRAX_TMP_DIR" << true;
            *row("shared dump folder writable by others") << unprivileged << "tmp"
                                                          << "open-folder"
                                                          << "cache/PELTRAX" << true;
            *row("no runtime folder, temporary folder missing") << unprivileged << "missing"
                                                                << ""
                                                                << "work/PELTRAX_TMP_DIR" << false;
        }
        // Root may write to any folder.
        QTest::newRow("unprivileged, temporary folder not writable") << true << "read-only"
                                                                     << "read-only"
                                                                     << "work/PELTRAX_TMP_DIR" << true;
    }

    void startsAndPreparesItsDumpFolder()
    {
        QFETCH(bool, unprivileged);
        QFETCH(QString, temporaryFolder);
        QFETCH(QString, prepare);
        QFETCH(QString, expected);
        QFETCH(bool, runtimeFolder);
        const uid_t uid = unprivileged ? kNobody : geteuid();
        if (!canRunAs(uid))
            QSKIP("starting the program as another user needs root");
        const QString temporary = m_root.filePath(temporaryFolder);
        if (prepare == "file") {
            QFile file(temporary);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (prepare == "open-folder") {
            const QByteArray shared = QFile::encodeName(m_root.filePath("tmp/PELTRAX"));
            QCOMPARE(mkdir(shared.constData(), 0700), 0);
            QCOMPARE(chmod(shared.constData(), 0777), 0);
        } else if (prepare == "read-only") {
            QCOMPARE(mkdir(QFile::encodeName(temporary).constData(), 0555), 0);
        }
        const QStringList rootBefore = QDir::root().entryList(QDir::AllEntries | QDir::Hidden);

        QProcess *process = launchAs(uid, QStringLiteral(KELVARA_PROGRAM), {}, temporary,
                                     runtimeFolder ? QStringLiteral("runtime") : QString());
        QVERIFY(runsHoldingTheGuard(process, uid));
        QCOMPARE(ownerOf(lockFile(uid)), uid);
        QCOMPARE(modeOf(QFileInfo(lockFile(uid)).path()) & 0777, mode_t(0700));

        // "!" marks a folder outside the user's own, shared with everyone.
        const QString folder =
            expected.startsWith('!') ? m_root.filePath(expected.mid(1)) : userFolder(uid, expected);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder).isDir(), 30000);
        QCOMPARE(ownerOf(folder), uid);
        if (prepare != "open-folder")
            QCOMPARE(modeOf(folder) & 0777, mode_t(0700));
        QCOMPARE(QDir::root().entryList(QDir::AllEntries | QDir::Hidden), rootBefore);
    }

    // Whatever the temporary and runtime folders are, Qt writes only into the user's own: after
    // the whole start-up "/" and the folders beside the user's hold nothing new, and the folders
    // Qt uses are the user's (the runtime folder 0700, as Qt wants it).
    void qtFoldersAreTheUsersOwn_data()
    {
        QTest::addColumn<bool>("unprivileged");
        QTest::addColumn<QString>("temporaryFolder");
        QTest::addColumn<QString>("runtimeFolder");
        QTest::addColumn<QString>("expectedTemporary");
        QTest::addColumn<QString>("expectedRuntime");
        for (const bool unprivileged : {false, true}) {
            const char *who = unprivileged ? "unprivileged, " : "";
            const auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(QString::fromLatin1(who) + QLatin1String(name)));
            };
            // "!" marks a folder outside the user's own, shared with everyone.
            *row("temporary folder missing, no runtime folder") << unprivileged << "missing"
                                                                << ""
                                                                << "cache/kelvara/tmp"
                                                                << "cache/kelvara/runtime";
            *row("temporary folder is a file, no runtime folder") << unprivileged << "plain-file"
                                                                  << ""
                                                                  << "cache/kelvara/tmp"
                                                                  << "cache/kelvara/runtime";
            *row("shared temporary folder, no runtime folder") << unprivileged << "tmp"
                                                               << ""
                                                               << "!tmp"
                                                               << "cache/kelvara/runtime";
            *row("runtime folder missing, outside the user's") << unprivileged << "tmp"
                                                               << "../gone"
                                                               << "!tmp"
                                                               << "cache/kelvara/runtime";
            *row("runtime folder readable by others") << unprivileged << "missing"
                                                      << "open-runtime"
                                                      << "cache/kelvara/tmp"
                                                      << "cache/kelvara/runtime";
            *row("private runtime folder") << unprivileged << "missing"
                                           << "runtime"
                                           << "cache/kelvara/tmp"
                                           << "runtime";
        }
    }

    void qtFoldersAreTheUsersOwn()
    {
        QFETCH(bool, unprivileged);
        QFETCH(QString, temporaryFolder);
        QFETCH(QString, runtimeFolder);
        QFETCH(QString, expectedTemporary);
        QFETCH(QString, expectedRuntime);
        const uid_t uid = unprivileged ? kNobody : geteuid();
        if (!canRunAs(uid))
            QSKIP("starting the program as another user needs root");
        QVERIFY(prepareUser(uid));
        const QString temporary = m_root.filePath(temporaryFolder);
        if (temporaryFolder == "plain-file") {
            QFile file(temporary);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (runtimeFolder == "open-runtime") {
            const QByteArray open = QFile::encodeName(userFolder(uid, runtimeFolder));
            QCOMPARE(mkdir(open.constData(), 0755), 0);
            QCOMPARE(chmod(open.constData(), 0755), 0);
            QCOMPARE(lchown(open.constData(), uid, uid), 0);
        }
        const auto listing = [](const QString &folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        };
        const QStringList rootBefore = listing(QDir::rootPath());
        const QStringList besideBefore = listing(m_root.path());

        QProcess *probe =
            launchAs(uid, QStringLiteral(KELVARA_STARTUP_PROBE), {"folders"}, temporary, runtimeFolder);
        QVERIFY(probe);
        QVERIFY(probe->waitForFinished(60000));
        QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe->exitCode(), 0);

        QCOMPARE(listing(QDir::rootPath()), rootBefore);
        QCOMPARE(listing(m_root.path()), besideBefore);
        QMap<QString, QString> used;
        for (const QByteArray &line : probe->readAllStandardOutput().split('\n')) {
            const int equals = line.indexOf('=');
            if (equals > 0)
                used.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
        }
        const auto folder = [&](const QString &expected) {
            return expected.startsWith('!') ? m_root.filePath(expected.mid(1)) : userFolder(uid, expected);
        };
        QCOMPARE(used.value("temporary"), folder(expectedTemporary));
        QCOMPARE(used.value("runtime"), folder(expectedRuntime));
        QCOMPARE(ownerOf(used.value("runtime")), uid);
        QCOMPARE(modeOf(used.value("runtime")) & 0777, mode_t(0700));
    }

    // Each user has an instance of their own; a second one of the same user still gives way, and a
    // user's killed instance leaves the other's alone.
    void oneInstancePerUser()
    {
        if (!canRunAs(kNobody) || !canRunAs(kOtherUser))
            QSKIP("starting the program as another user needs root");
        QProcess *first = launchAs(kNobody, QStringLiteral(KELVARA_PROGRAM));
        QProcess *other = launchAs(kOtherUser, QStringLiteral(KELVARA_PROGRAM));
        QVERIFY(first && other);
        QVERIFY(runsHoldingTheGuard(first, kNobody));
        QVERIFY(runsHoldingTheGuard(other, kOtherUser));

        QProcess *second = launchAs(kNobody, QStringLiteral(KELVARA_PROGRAM));
        QVERIFY(second->waitForFinished(60000));
        QCOMPARE(static_cast<qint8>(second->exitCode()), qint8(-1));

        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(30000));
        QCOMPARE(other->state(), QProcess::Running);
        QProcess *again = launchAs(kNobody, QStringLiteral(KELVARA_PROGRAM));
        QVERIFY(runsHoldingTheGuard(again, kNobody));
        QCOMPARE(other->state(), QProcess::Running);
    }

    // The dump of the program, also of one that a normal user runs, holds each of its threads
    // whole (Yama lets the handler's helper attach only when the program allows it).
    void crashWritesNamedDumpThatLldbOpens_data()
    {
        QTest::addColumn<bool>("unprivileged");
        QTest::newRow("as the test's user") << false;
        QTest::newRow("unprivileged") << true;
    }

    void crashWritesNamedDumpThatLldbOpens()
    {
        QFETCH(bool, unprivileged);
        const uid_t uid = unprivileged ? kNobody : geteuid();
        if (!canRunAs(uid))
            QSKIP("starting the program as another user needs root");
        QProcess *process = launchAs(uid, QStringLiteral(KELVARA_PROGRAM));
        QVERIFY(runsHoldingTheGuard(process, uid));
        // The guard comes before the application's threads: the dump is to hold some.
        const QDir threads(QStringLiteral("/proc/%1/task").arg(process->processId()));
        QTRY_VERIFY_WITH_TIMEOUT(threads.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 1, 30000);
        ::kill(static_cast<pid_t>(process->processId()), SIGSEGV);
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);

        const QDir folder(tempFolder() + "/PELTRAX");
        const QStringList dumps = folder.entryList(QDir::Files);
        QCOMPARE(dumps.size(), 1);
        const QRegularExpression pattern(
            QStringLiteral("^kelvara_\\d{2}-\\d{2}-\\d{4}_\\d{2}-\\d{2}-\\d{2}_v1_0_0_0\\.dmp$"));
        QVERIFY2(pattern.match(dumps.first()).hasMatch(), qPrintable(dumps.first()));
        const QString dump = folder.filePath(dumps.first());
        QCOMPARE(modeOf(dump) & 0777, mode_t(0600));

        const QString report = lldbReport(dump);
        QVERIFY2(report.contains("stop reason = signal SIGSEGV"), qPrintable(report));
        QVERIFY2(report.contains(programFor(uid, QStringLiteral(KELVARA_PROGRAM))), qPrintable(report));

        QFile file(dump);
        QVERIFY(file.open(QIODevice::ReadOnly));
        Dump read;
        QVERIFY(readDump(file.readAll(), read));
        QVERIFY2(read.threads.size() > 1, qPrintable(report));
        for (auto it = read.threads.cbegin(); it != read.threads.cend(); ++it) {
            const QString fault = faultOfContext(read, it.value());
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("tid %1: %2").arg(it.key(), fault)));
        }
    }

    void qmlReadsVersion()
    {
        QProcess *probe = launch(QStringLiteral(KELVARA_STARTUP_PROBE), {"version"});
        QVERIFY(probe->waitForFinished(60000));
        QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe->exitCode(), 0);
        QCOMPARE(probe->readAllStandardOutput().trimmed(), QByteArray("version=1.0.0"));
    }

    // A Wayland desktop ties the window to the installed entry, and so to its icon, by this name.
    void desktopFileNameIsTheInstalledEntrys()
    {
        QProcess *probe = launch(QStringLiteral(KELVARA_STARTUP_PROBE), {"desktop-file"});
        QVERIFY(probe->waitForFinished(60000));
        QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe->exitCode(), 0);
        QCOMPARE(probe->readAllStandardOutput().trimmed(), QByteArray("desktopFileName=kelvara"));
    }

    void windowThatCannotLoadExitsWithMinusOne()
    {
        QProcess *probe = launch(QStringLiteral(KELVARA_STARTUP_PROBE), {"broken-window"});
        QVERIFY(probe->waitForFinished(60000));
        QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
        QCOMPARE(static_cast<qint8>(probe->exitCode()), qint8(-1));
    }
};

QTEST_GUILESS_MAIN(tst_Process)
#include "tst_process.moc"
