#pragma once

#include "DeviceConnectionEventMessage.h"
#include "HIDInfo.h"
#include "PeltraxUsbIds.h"
#include "WendrixExport.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

// The platform layer stays out of this library's interface: its types are only named here.
namespace Kelvara::Platform {
class IClock;
class IDeviceSystem;
struct NativeDeviceMessage;
} // namespace Kelvara::Platform
namespace Kelvara::DeviceLogic::DeviceLookup {
class HidSearches;
struct FoundDevice;
} // namespace Kelvara::DeviceLogic::DeviceLookup

namespace Peltrax::Infrastructure {

// Turns the system's device-change messages for USB devices into connection messages and lists the
// supported devices present at start-up. Nothing in this library installs it: its host installs it
// as a native event filter of the application, through which the device system hands its messages.
// An arrival whose HID interface is not there yet is announced later, from this object's thread
// (which must run an event loop, as it must to receive the messages), once its search ends.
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
    void announce(int connectionState, const Kelvara::DeviceLogic::DeviceLookup::FoundDevice &found);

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

WENDRIX_EXPORT bool isDeviceNotSupported(quint16 vendorID, quint16 productID);
WENDRIX_EXPORT bool isDeviceUsagePageSupported(quint16 usagePage);

} // namespace Peltrax::Infrastructure
