#include "SingleInstanceGuard.h"

#include "CrashDumpLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &key) : m_path(lockFilePath(key))
{}

SingleInstanceGuard::~SingleInstanceGuard()
{
    // Closing the descriptor releases the lock; the file stays for the next start to lock.
    if (m_fd >= 0)
        close(m_fd);
}

QString SingleInstanceGuard::lockFilePath(const QString &key)
{
    // A home that is missing is not made here: that would create folders outside the user's own.
    const QString home = homeOf(geteuid());
    if (!QDir::isAbsolutePath(home) || !QFileInfo(home).isDir())
        return QString();
    const QString folder = QDir::cleanPath(home + QStringLiteral("/.cache/kelvara"));
    if (!CrashDumpLocation::prepareFolder(folder))
        return QString();
    return folder + QDir::separator() + QStringLiteral("kelvara-%1-%2").arg(geteuid()).arg(key);
}

bool SingleInstanceGuard::acquire()
{
    if (m_fd >= 0)
        return true;
    if (m_path.isEmpty()) {
        qWarning() << "No private folder of this user for the single-instance lock; not starting";
        return false;
    }
    // Read-only, since a lock needs no write access: a home that is read-only serves once the file
    // exists. Not inherited by programs this one starts, which would keep the lock after it ends.
    const int fd =
        open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qWarning().noquote() << "Cannot open the single-instance lock" << m_path << ":" << strerror(errno)
                             << "; not starting";
        return false;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
        close(fd);
        qWarning().noquote() << "Cannot open the single-instance lock" << m_path
                             << ": not a file of this user; not starting";
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            qWarning() << "Kelvara already runs for this user; not starting a second instance";
        else
            qWarning().noquote() << "Cannot lock the single-instance lock" << m_path << ":" << strerror(error)
                                 << "; not starting";
        return false;
    }
    m_fd = fd;
    return true;
}
