#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Kelvara::Platform {

// The event type under which device-change messages pass through the application's native
// event filters.
inline const QByteArray deviceMessageEventType = QByteArrayLiteral("kelvara_device_MSG");

// Message and parameter values of a device-change notification.
constexpr quint32 deviceChangeMessage = 0x0219;
constexpr quintptr deviceArrival = 0x8000;
constexpr quintptr deviceRemoveComplete = 0x8004;
constexpr quint32 deviceTypeInterface = 5;
// Not a system value: a HID node under a USB device is ready (udev has applied its rules to it); the
// broadcast names the USB device. A search waiting for that device's HID interface tries again.
constexpr quintptr hidInterfaceArrival = 0x8100;

// The class identity that ends every USB device-interface name.
inline const QString usbDeviceInterfaceClass = QStringLiteral("{A5DCBF10-6530-11D2-901F-00C04FB951ED}");

// The broadcast a device-change message points at: what kind of device changed and, for a device
// interface, its interface name "\\?\USB#VID_XXXX&PID_XXXX#SERIAL#{class}".
struct DeviceBroadcast
{
    quint32 deviceType = 0;
    QString name;
};

// One native device-change message, as handed to QAbstractNativeEventFilter::nativeEventFilter.
struct NativeDeviceMessage
{
    quint32 message = 0;
    quintptr wParam = 0;
    const DeviceBroadcast *lParam = nullptr;
};

} // namespace Kelvara::Platform
