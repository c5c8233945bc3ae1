#include "SingleInstanceGuard.h"

#include "AppLogging.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

// The home of uid in the user database; empty when the database does not know the user.
QString homeOf(uid_t uid)
{
    std::vector<char> buffer(1024);
    passwd entry{};
    passwd *found = nullptr;
    int error = 0;
    while ((error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return error == 0 && found && found->pw_dir ? QFile::decodeName(found->pw_dir) : QString();
}

// This machine: its machine ID, which stays when the host is renamed, else its host name (made
// safe for a file name: a host name may hold any byte but NUL).
QString machineIdentity()
{
    QFile file(QStringLiteral("/etc/machine-id"));
    if (file.open(QIODevice::ReadOnly)) {
        static const QRegularExpression id(QStringLiteral("^[0-9a-f]{32}$"));
        const QString text = QString::fromLatin1(file.read(64)).trimmed();
        if (id.match(text).hasMatch())
            return text;
    }
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return QString();
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(name)));
}

// Why path is no private folder of this user: empty when it is a folder (not a link to one) of the
// user that grants others none of the access in forbidden.
QString folderProblem(const QString &path, mode_t forbidden)
{
    struct stat status;
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errorText(errno);
    // Refused whatever it leads to, and named as a link: "not a folder" misleads where it leads to one.
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("a symbolic link, which is not followed");
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("not a folder");
    if (status.st_uid != geteuid())
        return QStringLiteral("owned by another user");
    if ((status.st_mode & forbidden) != 0)
        return QStringLiteral("open to other users");
    return QString();
}

// Makes folder (0700) unless something stands at its path; why not, when that fails.
QString makeFolder(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (lstat(encoded.constData(), &status) == 0 || mkdir(encoded.constData(), 0700) == 0 || errno == EEXIST)
        return QString();
    const int error = errno;
    return QStringLiteral("cannot be made: %1").arg(errorText(error));
}

// "<home>/.cache/kelvara" of the user's home in the user database, made where missing; empty with
// problem set ("<folder>: <reason>") when it does not serve.
QString homeCacheFolder(uid_t uid, QString *problem)
{
    const QString home = homeOf(uid);
    if (!QDir::isAbsolutePath(home)) {
        *problem = QStringLiteral("no home in the user database");
        return QString();
    }
    // A home that is missing is not made here: that would create folders outside the user's own.
    struct stat status;
    if (stat(QFile::encodeName(home).constData(), &status) != 0) {
        const int error = errno;
        *problem = home + QStringLiteral(": ") + errorText(error);
        return QString();
    }
    if (!S_ISDIR(status.st_mode)) {
        *problem = home + QStringLiteral(": not a folder");
        return QString();
    }
    const QString cache = QDir::cleanPath(home + QStringLiteral("/.cache"));
    const QString folder = cache + QStringLiteral("/kelvara");
    QString reason = makeFolder(cache);
    if (!reason.isEmpty()) {
        *problem = cache + QStringLiteral(": ") + reason;
        return QString();
    }
    reason = makeFolder(folder);
    if (reason.isEmpty())
        reason = folderProblem(folder, S_IWGRP | S_IWOTH);
    if (!reason.isEmpty()) {
        *problem = folder + QStringLiteral(": ") + reason;
        return QString();
    }
    return folder;
}

// The user's runtime folder by uid, which the login manager makes private to the user; empty with
// problem set when it does not serve. Never made here: it belongs to the login manager.
QString runtimeFolder(uid_t uid, QString *problem)
{
    const QString folder = QStringLiteral("/run/user/%1").arg(uid);
    const QString reason = folderProblem(folder, S_IRWXG | S_IRWXO);
    if (reason.isEmpty())
        return folder;
    *problem = folder + QStringLiteral(": ") + reason;
    return QString();
}

// Whether the file open at fd is the one at path (a link not followed).
bool isFileAt(int fd, const QString &path)
{
    struct stat open;
    struct stat named;
    return fstat(fd, &open) == 0 && lstat(QFile::encodeName(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &key) : m_key(key)
{}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

void SingleInstanceGuard::release()
{
    // Closing a descriptor releases its lock; the files stay for the next start to lock.
    for (int *fd : {&m_homeFd, &m_runtimeFd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

bool SingleInstanceGuard::acquire()
{
    if (m_homeFd >= 0 || m_runtimeFd >= 0)
        return true;
    const uid_t uid = geteuid();
    m_fileName = QStringLiteral("kelvara-%1-%2-%3").arg(uid).arg(machineIdentity(), m_key);
    const std::pair<QString (*)(uid_t, QString *), int *> places[] = {{&homeCacheFolder, &m_homeFd},
                                                                      {&runtimeFolder, &m_runtimeFd}};
    QStringList problems;
    for (const auto &[place, fd] : places) {
        QString problem;
        const QString folder = place(uid, &problem);
        if (!folder.isEmpty()) {
            const Outcome outcome = lockIn(folder, fd, &problem);
            if (outcome == Outcome::Held)
                continue;
            // Never waiting for the other place: a start that holds one and finds the other held
            // lets go and gives way at once, so two starts cannot keep each other waiting.
            if (outcome == Outcome::HeldByAnother) {
                release();
                qCWarning(lcApp) << "Kelvara already runs for this user; not starting a second instance";
                return false;
            }
        }
        problems << problem;
    }
    if (m_homeFd >= 0 || m_runtimeFd >= 0)
        return true;
    qCWarning(lcApp).noquote() << QStringLiteral(
                                      "No private folder of this user for the single-instance lock (%1); "
                                      "not starting")
                                      .arg(problems.join(QStringLiteral("; ")));
    return false;
}

void SingleInstanceGuard::renewInRuntimeFolder()
{
    if (m_homeFd < 0 && m_runtimeFd < 0)
        return;
    QString problem;
    const QString folder = runtimeFolder(geteuid(), &problem);
    if (folder.isEmpty() ||
        (m_runtimeFd >= 0 && isFileAt(m_runtimeFd, folder + QLatin1Char('/') + m_fileName)))
        return;
    // Held by another only where a second instance came first into the new folder: too late to keep
    // that one out.
    int fd = -1;
    if (lockIn(folder, &fd, &problem) != Outcome::Held)
        return;
    if (m_runtimeFd >= 0)
        close(m_runtimeFd);
    m_runtimeFd = fd;
}

SingleInstanceGuard::Outcome SingleInstanceGuard::lockIn(const QString &folder, int *lockFd,
                                                         QString *problem) const
{
    const QString path = folder + QLatin1Char('/') + m_fileName;
    // Read-only, since a lock needs no write access: a read-only folder serves once the file exists.
    // Without blocking, or a FIFO at the path would wait for a writer before the check below could
    // refuse it. Not inherited by programs this one starts, which would keep the lock after it ends.
    const int fd = open(QFile::encodeName(path).constData(),
                        O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int error = errno;
        *problem = path + QStringLiteral(": ") + errorText(error);
        return Outcome::Unusable;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
        close(fd);
        *problem = path + QStringLiteral(": not a file of this user");
        return Outcome::Unusable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return Outcome::HeldByAnother;
        *problem = path + QStringLiteral(": cannot be locked: ") + errorText(error);
        return Outcome::Unusable;
    }
    *lockFd = fd;
    return Outcome::Held;
}
