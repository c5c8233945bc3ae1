#pragma once

#include "HIDInfo.h"
#include "HarluneExport.h"
#include "IOperatingSystemConnectionEvents.h"

#include "IClock.h"
#include "IDeviceSystem.h"
#include "NativeDeviceMessage.h"
#include "PeltraxUsbIds.h"

#include <QAbstractNativeEventFilter>
#include <QTimer>
#include <memory>

namespace Kelvara::DeviceLogic::DeviceLookup {
class HidSearches;
struct FoundDevice;
} // namespace Kelvara::DeviceLogic::DeviceLookup

namespace Peltrax::Infrastructure {

// Turns the system's device-change messages for USB devices into connection messages and lists
// the supported devices present at start-up. It is installed as a native event filter of the
// application; the device system hands its messages to those filters. An arrival whose HID interface
// is not there yet is announced later, from this object's thread, once its search ends.
class HARLUNE_EXPORT OperatingSystemConnectionEvents : public IOperatingSystemConnectionEvents,
                                                       public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // The maker's USB vendor ID.
    static constexpr quint16 PELTRAX_VENDOR_ID = Kelvara::DeviceLogic::PELTRAX_VENDOR_ID;

    // Over the system's own devices.
    OperatingSystemConnectionEvents();
    // Over the given device system and clock, which must outlive this object.
    OperatingSystemConnectionEvents(Kelvara::Platform::IDeviceSystem *system,
                                    Kelvara::Platform::IClock *clock);
    ~OperatingSystemConnectionEvents() override;

    QList<Peltrax::Devices::DeviceDescriptor> enumerateAlreadyConnectedDevices() override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void setEventFilter();
    bool HandleNewDeviceConnected(const Kelvara::Platform::NativeDeviceMessage *message);
    bool HandleNewDeviceDisconnected(const Kelvara::Platform::NativeDeviceMessage *message);
    bool handleMessage(const Kelvara::Platform::NativeDeviceMessage *message, bool removal);
    void handleEvent(DeviceConnectionEventMessage &message,
                     const Kelvara::Platform::DeviceBroadcast *broadcast, bool removal);
    void announceArrival(const Kelvara::DeviceLogic::DeviceLookup::FoundDevice &found);

    std::unique_ptr<Kelvara::Platform::IDeviceSystem> m_ownSystem;
    std::unique_ptr<Kelvara::Platform::IClock> m_ownClock;
    Kelvara::Platform::IDeviceSystem *m_system;
    Kelvara::Platform::IClock *m_clock;
    bool notificationRegistered = false;
    QTimer m_registrationRetry;
    int m_registrationAttempts = 0;
    // The arrivals whose HID interface is not there yet.
    std::unique_ptr<Kelvara::DeviceLogic::DeviceLookup::HidSearches> m_searches;
};

// The steps of the device look-up, over a device system.

// The HID interface of a device with one of the maker's usage pages, by its instance ID; tries
// up to 11 times, waiting on the clock after each try that found nothing.
HARLUNE_EXPORT HIDInfo returnHIDInfo(Kelvara::Platform::IDeviceSystem &system,
                                     Kelvara::Platform::IClock &clock, const QString &instanceId);
// Searches the descendants of a node, depth first in pre-order.
HARLUNE_EXPORT HIDInfo traverseTree(Kelvara::Platform::IDeviceSystem &system,
                                    const Kelvara::Platform::DevNode &node);
// The first HID interface of one device whose usage page is one of the maker's.
HARLUNE_EXPORT HIDInfo retrieveSupportedHIDInterface(Kelvara::Platform::IDeviceSystem &system,
                                                     const QString &deviceId);
// Opens a HID interface for reading; logs the failure and returns null when it cannot.
HARLUNE_EXPORT std::unique_ptr<Kelvara::Platform::IHidInterface>
open_device(Kelvara::Platform::IDeviceSystem &system, const QString &path);
// The first string of a device property, empty when the device does not hold it.
HARLUNE_EXPORT QString getDeviceProperty(const Kelvara::Platform::IDeviceSystem &system,
                                         const Kelvara::Platform::UsbDeviceEntry &entry,
                                         Kelvara::Platform::DeviceProperty property);
// Stores the upper-cased interface name of the broadcast as the message's HID path.
HARLUNE_EXPORT void getPathForSerial(DeviceConnectionEventMessage &message,
                                     const Kelvara::Platform::DeviceBroadcast *broadcast);
HARLUNE_EXPORT bool isDeviceNotSupported(quint16 vendorID, quint16 productID);
HARLUNE_EXPORT bool isDeviceUsagePageSupported(quint16 usagePage);

} // namespace Peltrax::Infrastructure
