/*
 * Finds the USB device behind a hidraw node through libudev: the node's file name selects the
 * hidraw device, which must report the same node path, and its USB-device parent supplies the
 * serial, the location path and the hex vendor and product IDs.
 */
#include "HidNodeOwner.h"

#include "UdevDeviceSystem.h"
#include "UdevHandle.h"

#include <QFileInfo>

namespace Kelvara::Platform {

std::optional<HidNodeOwner> HidNodeOwner::of(const QString &nodePath)
{
    // A context of its own: libudev objects are not shared between threads.
    UdevHandle<udev> context(udev_new());
    if (!context || nodePath.isEmpty())
        return std::nullopt;
    const QByteArray sysname = QFileInfo(nodePath).fileName().toLocal8Bit();
    UdevHandle<udev_device> hidraw(
        udev_device_new_from_subsystem_sysname(context.get(), "hidraw", sysname.constData()));
    // A path that is not the device's own node name, such as a symlink to it, fails this
    // comparison.
    if (!hidraw || QString::fromLocal8Bit(udev_device_get_devnode(hidraw.get())) != nodePath)
        return std::nullopt;
    // In libudev the parent belongs to the hidraw device and is not released on its own.
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(hidraw.get(), "usb", "usb_device");
    if (!usb)
        return std::nullopt;
    HidNodeOwner owner;
    owner.serialNumber = QString::fromUtf8(udev_device_get_sysattr_value(usb, "serial"));
    owner.locationPath = UdevDeviceSystem::locationPath(usb);
    owner.vendorId =
        QString::fromLatin1(udev_device_get_sysattr_value(usb, "idVendor")).toUShort(nullptr, 16);
    owner.productId =
        QString::fromLatin1(udev_device_get_sysattr_value(usb, "idProduct")).toUShort(nullptr, 16);
    return owner;
}

} // namespace Kelvara::Platform
