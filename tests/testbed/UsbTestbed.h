#pragma once

#include "EmulatedUsbDevice.h"

#include <QByteArray>
#include <QString>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace Kelvara::Testbed {

// A sysfs tree of emulated USB devices over umockdev, which real libudev then reads, and the
// uevents of their plugging in and out. Only works in a process run under umockdev-wrapper;
// create it before anything opens libudev.
class UsbTestbed
{
public:
    struct Device
    {
        QString syspath;      // the usb device
        QString hidPath;      // "/dev/hidrawN", or empty without a HID interface
        QString locationPath; // udev's ID_PATH of the usb device
    };

    UsbTestbed();
    ~UsbTestbed();
    UsbTestbed(const UsbTestbed &) = delete;
    UsbTestbed &operator=(const UsbTestbed &) = delete;

    // True when the process runs under umockdev-wrapper.
    static bool isAvailable();
    // A report descriptor with one application collection of the given usage page.
    static QByteArray reportDescriptor(quint16 usagePage);

    // Lays out the device's tree. umockdev sends the add uevent of each new sysfs device as it is
    // made, so a udev monitor that already listens sees the usb device arrive; a device added
    // before any monitor exists is one that was present at start-up.
    Device add(const EmulatedUsbDevice &device);
    // The same as add(), named for a device plugged in while the program runs.
    Device plug(const EmulatedUsbDevice &device) { return add(device); }
    // Lays out the HID interface of device (as add() does with hasHidInterface) under a usb device
    // already there, as the kernel makes it a moment after the usb device; sets its hidPath.
    void addHidInterface(Device &added, const EmulatedUsbDevice &device);
    // Sends the remove uevent of the usb device, then takes its tree out of sysfs.
    void unplug(const Device &device);
    void sendUevent(const Device &device, const char *action);
    // The hidraw node path that device gets when it is added next.
    QString hidPathOf(const EmulatedUsbDevice &device) const;

private:
    UMockdevTestbed *m_testbed = nullptr;
    int m_nextPort = 1;
    int m_nextHidraw = 0;
    int m_nextHid = 1;
    int m_nextDevnum = 2;
};

} // namespace Kelvara::Testbed
