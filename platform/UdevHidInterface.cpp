#include "UdevHidInterface.h"

#include "HidReportDescriptor.h"

#include <QFile>

namespace Kelvara::Platform {

namespace {
// A HID report descriptor is at most 4096 bytes (HID_MAX_DESCRIPTOR_SIZE).
constexpr qint64 maxDescriptorSize = 4096;
} // namespace

UdevHidInterface::UdevHidInterface(UdevHandle<udev_device> hidraw) : m_hidraw(std::move(hidraw))
{}

std::optional<quint16> UdevHidInterface::usagePage() const
{
    udev_device *hid = udev_device_get_parent_with_subsystem_devtype(m_hidraw.get(), "hid", nullptr);
    if (!hid)
        return std::nullopt;
    // Read as a file: the descriptor is binary and the sysattr accessor stops at the first zero byte.
    QFile file(QString::fromLocal8Bit(udev_device_get_syspath(hid)) + QStringLiteral("/report_descriptor"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return HidReportDescriptor::topLevelUsagePage(file.read(maxDescriptorSize));
}

std::optional<QString> UdevHidInterface::productString(int bufferBytes) const
{
    return usbAttribute("product", bufferBytes);
}

std::optional<QString> UdevHidInterface::serialNumberString(int bufferBytes) const
{
    return usbAttribute("serial", bufferBytes);
}

std::optional<QString> UdevHidInterface::usbAttribute(const char *name, int bufferBytes) const
{
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(m_hidraw.get(), "usb", "usb_device");
    const char *value = usb ? udev_device_get_sysattr_value(usb, name) : nullptr;
    if (!value)
        return std::nullopt;
    // Room for the UTF-16 units and the terminating zero, as a caller's buffer would hold.
    const int maxUnits = qMax(0, bufferBytes / 2 - 1);
    return QString::fromUtf8(value).left(maxUnits);
}

} // namespace Kelvara::Platform
