#pragma once

#include <QString>

namespace Kelvara::Platform {

// What to tell the user when a device node cannot be opened for lack of permission.
class AccessHint
{
public:
    // The path of the udev rule that grants the logged-in user access to the maker's devices.
    static QString installedRulePath();
    // The log line that names the node and the commands that fix the access.
    static QString message(const QString &nodePath);
    // Logs the message as a warning when errorNumber is a permission error; returns whether it did.
    static bool logIfPermissionError(const QString &nodePath, int errorNumber);
};

} // namespace Kelvara::Platform
