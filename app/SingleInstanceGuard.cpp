#include "SingleInstanceGuard.h"

#include "CrashDumpLocation.h"
#include "StartupFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
    const QString name = QStringLiteral("kelvara-%1-%2").arg(geteuid()).arg(key);
    // The runtime folder is the user's own and goes at log-out, as the instance does; it is used
    // only when it exists, belongs to the user and nobody else may write to it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo::exists(runtime) &&
        CrashDumpLocation::prepareFolder(runtime))
        return QDir::cleanPath(runtime + QDir::separator() + name);
    const QString folder = StartupFolders::privateCacheFolder();
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + QDir::separator() + name);
}

bool SingleInstanceGuard::acquire()
{
    if (m_fd >= 0)
        return true;
    if (m_path.isEmpty()) {
        qWarning() << "No private folder of this user for the single-instance lock; not starting";
        return false;
    }
    // Not inherited by programs this one starts, which would keep the lock after it ends.
    const int fd =
        open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qWarning().noquote() << "Cannot open the single-instance lock" << m_path << ":" << strerror(errno)
                             << "; not starting";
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
