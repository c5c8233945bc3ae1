#pragma once

#include "UsbTestbed.h"

#include <memory>

namespace KelvaraRig {
class DevicePersonality;
class EmulatedHidDevice;
} // namespace KelvaraRig

namespace Kelvara::Testbed {

// Plugs an emulated device in twice over: its sysfs tree into the testbed, where udev finds it,
// and its HID interface onto the rig's emulated bus under the same path, where the substitute
// hidapi opens it.
class RigTestbed
{
public:
    struct Device
    {
        UsbTestbed::Device usb;
        std::shared_ptr<KelvaraRig::EmulatedHidDevice> hid; // null without a HID interface
    };

    explicit RigTestbed(UsbTestbed &testbed) : m_testbed(testbed) {}

    // The bus device first, so that it can be opened as soon as udev reports the hidraw node.
    Device add(const EmulatedUsbDevice &device, std::shared_ptr<KelvaraRig::DevicePersonality> personality);
    Device plug(const EmulatedUsbDevice &device, std::shared_ptr<KelvaraRig::DevicePersonality> personality)
    {
        return add(device, std::move(personality));
    }
    // The HID interface of device under added, plugged without one: the bus device first, as add().
    void addHidInterface(Device &added, const EmulatedUsbDevice &device,
                         std::shared_ptr<KelvaraRig::DevicePersonality> personality);
    // The remove uevent and the sysfs tree go first, then the device leaves the bus.
    void unplug(const Device &device);

private:
    std::shared_ptr<KelvaraRig::EmulatedHidDevice>
    plugOnBus(const EmulatedUsbDevice &device, std::shared_ptr<KelvaraRig::DevicePersonality> personality);

    UsbTestbed &m_testbed;
};

} // namespace Kelvara::Testbed
