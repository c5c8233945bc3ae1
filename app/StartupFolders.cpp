#include "StartupFolders.h"

#include "AppLogging.h"
#include "CrashDumpLocation.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtDebug>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What Qt takes as runtime folder: a folder of this user, usable by nobody else (0700).
bool isRuntimeFolder(const QString &path)
{
    struct stat status;
    return QDir::isAbsolutePath(path) && stat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 0777) == 0700;
}

// Points variable at name in the private cache folder; false when that folder cannot be had.
bool usePrivateFolder(const char *variable, const QString &name)
{
    const QString cache = StartupFolders::privateCacheFolder();
    const QString folder = QDir::cleanPath(cache + QDir::separator() + name);
    // Only the mode is changed, of a folder already known to be this user's own.
    if (cache.isEmpty() || !CrashDumpLocation::prepareFolder(folder) ||
        chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        return false;
    qputenv(variable, QFile::encodeName(folder));
    return true;
}

} // namespace

QString StartupFolders::privateCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = QDir::cleanPath(cache + QDir::separator() + QStringLiteral("kelvara"));
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache) || !CrashDumpLocation::prepareFolder(folder))
        return QString();
    return folder;
}

void StartupFolders::prepareForQt()
{
    if (!CrashDumpLocation::isWritableFolder(QDir::tempPath()) &&
        !usePrivateFolder("TMPDIR", QStringLiteral("tmp")))
        qCWarning(lcApp) << "No private temporary folder of this user; Qt keeps" << QDir::tempPath();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!isRuntimeFolder(runtime) && !usePrivateFolder("XDG_RUNTIME_DIR", QStringLiteral("runtime")))
        qCWarning(lcApp) << "No private runtime folder of this user; Qt keeps" << runtime;
}
