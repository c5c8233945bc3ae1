// Preloaded into an outside host, after umockdev's preload and the substitute hidapi: when the host
// creates its application, a room switcher is plugged in (its sysfs tree in a testbed, its HID
// interface on the emulated bus), so that the host finds it present at start.
#include "JuniperEmulator.h"
#include "RigTestbed.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;

namespace {

struct Stage
{
    UsbTestbed testbed;
    RigTestbed rig{testbed};
    std::shared_ptr<KelvaraRig::JuniperEmulator> roomSwitcher =
        std::make_shared<KelvaraRig::JuniperEmulator>();
};

std::unique_ptr<Stage> stage;

void plugRoomSwitcher()
{
    if (!UsbTestbed::isAvailable()) {
        std::fprintf(stderr, "the rig stage needs umockdev's preload ahead of it\n");
        std::abort();
    }
    stage = std::make_unique<Stage>();
    EmulatedUsbDevice switcher;
    switcher.vendorId = 0x2F8A;
    switcher.productId = 0x21;
    switcher.serialNumber = QStringLiteral("JU0001");
    switcher.productName = QStringLiteral("Juniper");
    // The first octet of the address it reports.
    stage->roomSwitcher->setUsbControllerRegister(144, 172);
    stage->rig.add(switcher, stage->roomSwitcher);
    qAddPostRoutine([] { stage.reset(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(plugRoomSwitcher)
