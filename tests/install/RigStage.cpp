// Preloaded into an outside host, after umockdev's preload and the substitute hidapi: when the host
// creates its application, a room switcher is plugged in (its sysfs tree in a testbed, its HID
// interface on the emulated bus), so that the host finds it present at start. With
// KELVARA_STAGE_NODE_DENIED set, its hidraw node grants nobody access, as for a user whom no udev
// rule lets in.
#include "JuniperEmulator.h"
#include "RigTestbed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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

// Lays the device node into the testbed, where umockdev's preload takes its path, with no
// permissions at all.
void denyAccess(const QString &nodePath)
{
    const QString testbed = qEnvironmentVariable("UMOCKDEV_DIR");
    const QString node = testbed + nodePath;
    if (testbed.isEmpty() || !QDir().mkpath(QFileInfo(node).path()) ||
        ::close(::open(QFile::encodeName(node).constData(), O_CREAT | O_EXCL | O_WRONLY, 0)) != 0) {
        std::perror("the rig stage cannot lay a node without permissions");
        std::abort();
    }
}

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
    const auto plugged = stage->rig.add(switcher, stage->roomSwitcher);
    if (qEnvironmentVariableIsSet("KELVARA_STAGE_NODE_DENIED"))
        denyAccess(plugged.usb.hidPath);
    qAddPostRoutine([] { stage.reset(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(plugRoomSwitcher)
