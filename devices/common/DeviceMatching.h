#pragma once

#include <QList>
#include <QString>

#include <optional>

// Which device of a warehouse's table a connection message names. A warehouse holds each device
// under its identity (its uniqueID, read again once a reconnected device has taken the new
// descriptor), and finds it again only by what discovery reports of it: Linux hands a freed hidraw
// node, and a free port, to the next device plugged in. Like the rest of this library, none of it is
// exported by the libraries that instantiate it.
namespace Kelvara::DeviceLogic::DeviceMatching {

// What a warehouse knows of one of its devices, without asking the device anything.
struct Q_DECL_HIDDEN KnownDevice
{
    QString uniqueID;
    QString hardwareLocationPath;
    quint16 vendorID = 0;
    quint16 productID = 0;
    // Marked to be taken back by the next arrival in a chip vendor's bootloader, before any device
    // of that vendor.
    bool markedForSpecialCaseReboot = false;
    bool connected = false;
    // Its serial number was entered by the user: its hardware shows none.
    bool serialNumberEntered = false;
    // When it was last seen arriving at its location: higher is later, 0 never.
    quint64 lastSeen = 0;
};

// What one connection message reports of a device.
struct Q_DECL_HIDDEN ReportedDevice
{
    QString hardwareLocationPath;
    quint16 vendorID = 0;
    quint16 productID = 0;
    QString serialNumber;
    bool isOnBootloaderMode = false;
};

template<typename Descriptor> Q_DECL_HIDDEN ReportedDevice reported(const Descriptor &descriptor)
{
    ReportedDevice device;
    device.hardwareLocationPath = descriptor.hardwareLocationPath;
    device.vendorID = descriptor.vendorID;
    device.productID = descriptor.productID;
    device.serialNumber = descriptor.serialNumber;
    device.isOnBootloaderMode = descriptor.isOnBootloaderMode;
    return device;
}

// The position in known (the table's order) of the device that an arrival names: the device whose
// identity is the reported serial number or location path; in a chip vendor's bootloader only a
// device of that vendor by identity, else a marked device, else one of that vendor. An arrival that
// shows no serial number is also, failing its identity, the away device of its vendor and model at
// that location whose serial number was entered on hardware that shows none (serial-less units of
// one model are told apart only by their location); of several such, the one last seen there.
std::optional<qsizetype> arrival(const QList<KnownDevice> &known, const ReportedDevice &device);
// The position of the device that a removal names: by identity, else the connected one at that
// location (one already away there left before, and its port has seen other devices since).
std::optional<qsizetype> removal(const QList<KnownDevice> &known, const ReportedDevice &device);

// What a warehouse's devices (its table's values, in its order) say of themselves without I/O, and
// when the warehouse last saw each arrive where it is.
template<typename Device, typename Marked, typename LastSeen>
Q_DECL_HIDDEN QList<KnownDevice> knownDevices(const QList<Device *> &devices,
                                              Marked markedForSpecialCaseReboot, LastSeen lastSeen)
{
    QList<KnownDevice> known;
    for (const Device *device : devices) {
        KnownDevice entry;
        entry.uniqueID = device->uniqueID();
        entry.hardwareLocationPath = device->hardwareLocationPath();
        entry.vendorID = device->vendorID();
        entry.productID = device->productID();
        entry.markedForSpecialCaseReboot = markedForSpecialCaseReboot(device);
        entry.connected = device->isConnected();
        entry.serialNumberEntered = device->isSerialNumberEntered();
        entry.lastSeen = lastSeen(device);
        known.append(entry);
    }
    return known;
}

// The device of devices that an arrival of descriptor names, or null.
template<typename Device, typename Descriptor, typename Marked, typename LastSeen>
Q_DECL_HIDDEN Device *arriving(const QList<Device *> &devices, const Descriptor &descriptor,
                               Marked markedForSpecialCaseReboot, LastSeen lastSeen)
{
    const auto position =
        arrival(knownDevices(devices, markedForSpecialCaseReboot, lastSeen), reported(descriptor));
    return position ? devices.at(*position) : nullptr;
}

// The device of devices that a removal of descriptor names, or null.
template<typename Device, typename Descriptor>
Q_DECL_HIDDEN Device *leaving(const QList<Device *> &devices, const Descriptor &descriptor)
{
    // A removal takes no mark, nor when a device was seen.
    const auto unmarked = [](const Device *) { return false; };
    const auto unseen = [](const Device *) { return quint64(0); };
    const auto position = removal(knownDevices(devices, unmarked, unseen), reported(descriptor));
    return position ? devices.at(*position) : nullptr;
}

} // namespace Kelvara::DeviceLogic::DeviceMatching
