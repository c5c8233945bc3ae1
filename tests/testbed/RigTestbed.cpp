#include "RigTestbed.h"

#include "EmulatedBus.h"

namespace Kelvara::Testbed {

RigTestbed::Device RigTestbed::add(const EmulatedUsbDevice &device,
                                   std::shared_ptr<KelvaraRig::DevicePersonality> personality)
{
    Device added;
    if (device.hasHidInterface) {
        KelvaraRig::HidIdentity identity;
        identity.path = m_testbed.hidPathOf(device);
        identity.vendorId = device.vendorId;
        identity.productId = device.productId;
        identity.serialNumber = device.serialNumber;
        identity.product = device.productName;
        identity.manufacturer = QStringLiteral("Peltrax");
        added.hid = KelvaraRig::EmulatedBus::instance().plug(identity, std::move(personality));
    }
    added.usb = m_testbed.add(device);
    return added;
}

void RigTestbed::unplug(const Device &device)
{
    m_testbed.unplug(device.usb);
    if (device.hid)
        KelvaraRig::EmulatedBus::instance().unplug(device.usb.hidPath);
}

} // namespace Kelvara::Testbed
