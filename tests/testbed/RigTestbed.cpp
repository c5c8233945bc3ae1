/*
 * Joins the umockdev sysfs testbed and the rig's emulated HID bus. A device's HID side goes onto
 * the bus first, under the hidraw path that the testbed will give it, and then its tree goes into
 * sysfs. plugOnBus builds the bus identity from the emulated USB device's fields, with a fixed
 * manufacturer. Unplugging runs the other way round.
 */
#include "RigTestbed.h"

#include "EmulatedBus.h"

namespace Kelvara::Testbed {

RigTestbed::Device RigTestbed::add(const EmulatedUsbDevice &device,
                                   std::shared_ptr<KelvaraRig::DevicePersonality> personality)
{
    Device added;
    if (device.hasHidInterface)
        added.hid = plugOnBus(device, std::move(personality));
    added.usb = m_testbed.add(device);
    return added;
}

void RigTestbed::addHidInterface(Device &added, const EmulatedUsbDevice &device,
                                 std::shared_ptr<KelvaraRig::DevicePersonality> personality)
{
    added.hid = plugOnBus(device, std::move(personality));
    m_testbed.addHidInterface(added.usb, device);
}

std::shared_ptr<KelvaraRig::EmulatedHidDevice>
RigTestbed::plugOnBus(const EmulatedUsbDevice &device,
                      std::shared_ptr<KelvaraRig::DevicePersonality> personality)
{
    KelvaraRig::HidIdentity identity;
    identity.path = m_testbed.hidPathOf(device);
    identity.vendorId = device.vendorId;
    identity.productId = device.productId;
    identity.serialNumber = device.serialNumber;
    identity.product = device.productName;
    identity.manufacturer = QStringLiteral("Peltrax");
    return KelvaraRig::EmulatedBus::instance().plug(identity, std::move(personality));
}

void RigTestbed::unplug(const Device &device)
{
    m_testbed.unplug(device.usb);
    // Only a device that got a bus device leaves the bus, under the hidPath the testbed gave,
    // which matches the path it was plugged under.
    if (device.hid)
        KelvaraRig::EmulatedBus::instance().unplug(device.usb.hidPath);
}

} // namespace Kelvara::Testbed
