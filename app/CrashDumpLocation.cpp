/*
 * Names the crash dump file from the run's start time and the version, and picks a dump folder.
 * The folder is tried in the temporary folder or the working folder first and in the user's cache
 * second. Each candidate passes through prepareFolder, which uses POSIX lstat, mkdir, geteuid and
 * access to check the folder's type, owner and write bits.
 */
#include "CrashDumpLocation.h"

#include "KelvaraVersion.h"
#include "PlatformLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The four numbers fill %7 to %10 in order.
constexpr int kVersion[] = {KELVARA_VERSION_MAJOR, KELVARA_VERSION_MINOR, KELVARA_VERSION_PATCH,
                            KELVARA_VERSION_TWEAK};

} // namespace

QString CrashDumpLocation::fileName(const QDateTime &start)
{
    const QDate date = start.date();
    const QTime time = start.time();
    // Each arg call fills the lowest-numbered placeholder left. The first six values are
    // zero-padded to two digits, so month 3 gives "03", and a time of 9:05:07 gives "09-05-07".
    // The version numbers are not padded: 1, 2, 3, 0 give "v1_2_3_0".
    QString name = QStringLiteral("kelvara_%1-%2-%3_%4-%5-%6_v%7_%8_%9_%10.dmp");
    for (const int value : {date.month(), date.day(), date.year(), time.hour(), time.minute(), time.second()})
        name = name.arg(value, 2, 10, QLatin1Char('0'));
    for (const int value : kVersion)
        name = name.arg(value);
    return name;
}

bool CrashDumpLocation::prepareFolder(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    // lstat does not follow links, so a symbolic link at the path fails the S_ISDIR check rather
    // than being judged by its target.
    if (lstat(encoded.constData(), &status) != 0) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The mode 0700 is still narrowed by the umask. If mkdir fails, for instance because the
        // folder appeared meanwhile, the result is false without another check.
        if (mkdir(encoded.constData(), 0700) != 0 || lstat(encoded.constData(), &status) != 0)
            return false;
    }
    // The path must be a folder, owned by the effective user, with neither group nor others able
    // to write to it.
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool CrashDumpLocation::isWritableFolder(const QString &path)
{
    const QFileInfo folder(path);
    // The file system's own answer on writability (access rights, read-only mounts), not the mode bits.
    return !path.isEmpty() && folder.exists() && folder.isDir() &&
           access(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK) == 0;
}

QString CrashDumpLocation::directory()
{
    // QDir::tempPath() is empty when the temporary folder does not exist; QDir::temp() would then
    // silently be the working folder.
    static const QString temporaryPath = QDir::tempPath();
    // Worked out once per process. Whether the temporary folder is writable is checked again on
    // every call.
    static const QString inTemporaryFolder =
        QDir::cleanPath(QDir(temporaryPath).absolutePath() + QDir::separator() + QStringLiteral("PELTRAX"));
    const bool temporaryUsable = isWritableFolder(temporaryPath);
    const QString folder =
        temporaryUsable
            ? inTemporaryFolder
            : QDir::cleanPath(QDir::currentPath() + QDir::separator() + QStringLiteral("PELTRAX_TMP_DIR"));
    if (prepareFolder(folder))
        return folder;

    const QString fallback =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QDir::separator() + QStringLiteral("PELTRAX"));
    qCWarning(lcCrash).noquote() << "Crash dump folder" << folder
                                 << "is not a private folder of this user; using" << fallback;
    // The cache folder goes through the same ownership and permission checks.
    if (prepareFolder(fallback))
        return fallback;
    qCWarning(lcCrash).noquote() << "No usable crash dump folder; crashes will not be recorded";
    return QString();
}
