#pragma once

#include <QString>
#include <QtGlobal>

namespace Kelvara::Testbed {

// What an emulated USB device shows in sysfs.
struct EmulatedUsbDevice
{
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber; // left out of sysfs when empty
    QString productName;  // left out of sysfs when empty
    // With a HID interface: usb interface, hid device with a report descriptor of this usage page
    // and its hidraw node. Without: the bare usb device, as a chip vendor's bootloader shows.
    bool hasHidInterface = true;
    quint16 usagePage = 0xFFFF;
    // Port of the device ("1-1", "1-2.3"); the testbed picks a free one when empty.
    QString port;
    // Number N of its node "/dev/hidrawN", as the kernel hands a freed one to the next device; the
    // testbed picks one never used when negative.
    int hidrawNumber = -1;
};

// A chip vendor's bootloader (0x0483:DF11): a bare usb device with a serial number of its own.
inline EmulatedUsbDevice chipBootloader(const QString &port = {},
                                        const QString &serial = QStringLiteral("3359386B3135"))
{
    EmulatedUsbDevice device;
    device.vendorId = 0x0483;
    device.productId = 0xDF11;
    device.serialNumber = serial;
    device.productName = QStringLiteral("DFU in FS Mode");
    device.hasHidInterface = false;
    device.port = port;
    return device;
}

} // namespace Kelvara::Testbed
