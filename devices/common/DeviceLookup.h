#pragma once

#include "IClock.h"
#include "IDeviceSystem.h"
#include "NativeDeviceMessage.h"
#include "PeltraxUsbIds.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The steps of finding a supported USB device and its HID interface, over the platform's device
// system: vendor and product ID from a name, the device's entry, its location path, names and the
// HID interface with one of the maker's usage pages.
namespace Kelvara::DeviceLogic::DeviceLookup {

// What the HID interface search found: all empty when no interface qualified.
struct HidInterface
{
    QString productString;
    QString path;
    QString serialNumber;
};

// One device as discovery reports it, in the fields of a device descriptor.
struct FoundDevice
{
    QString hardwareLocationPath;
    quint16 vendorID = 0;
    quint16 productID = 0;
    QString productName;
    QString serialNumber;
    QString hidPath;
    bool isOnBootloaderMode = false;
    bool isOnPeltraxBootloaderMode = false;
    // Discovery's own: the instance ID the device was found by.
    QString instanceId;
};

bool isDeviceNotSupported(quint16 vendorID, quint16 productID);
bool isDeviceUsagePageSupported(quint16 usagePage);

// The HID interface of a device with one of the maker's usage pages, by its instance ID; tries up
// to 11 times, waiting on the clock after each try that found nothing.
HidInterface returnHIDInfo(Platform::IDeviceSystem &system, Platform::IClock &clock,
                           const QString &instanceId);
// One try of that search, which never waits.
HidInterface tryHidInterface(Platform::IDeviceSystem &system, const QString &instanceId);
// The number of tries of the search, and the wait after the given try (counted from 1) that found
// nothing: 500 ms after the first, 250 ms longer after each further one, also after the last.
constexpr int hidSearchTries = 11;
std::chrono::milliseconds hidSearchWait(int failedTry);
// Searches the descendants of a node, depth first in pre-order.
HidInterface traverseTree(Platform::IDeviceSystem &system, const Platform::DevNode &node);
// The first HID interface of one device whose usage page is one of the maker's.
HidInterface retrieveSupportedHIDInterface(Platform::IDeviceSystem &system, const QString &deviceId);
// Opens a HID interface to read its capabilities; logs the failure and returns null when it cannot.
std::unique_ptr<Platform::IHidInterface> open_device(Platform::IDeviceSystem &system, const QString &path);
// The first string of a device property, empty when the device does not hold it.
QString getDeviceProperty(const Platform::IDeviceSystem &system, const Platform::UsbDeviceEntry &entry,
                          Platform::DeviceProperty property);

// A broadcast's interface name in the form instance IDs are matched against: upper case, with "\\"
// for "#".
QString broadcastName(const Platform::DeviceBroadcast &broadcast);
// Whether that name stands for the instance ID: the whole ID between separators, so that one serial
// number is never taken for the start of another.
bool namesInstanceId(const QString &name, const QString &instanceId);

// The supported device a device-interface broadcast names; none when it names no supported device
// or the device is not (for a removal: no longer) known to the system. Its HID interface is not
// searched for here (see searchesHidInterface).
std::optional<FoundDevice> findBroadcastDevice(Platform::IDeviceSystem &system,
                                               const Platform::DeviceBroadcast &broadcast, bool removal);
// The supported devices present now, their HID interfaces not searched for yet.
QList<FoundDevice> findPresentDevices(Platform::IDeviceSystem &system);
// Whether the arrival of the device takes the HID interface search: all but another vendor's
// bootloader.
bool searchesHidInterface(const FoundDevice &device);
// The search's result replaces the device's names and HID path, also when it is empty.
void takeHidInterface(FoundDevice &device, const HidInterface &hid);

// Asks the system for device-change messages; attempt counts from 1. Empty once registered, else the
// milliseconds to wait before the next attempt, growing from 1 s to 30 s, so that a failure does not
// hide plugged devices for the rest of the run. Logs each failure, and a success after one.
std::optional<int> registerDeviceNotifications(Platform::IDeviceSystem &system, int attempt);

// A found device as a library's own descriptor type, field by field by name, so that the order of
// either type's fields does not matter.
template<typename Descriptor> Descriptor toDescriptor(const FoundDevice &found)
{
    Descriptor descriptor;
    descriptor.hardwareLocationPath = found.hardwareLocationPath;
    descriptor.vendorID = found.vendorID;
    descriptor.productID = found.productID;
    descriptor.productName = found.productName;
    descriptor.serialNumber = found.serialNumber;
    descriptor.hidPath = found.hidPath;
    descriptor.isOnBootloaderMode = found.isOnBootloaderMode;
    descriptor.isOnPeltraxBootloaderMode = found.isOnPeltraxBootloaderMode;
    return descriptor;
}

// A search result as a library's own record of the three texts, by name like toDescriptor.
template<typename Info> Info toHidInfo(const HidInterface &found)
{
    Info info;
    info.productString = found.productString;
    info.path = found.path;
    info.serialNumber = found.serialNumber;
    return info;
}

} // namespace Kelvara::DeviceLogic::DeviceLookup
