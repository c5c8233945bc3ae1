#include "AccessHint.h"

#include "PlatformLogging.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dlfcn.h>
#include <link.h>
#include <optional>

namespace Kelvara::Platform {

namespace {

// The folders udev reads rules from; a rule anywhere else takes effect only once copied into one.
bool udevReadsFolder(const QString &folder)
{
    for (const char *read : {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d",
                             "/usr/lib/udev/rules.d", "/lib/udev/rules.d"}) {
        if (folder == QLatin1String(read))
            return true;
    }
    return false;
}

// The text as one word of a POSIX shell command line, whatever it holds: single quotes, each single
// quote within closed, escaped and reopened.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The install prefix of the shared library that holds this code (Harlune, Wendrix), when the
// library lies in an install's library folder; none in a program that links this code itself.
std::optional<QString> installPrefix()
{
    Dl_info info{};
    link_map *map = nullptr;
    if (dladdr1(reinterpret_cast<const void *>(&installPrefix), &info, reinterpret_cast<void **>(&map),
                RTLD_DL_LINKMAP) == 0 ||
        !map || !map->l_name || map->l_name[0] == '\0')
        return std::nullopt;
    const QString folder = QFileInfo(QFile::decodeName(map->l_name)).canonicalPath();
    const QString libraries = QLatin1Char('/') + QStringLiteral(KELVARA_INSTALL_LIBDIR);
    if (folder.isEmpty() || !folder.endsWith(libraries))
        return std::nullopt;
    const QString prefix = folder.chopped(libraries.size());
    return prefix.isEmpty() ? QStringLiteral("/") : prefix;
}

} // namespace

QString AccessHint::installedRulePath()
{
    // Relative to the install prefix unless absolute; the prefix that counts is the one the install
    // of this code went to, which `cmake --install --prefix` may have chosen after the build.
    const QString rule = QStringLiteral(KELVARA_UDEV_RULE_FILE);
    if (const std::optional<QString> prefix = installPrefix()) {
        const QString installed = QDir(*prefix).filePath(rule);
        if (QFileInfo::exists(installed))
            return installed;
    }
    const QString source = QStringLiteral(KELVARA_UDEV_RULE_SOURCE);
    if (QFileInfo::exists(source))
        return source;
    return QDir(QStringLiteral(KELVARA_INSTALL_PREFIX)).filePath(rule);
}

QString AccessHint::message(const QString &nodePath, const QString &rulePath)
{
    const QString readIt =
        udevReadsFolder(QFileInfo(rulePath).absolutePath())
            ? QStringLiteral("udev reads it from there once told to: sudo udevadm control --reload-rules && "
                             "sudo udevadm trigger")
            : QStringLiteral(
                  "udev reads it once it is copied into /etc/udev/rules.d: sudo install -m 644 %1 "
                  "/etc/udev/rules.d/ && sudo udevadm control --reload-rules && sudo udevadm trigger")
                  .arg(shellQuoted(rulePath));
    return QStringLiteral(
               "No permission to open %1. The udev rule %2 gives the logged-in user access to Peltrax "
               "devices; %3; then unplug and plug in the device again.")
        .arg(nodePath, rulePath, readIt);
}

bool AccessHint::logIfPermissionError(const QString &nodePath, int errorNumber)
{
    if (errorNumber != EACCES && errorNumber != EPERM)
        return false;
    qCWarning(lcUdev).noquote() << message(nodePath);
    return true;
}

} // namespace Kelvara::Platform
