#pragma once

#include "IHidInterface.h"
#include "UdevHandle.h"

namespace Kelvara::Platform {

// A hidraw interface as sysfs describes it: usage page from the HID device's report descriptor,
// strings from the USB device's attributes, where hidapi's hidraw backend reads them too. Reading
// them needs no access to the device node.
class UdevHidInterface : public IHidInterface
{
public:
    explicit UdevHidInterface(UdevHandle<udev_device> hidraw);

    std::optional<quint16> usagePage() const override;
    std::optional<QString> productString(int bufferBytes) const override;
    std::optional<QString> serialNumberString(int bufferBytes) const override;

private:
    std::optional<QString> usbAttribute(const char *name, int bufferBytes) const;

    UdevHandle<udev_device> m_hidraw;
};

} // namespace Kelvara::Platform
