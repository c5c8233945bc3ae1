#pragma once

#include <QMetaType>
#include <QString>

namespace Peltrax::Devices {

// What the operating system reported about one USB device. Copied freely; a device object and its
// bridge share one heap copy.
struct DeviceDescriptor
{
    QString hardwareLocationPath;
    quint16 vendorID = 0;
    quint16 productID = 0;
    QString productName;
    QString serialNumber;
    QString hidPath;
    // Enumerated as a chip vendor's bootloader: the device object does no I/O at all.
    bool isOnBootloaderMode = false;
    // Runs the maker's own bootloader (product ID 0xFE).
    bool isOnPeltraxBootloaderMode = false;
    // serialNumber was entered by the user: the device's hardware shows none (a chip vendor's
    // bootloader shows its own), until a normal-mode descriptor shows one.
    bool serialNumberEntered = false;
};

} // namespace Peltrax::Devices

Q_DECLARE_METATYPE(Peltrax::Devices::DeviceDescriptor)
