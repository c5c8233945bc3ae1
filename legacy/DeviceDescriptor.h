#pragma once

#include <QMetaType>
#include <QString>

namespace Peltrax::Infrastructure {

// What the operating system reported about one USB device. Each device object keeps its own copy.
struct DeviceDescriptor
{
    QString hardwareLocationPath;
    quint16 vendorID = 0;
    quint16 productID = 0;
    QString productName;
    QString serialNumber;
    QString hidPath;
    // Enumerated as a chip vendor's bootloader: the device object does no register or UART I/O.
    bool isOnBootloaderMode = false;
    // Runs the maker's own bootloader (product ID 0xFE).
    bool isOnPeltraxBootloaderMode = false;
    // serialNumber was entered by the user: the device's hardware shows none (a chip vendor's
    // bootloader shows its own), until a normal-mode descriptor shows one.
    bool serialNumberEntered = false;
};

} // namespace Peltrax::Infrastructure

Q_DECLARE_METATYPE(Peltrax::Infrastructure::DeviceDescriptor)
