/*
 * Builds emulated USB devices in a umockdev testbed: a usb device, and optionally a usb interface,
 * hid device and hidraw node beneath it, each with the sysfs attributes and udev properties
 * libudev reads. Counters hand out ports, device numbers, hid instance numbers and hidraw numbers
 * in order, so every device added gets fresh ones. hidPathOf predicts the next hidraw path, which
 * lets callers know a device's node before it is created. unplug also deletes dangling links so
 * that names can be reused.
 */
#include "UsbTestbed.h"

#include <umockdev.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace Kelvara::Testbed {

namespace {

QByteArray hex4(quint16 value)
{
    // Lower-case hex padded to four digits, e.g. 0xab gives "00ab".
    return QByteArray::number(value, 16).rightJustified(4, '0');
}

QString takeString(gchar *text)
{
    // Takes ownership of a string glib allocated and frees it once copied.
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

} // namespace

UsbTestbed::UsbTestbed() : m_testbed(umockdev_testbed_new())
{}

UsbTestbed::~UsbTestbed()
{
    g_object_unref(m_testbed);
}

bool UsbTestbed::isAvailable()
{
    // Goes by LD_PRELOAD alone, which umockdev-wrapper sets.
    return qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("umockdev"));
}

QByteArray UsbTestbed::reportDescriptor(quint16 usagePage)
{
    const char bytes[] = {0x06,
                          char(usagePage & 0xFF),
                          char(usagePage >> 8), // Usage Page (16 bit)
                          0x09,
                          0x01, // Usage 1
                          char(0xA1),
                          0x01, // Collection (Application)
                          0x15,
                          0x00,
                          0x26,
                          char(0xFF),
                          0x00, // Logical range 0..255
                          0x75,
                          0x08,
                          char(0x95),
                          0x40, // 64 reports of 8 bits
                          0x09,
                          0x01,
                          char(0x81),
                          0x02, // Input
                          0x09,
                          0x01,
                          char(0x91),
                          0x02,        // Output
                          char(0xC0)}; // End Collection
    // The size of the array gives the length, so zero bytes of the usage page are kept.
    return QByteArray(bytes, sizeof bytes);
}

UsbTestbed::Device UsbTestbed::add(const EmulatedUsbDevice &device)
{
    // With no port given, m_nextPort 1 gives "1-1", and the next device gets "1-2".
    const QByteArray port =
        device.port.isEmpty() ? QByteArray("1-") + QByteArray::number(m_nextPort++) : device.port.toUtf8();
    // Port "1-3" gives "pci-0000:00:14.0-usb-0:3", the text after the bus number's dash.
    const QByteArray idPath = "pci-0000:00:14.0-usb-0:" + port.mid(port.indexOf('-') + 1);
    const QByteArray vendor = hex4(device.vendorId);
    const QByteArray product = hex4(device.productId);

    // The kernel numbers each enumeration on a bus anew, in sysfs and in the device's uevents.
    const int number = m_nextDevnum++;
    const QByteArray devnum = QByteArray::number(number);
    // The first device gets devnum "2" in sysfs and "002" in its uevent; bus "1" likewise becomes
    // "001".
    const QByteArray eventDevnum = devnum.rightJustified(3, '0');
    const QByteArray busnum = port.left(port.indexOf('-'));
    const QByteArray eventBusnum = busnum.rightJustified(3, '0');

    Device added;
    added.locationPath = QString::fromUtf8(idPath);
    // The first nullptr is the parent, so this is a top-level device. The attribute pairs end at
    // the next nullptr, the property pairs at the last.
    added.syspath = takeString(umockdev_testbed_add_device(
        m_testbed, "usb", port.constData(), nullptr, "idVendor", vendor.constData(), "idProduct",
        product.constData(), "busnum", busnum.constData(), "devnum", devnum.constData(), nullptr, "DEVTYPE",
        "usb_device", "ID_PATH", idPath.constData(), "BUSNUM", eventBusnum.constData(), "DEVNUM",
        eventDevnum.constData(), nullptr));
    const QByteArray usb = added.syspath.toUtf8();
    if (!device.serialNumber.isEmpty())
        umockdev_testbed_set_attribute(m_testbed, usb.constData(), "serial",
                                       device.serialNumber.toUtf8().constData());
    if (!device.productName.isEmpty())
        umockdev_testbed_set_attribute(m_testbed, usb.constData(), "product",
                                       device.productName.toUtf8().constData());
    if (device.hasHidInterface)
        addHidInterface(added, device);
    return added;
}

void UsbTestbed::addHidInterface(Device &added, const EmulatedUsbDevice &device)
{
    const QByteArray usb = added.syspath.toUtf8();
    // The usb device's sysfs name is its port, so "1-1" gives the interface "1-1:1.0".
    const QByteArray port = QFileInfo(added.syspath).fileName().toUtf8();
    const QByteArray vendor = hex4(device.vendorId);
    const QByteArray product = hex4(device.productId);
    const QByteArray interfaceName = port + ":1.0";
    const QString interface = takeString(
        umockdev_testbed_add_device(m_testbed, "usb", interfaceName.constData(), usb.constData(),
                                    "bInterfaceClass", "03", nullptr, "DEVTYPE", "usb_interface", nullptr));
    // Vendor 0x12ab, product 0x00cd and m_nextHid 1 give "0003:12AB:00CD.0001".
    const QByteArray hidName = "0003:" + vendor.toUpper() + ':' + product.toUpper() + '.' +
                               QByteArray::number(m_nextHid++, 16).rightJustified(4, '0').toUpper();
    const QString hid = takeString(umockdev_testbed_add_device(
        m_testbed, "hid", hidName.constData(), interface.toUtf8().constData(), nullptr, nullptr));
    QByteArray descriptor = reportDescriptor(device.usagePage);
    umockdev_testbed_set_attribute_binary(m_testbed, hid.toUtf8().constData(), "report_descriptor",
                                          reinterpret_cast<guint8 *>(descriptor.data()),
                                          int(descriptor.size()));
    // This is computed before the counter below moves, so it agrees with the path RigTestbed
    // plugged the bus device under; "/dev/hidraw0".mid(5) is "hidraw0".
    const QByteArray devnode = hidPathOf(device).toUtf8();
    const QByteArray hidraw = devnode.mid(5);
    // Only an automatic number advances the counter; a fixed hidrawNumber leaves it to the next
    // automatic device.
    if (device.hidrawNumber < 0)
        ++m_nextHidraw;
    takeString(umockdev_testbed_add_device(m_testbed, "hidraw", hidraw.constData(), hid.toUtf8().constData(),
                                           nullptr, "DEVNAME", devnode.constData(), nullptr));
    added.hidPath = QString::fromUtf8(devnode);
}

void UsbTestbed::unplug(const Device &device)
{
    // The remove uevent goes out while the device's sysfs tree still exists.
    sendUevent(device, "remove");
    umockdev_testbed_remove_device(m_testbed, device.syspath.toUtf8().constData());
    // umockdev leaves the bus and class links of a removed device behind; without them gone, the
    // port and the hidraw number cannot be given to the next device.
    const QString sys = takeString(umockdev_testbed_get_sys_dir(m_testbed));
    for (const QString &top : {sys + QStringLiteral("/bus"), sys + QStringLiteral("/class")}) {
        QDirIterator it(top, QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo link(it.next());
            // exists() follows the link, so this is true only for a link whose target was removed.
            if (link.isSymLink() && !link.exists())
                QFile::remove(link.filePath());
        }
    }
}

QString UsbTestbed::hidPathOf(const EmulatedUsbDevice &device) const
{
    // With m_nextHidraw 2 and no fixed number this gives "/dev/hidraw2".
    return QStringLiteral("/dev/hidraw%1").arg(device.hidrawNumber < 0 ? m_nextHidraw : device.hidrawNumber);
}

void UsbTestbed::sendUevent(const Device &device, const char *action)
{
    umockdev_testbed_uevent(m_testbed, device.syspath.toUtf8().constData(), action);
}

} // namespace Kelvara::Testbed
