#pragma once

#include "DeviceConnectionEventMessage.h"
#include "HIDInfo.h"
#include "WendrixExport.h"

#include "IClock.h"
#include "IDeviceSystem.h"
#include "NativeDeviceMessage.h"

#include <memory>

// The steps of the device look-up, over a device system. This header is not installed: the steps
// take the platform layer's types, which are no part of the library's interface.
namespace Peltrax::Infrastructure {

// The HID interface of a device with one of the maker's usage pages, by its instance ID; tries up
// to 11 times, waiting on the clock after each try that found nothing.
WENDRIX_EXPORT HIDInfo returnHIDInfo(Kelvara::Platform::IDeviceSystem &system,
                                     Kelvara::Platform::IClock &clock, const QString &instanceId);
// Searches the descendants of a node, depth first in pre-order.
WENDRIX_EXPORT HIDInfo traverseTree(Kelvara::Platform::IDeviceSystem &system,
                                    const Kelvara::Platform::DevNode &node);
// The first HID interface of one device whose usage page is one of the maker's.
WENDRIX_EXPORT HIDInfo retrieveSupportedHIDInterface(Kelvara::Platform::IDeviceSystem &system,
                                                     const QString &deviceId);
// Opens a HID interface to read its capabilities; logs the failure and returns null when it cannot.
WENDRIX_EXPORT std::unique_ptr<Kelvara::Platform::IHidInterface>
open_device(Kelvara::Platform::IDeviceSystem &system, const QString &path);
// The first string of a device property, empty when the device does not hold it.
WENDRIX_EXPORT QString getDeviceProperty(const Kelvara::Platform::IDeviceSystem &system,
                                         const Kelvara::Platform::UsbDeviceEntry &entry,
                                         Kelvara::Platform::DeviceProperty property);
// Stores the upper-cased interface name of the broadcast as the message's HID path.
WENDRIX_EXPORT void getPathForSerial(DeviceConnectionEventMessage &message,
                                     const Kelvara::Platform::DeviceBroadcast *broadcast);

} // namespace Peltrax::Infrastructure
