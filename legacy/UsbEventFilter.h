#pragma once

#include "DeviceConnectionEventMessage.h"
#include "HIDInfo.h"
#include "WendrixExport.h"

#include "IClock.h"
#include "IDeviceSystem.h"
#include "NativeDeviceMessage.h"
#include "PeltraxUsbIds.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

namespace Peltrax::Infrastructure {

// Turns the system's device-change messages for USB devices into connection messages and lists the
// supported devices present at start-up. Nothing in this library installs it: its host installs it
// as a native event filter of the application, through which the device system hands its messages.
class WENDRIX_EXPORT UsbEventFilter : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // The maker's USB vendor ID.
    static constexpr quint16 PELTRAX_VENDOR_ID = Kelvara::DeviceLogic::PELTRAX_VENDOR_ID;

    // Over the system's own devices.
    UsbEventFilter();
    // Over the given device system and clock, which must outlive this object.
    UsbEventFilter(Kelvara::Platform::IDeviceSystem *system, Kelvara::Platform::IClock *clock);
    ~UsbEventFilter() override;

    QList<DeviceDescriptor> enumerateAlreadyConnectedDevices();
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void deviceConnectionChanged(Peltrax::Infrastructure::DeviceConnectionEventMessage message);

private:
    void setEventFilter();
    bool handleMessage(const Kelvara::Platform::NativeDeviceMessage *message, bool removal);

    std::unique_ptr<Kelvara::Platform::IDeviceSystem> m_ownSystem;
    std::unique_ptr<Kelvara::Platform::IClock> m_ownClock;
    Kelvara::Platform::IDeviceSystem *m_system;
    Kelvara::Platform::IClock *m_clock;
    bool notificationRegistered = false;
    QTimer m_registrationRetry;
    int m_registrationAttempts = 0;
};

// The steps of the device look-up, over a device system.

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
WENDRIX_EXPORT bool isDeviceNotSupported(quint16 vendorID, quint16 productID);
WENDRIX_EXPORT bool isDeviceUsagePageSupported(quint16 usagePage);

} // namespace Peltrax::Infrastructure
