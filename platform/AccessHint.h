#pragma once

#include <QString>

namespace Kelvara::Platform {

// What to tell the user when a device node cannot be opened for lack of permission.
class AccessHint
{
public:
    // The udev rule that grants the logged-in user access to the maker's devices: the one installed
    // with the library that holds this code, wherever `cmake --install --prefix` put that install;
    // from the build tree, the source's rule.
    static QString installedRulePath();
    // The log line that names the node, the rule and what makes udev read the rule.
    static QString message(const QString &nodePath, const QString &rulePath = installedRulePath());
    // Logs the message as a warning when errorNumber is a permission error; returns whether it did.
    static bool logIfPermissionError(const QString &nodePath, int errorNumber);
};

} // namespace Kelvara::Platform
