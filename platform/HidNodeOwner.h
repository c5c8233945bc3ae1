#pragma once

#include <QString>

#include <optional>

namespace Kelvara::Platform {

// The USB device that a hidraw node belongs to now, in the terms discovery reports a device in: its
// serial number (empty without one), its location path and its USB IDs (0 when unreadable). Linux
// gives a node that is free to the next device that enumerates, so a node's path alone says nothing
// of whose it is.
struct HidNodeOwner
{
    QString serialNumber;
    QString locationPath;
    quint16 vendorId = 0;
    quint16 productId = 0;

    // Empty when the system lists no hidraw device on that node path. Safe on any thread.
    static std::optional<HidNodeOwner> of(const QString &nodePath);
};

} // namespace Kelvara::Platform
