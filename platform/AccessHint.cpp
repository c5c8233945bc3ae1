#include "AccessHint.h"

#include <QDebug>
#include <cerrno>

namespace Kelvara::Platform {

QString AccessHint::installedRulePath()
{
    return QStringLiteral(KELVARA_UDEV_RULE_PATH);
}

QString AccessHint::message(const QString &nodePath)
{
    // udev reads rules from /etc and /usr/lib only, so a rule installed under another prefix has to
    // be copied before it takes effect.
    return QStringLiteral("No permission to open %1. Give the logged-in user access to Peltrax devices with: "
                          "sudo install -m 644 %2 /etc/udev/rules.d/ && sudo udevadm control --reload-rules "
                          "&& sudo udevadm trigger; then unplug and plug in the device again.")
        .arg(nodePath, installedRulePath());
}

bool AccessHint::logIfPermissionError(const QString &nodePath, int errorNumber)
{
    if (errorNumber != EACCES && errorNumber != EPERM)
        return false;
    qWarning().noquote() << message(nodePath);
    return true;
}

} // namespace Kelvara::Platform
