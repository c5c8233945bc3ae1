#include "DeviceWarehouse.h"
#include "IdentityScenarios.h"
#include "JuniperEmulator.h"
#include "LifecycleScenario.h"
#include "PeltraxAspen.h"
#include "RigTestbed.h"
#include "RigTestbedSuite.h"
#include "TickWatch.h"
#include "UsbEventFilter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Peltrax::Devices;
using Kelvara::Testbed::chipBootloader;
using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;
using Peltrax::Infrastructure::DeviceDescriptor;
using Peltrax::Infrastructure::UsbEventFilter;

namespace Scenarios = Kelvara::Testbed::IdentityScenarios;
namespace Lifecycle = Kelvara::Testbed::LifecycleScenario;

namespace {

EmulatedUsbDevice usbDevice(quint16 productId, const QString &serial, const QString &name, quint16 usagePage)
{
    EmulatedUsbDevice device;
    device.vendorId = UsbEventFilter::PELTRAX_VENDOR_ID;
    device.productId = productId;
    device.serialNumber = serial;
    device.productName = name;
    device.usagePage = usagePage;
    return device;
}

// The legacy discovery as a host would build it, with the filter installed by the host.
struct Discovery
{
    UsbEventFilter events;
    DeviceFactory factory;
    DeviceWarehouse warehouse{&events, factory};
    QSignalSpy connected{&warehouse, &IDeviceWarehouse::deviceConnected};
    QSignalSpy disconnected{&warehouse, &IDeviceWarehouse::deviceDisconnected};

    Discovery() { QCoreApplication::instance()->installNativeEventFilter(&events); }
    ~Discovery() { QCoreApplication::instance()->removeNativeEventFilter(&events); }
    PeltraxDevice *lastConnected() const { return connected.last().at(0).value<PeltraxDevice *>(); }
};

// Two switchers, on ports 1-1 and 1-2; the first (of the serial number given, if any) marked for the
// special-case reboot.
struct AnothersBootloader
{
    RigTestbed::Device first;
    QPointer<PeltraxDevice> marked;
    QPointer<PeltraxDevice> other;
    UsbTestbed::Device bootloader;
};

// Plugs the two in, marks the first and unplugs both; the chip vendor's bootloader then comes to the
// second one's port, and the marked one takes it. A step that does not come fails the test.
void takeAnothersBootloader(UsbTestbed &testbed, RigTestbed &rig, Discovery &discovery,
                            const QString &markedSerial, AnothersBootloader &held)
{
    held.first = rig.plug(Scenarios::juniper(markedSerial, QStringLiteral("1-1")),
                          std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 1);
    held.marked = discovery.lastConnected();
    const auto second = rig.plug(Scenarios::juniper(QStringLiteral("JU0102"), QStringLiteral("1-2")),
                                 std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 2);
    held.other = discovery.lastConnected();
    held.marked->markDeviceForSpecialCaseReboot(true);
    rig.unplug(held.first);
    QTRY_COMPARE(discovery.disconnected.size(), 1);
    rig.unplug(second);
    QTRY_COMPARE(discovery.disconnected.size(), 2);
    held.bootloader = testbed.plug(chipBootloader(QStringLiteral("1-2")));
    QTRY_COMPARE(discovery.connected.size(), 3);
    QCOMPARE(discovery.lastConnected(), held.marked.data());
}

} // namespace

class TestLegacyDiscovery : public Kelvara::Testbed::RigTestbedSuite
{
    Q_OBJECT

private slots:
    void presentAtStart()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        emulator->setUsbControllerRegister(144, 172);
        const auto present = rig.add(usbDevice(0x21, "JU0001", "Juniper", 0xFFFF), emulator);
        EmulatedUsbDevice hub;
        hub.vendorId = 0x1D6B;
        hub.productId = 0x0002;
        testbed.add(hub);

        UsbEventFilter events;
        const QList<DeviceDescriptor> list = events.enumerateAlreadyConnectedDevices();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().hardwareLocationPath, present.usb.locationPath);
        QCOMPARE(list.first().productID, quint16(0x21));
        QCOMPARE(list.first().serialNumber, "JU0001");
        QCOMPARE(list.first().hidPath, present.usb.hidPath);

        DeviceFactory factory;
        DeviceWarehouse warehouse(&events, factory);
        QCOMPARE(warehouse.connectedDevices().size(), 1);
        PeltraxDevice *device = warehouse.connectedDevices().first();
        QCOMPARE(device->type(), "Juniper");
        QCOMPARE(device->uniqueID(), "JU0001");
        QCOMPARE(device->getDetails()->product()->getIPAddress().section('.', 0, 0), "172");
    }

    void pluggedInAndOut()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        QVERIFY(discovery.warehouse.isInIdleState());

        auto emulator =
            std::make_shared<KelvaraRig::CaptureEmulator>(KelvaraRig::CaptureEmulator::Model::Larch);
        const auto larch = rig.plug(usbDevice(0x20, "HID0002", "Larch", 0xFFA0), emulator);
        QTRY_COMPARE(discovery.connected.size(), 1);
        QPointer<PeltraxDevice> device = discovery.lastConnected();
        QCOMPARE(device->type(), "Larch");
        QCOMPARE(device->uniqueID(), "HID0002");
        QCOMPARE(device->hardwareLocationPath(), larch.usb.locationPath);
        auto *details = device->getDetails();
        QCOMPARE(details->product()->serialNumber(), "LRC2400077");
        QCOMPARE(details->getIOVideoDetails()->inputsCount(), 4);
        QVERIFY(larch.hid->openCount() > 0);

        rig.unplug(larch);
        QTRY_COMPARE(discovery.disconnected.size(), 1);
        QCOMPARE(discovery.disconnected.first().at(0).value<PeltraxDevice *>(), device.data());
        QVERIFY(!device->isConnected());
        // Its handle was let go with the device.
        QCOMPARE(larch.hid->closeCount(), larch.hid->openCount());
        QCOMPARE(discovery.warehouse.connectedDevices(), QList<PeltraxDevice *>{device.data()});

        // Back on another port: the same object, reading the device it now stands for.
        auto again = usbDevice(0x20, "HID0002", "Larch", 0xFFA0);
        again.port = QStringLiteral("1-9");
        const auto back = rig.plug(
            again, std::make_shared<KelvaraRig::CaptureEmulator>(KelvaraRig::CaptureEmulator::Model::Larch));
        QTRY_COMPARE(discovery.connected.size(), 2);
        QCOMPARE(discovery.lastConnected(), device.data());
        QVERIFY(device->isConnected());
        QVERIFY(back.hid->openCount() > 0);
    }

    KELVARA_IDENTITY_SCENARIOS(Discovery, PeltraxDevice)

    // The host's thread never waits in the search for a HID interface: while devices arrive whose
    // interface of the maker's usage pages never comes, a timer of its own ticks in time, and a
    // switcher plugged after them is announced at once; one whose interface comes later is announced
    // when its node appears.
    void hostThreadNeverWaitsInTheSearch()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        TickWatch ticks;
        ticks.start();
        auto consumerControl = usbDevice(0x30, "SPK0001", "Speakerphone", 0x000C);
        auto bare = usbDevice(0x30, "SPK0002", "Speakerphone", 0xFFFF);
        bare.hasHidInterface = false;
        EmulatedUsbDevice chipPlain;
        chipPlain.vendorId = 0x0483;
        chipPlain.productId = 0x5740;
        chipPlain.serialNumber = QStringLiteral("206B3C4E5542");
        chipPlain.hasHidInterface = false;
        for (const EmulatedUsbDevice &device : {consumerControl, bare, chipPlain})
            testbed.plug(device);
        auto late = usbDevice(0x21, "JU0120", "Juniper", 0xFFFF);
        late.hasHidInterface = false;
        RigTestbed::Device lateSwitcher = rig.plug(late, std::make_shared<KelvaraRig::JuniperEmulator>());
        rig.plug(usbDevice(0x21, "JU0121", "Juniper", 0xFFFF),
                 std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 1);
        QCOMPARE(discovery.lastConnected()->uniqueID(), "JU0121");
        late.hasHidInterface = true;
        rig.addHidInterface(lateSwitcher, late, std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 2);
        QCOMPARE(discovery.lastConnected()->uniqueID(), "JU0120");
        QCOMPARE(discovery.lastConnected()->hardwareLocationPath(), lateSwitcher.usb.locationPath);
        QVERIFY(ticks.stop() <= TickWatch::kBoundMs);
    }

    // Marked for the special-case reboot, the switcher goes through a chip vendor's bootloader on its
    // port and comes back in normal mode: connected, it talks to its own device through the node it
    // is on now, while marked and once the mark is cleared.
    void markedDeviceBackInNormalModeTalks()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        auto switcher = usbDevice(0x21, "JU0070", "Juniper", 0xFFFF);
        switcher.port = QStringLiteral("1-5");
        const auto first = rig.plug(switcher, std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 1);
        QPointer<PeltraxDevice> device = discovery.lastConnected();
        device->markDeviceForSpecialCaseReboot(true);
        rig.unplug(first);
        QTRY_COMPARE(discovery.disconnected.size(), 1);

        const auto bootloader = testbed.plug(chipBootloader(switcher.port));
        QCOMPARE(bootloader.locationPath, first.usb.locationPath);
        QTRY_COMPARE(discovery.connected.size(), 2);
        QCOMPARE(discovery.lastConnected(), device.data());
        testbed.unplug(bootloader);
        QTRY_COMPARE(discovery.disconnected.size(), 2);

        auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        emulator->setUsbControllerRegister(144, 172);
        const auto back = rig.plug(switcher, emulator);
        QTRY_COMPARE(discovery.connected.size(), 3);
        QCOMPARE(discovery.lastConnected(), device.data());
        QVERIFY(device->isConnected());
        QCOMPARE(device->getUSBControllerRegister(DeviceRegisters(144)), 172);
        bool level = false;
        QVERIFY(device->getGpio(1, &level));
        device->markDeviceForSpecialCaseReboot(false);
        QCOMPARE(device->getUSBControllerRegister(DeviceRegisters(144)), 172);
        QVERIFY(back.hid->receivedCount() >= 3);
    }

    // Marked, the switcher comes back in normal mode on another port, then reboots there into a chip
    // vendor's bootloader, which takes it by its mark: that bootloader's unplug disconnects it.
    void markedDeviceBackOnAnotherPortLeavesWithItsBootloader()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        auto switcher = usbDevice(0x21, "JU0071", "Juniper", 0xFFFF);
        switcher.port = QStringLiteral("1-5");
        const auto first = rig.plug(switcher, std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 1);
        QPointer<PeltraxDevice> device = discovery.lastConnected();
        device->markDeviceForSpecialCaseReboot(true);
        rig.unplug(first);
        QTRY_COMPARE(discovery.disconnected.size(), 1);
        switcher.port = QStringLiteral("1-6");
        const auto back = rig.plug(switcher, std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 2);
        QCOMPARE(discovery.lastConnected(), device.data());
        rig.unplug(back);
        QTRY_COMPARE(discovery.disconnected.size(), 2);

        const auto bootloader = testbed.plug(chipBootloader(switcher.port, QStringLiteral("3359386B3136")));
        QTRY_COMPARE(discovery.connected.size(), 3);
        QCOMPARE(discovery.lastConnected(), device.data());
        testbed.unplug(bootloader);
        QTRY_COMPARE(discovery.disconnected.size(), 3);
        QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), device.data());
        QVERIFY(!device->isConnected());
        QCOMPARE(discovery.warehouse.getDeviceByID("JU0071"), device.data());
    }

    // Marked and away, one switcher takes the chip vendor's bootloader that another one reboots into
    // on its own port: that bootloader's unplug disconnects the marked one, which keeps its port, and
    // the other one is back on its port as itself.
    void markedDeviceTakesAnothersBootloaderAndLeavesWithIt()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        AnothersBootloader held;
        takeAnothersBootloader(testbed, rig, discovery, QStringLiteral("JU0101"), held);
        if (QTest::currentTestFailed())
            return;
        auto &[first, marked, other, bootloader] = held;
        testbed.unplug(bootloader);
        QTRY_COMPARE(discovery.disconnected.size(), 3);
        QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), marked.data());
        QVERIFY(!marked->isConnected());
        QCOMPARE(marked->hardwareLocationPath(), first.usb.locationPath);

        const auto back = rig.plug(Scenarios::juniper(QStringLiteral("JU0102"), QStringLiteral("1-2")),
                                   std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 4);
        QCOMPARE(discovery.lastConnected(), other.data());
        QVERIFY(Scenarios::reaches(other.data(), back));
        QVERIFY(!marked->isConnected());
        QCOMPARE(discovery.warehouse.connectedDevices().size(), 2);
    }

    void markedDeviceHoldingABootloaderStaysWhenAnotherModelTakesItsPort_data()
    {
        QTest::addColumn<bool>("bootloaderLeavesFirst");
        QTest::addColumn<bool>("receiverDeletes");
        QTest::newRow("the bootloader leaves first") << true << false;
        QTest::newRow("the bootloader leaves first, a receiver deletes what leaves") << true << true;
        QTest::newRow("the other model leaves first, a receiver deletes what leaves") << false << true;
    }

    // Marked and away, a switcher without a serial number takes the chip vendor's bootloader that
    // another one reboots into; a capture device without one comes to the marked switcher's own port.
    // That is a device of its own: the marked switcher is not there, it stays connected through the
    // bootloader, and is away once that leaves. Each unplug reaches its own device once, and a
    // receiver that deletes what leaves by its identity, which both share, deletes that one.
    void markedDeviceHoldingABootloaderStaysWhenAnotherModelTakesItsPort()
    {
        QFETCH(bool, bootloaderLeavesFirst);
        QFETCH(bool, receiverDeletes);
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        AnothersBootloader held;
        takeAnothersBootloader(testbed, rig, discovery, QString(), held);
        if (QTest::currentTestFailed())
            return;
        auto &[first, marked, other, bootloader] = held;
        if (receiverDeletes) {
            connect(&discovery.warehouse, &IDeviceWarehouse::deviceDisconnected, &discovery.warehouse,
                    [&discovery](PeltraxDevice *device) {
                        discovery.warehouse.deleteDevice(device->uniqueID());
                    });
        }

        auto larch = usbDevice(0x20, QString(), "Larch", 0xFFA0);
        larch.port = QStringLiteral("1-1");
        const auto capture = rig.plug(
            larch, std::make_shared<KelvaraRig::CaptureEmulator>(KelvaraRig::CaptureEmulator::Model::Larch));
        QTRY_COMPARE(discovery.connected.size(), 4);
        QPointer<PeltraxDevice> newcomer = discovery.lastConnected();
        QVERIFY(newcomer != marked);
        QCOMPARE(discovery.disconnected.size(), 2);
        QVERIFY(marked);
        QVERIFY(marked->isConnected());
        QCOMPARE(marked->hardwareLocationPath(), first.usb.locationPath);
        QCOMPARE(newcomer->uniqueID(), capture.usb.locationPath);
        QCOMPARE(discovery.warehouse.getDeviceByID(capture.usb.locationPath), newcomer.data());
        QVERIFY(discovery.warehouse.connectedDevices().contains(marked.data()));
        const PeltraxDevice *const markedObject = marked.data();
        const PeltraxDevice *const newcomerObject = newcomer.data();

        if (bootloaderLeavesFirst) {
            testbed.unplug(bootloader);
            QTRY_COMPARE(discovery.disconnected.size(), 3);
            QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), markedObject);
            // Away, its identity another's, it may go.
            QVERIFY(!marked || !marked->isConnected());
            QVERIFY(newcomer);
            QVERIFY(newcomer->isConnected());
            rig.unplug(capture);
            QTRY_COMPARE(discovery.disconnected.size(), 4);
            QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), newcomerObject);
            QCOMPARE(newcomer.isNull(), receiverDeletes);
            return;
        }
        rig.unplug(capture);
        QTRY_COMPARE(discovery.disconnected.size(), 3);
        QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), newcomerObject);
        QVERIFY(!newcomer);
        QVERIFY(marked);
        QVERIFY(marked->isConnected());
        QCOMPARE(discovery.warehouse.getDeviceByID(first.usb.locationPath), marked.data());
        testbed.unplug(bootloader);
        QTRY_COMPARE(discovery.disconnected.size(), 4);
        QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), markedObject);
        QVERIFY(!marked);
    }

    void secondChipBootloaderWaitsWhileTheMarkedDeviceStandsForOne_data()
    {
        QTest::addColumn<bool>("ownPort");
        QTest::addColumn<bool>("newcomer");
        QTest::newRow("another's bootloader, a newcomer on the marked one's port") << false << true;
        QTest::newRow("another's bootloader, the marked one's port free") << false << false;
        QTest::newRow("its own bootloader") << true << false;
    }

    // A marked switcher without a serial number stands for a chip vendor's bootloader (another's, or
    // its own on its port); a second one arrives elsewhere. The marked one takes no other: the
    // second waits for its serial number, nothing is announced, and a newcomer on the marked one's
    // port, which shares its identity, stays. Each bootloader's unplug reaches its own.
    void secondChipBootloaderWaitsWhileTheMarkedDeviceStandsForOne()
    {
        QFETCH(bool, ownPort);
        QFETCH(bool, newcomer);
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        const auto first = rig.plug(Scenarios::juniper(QString(), QStringLiteral("1-1")),
                                    std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 1);
        QPointer<PeltraxDevice> marked = discovery.lastConnected();
        marked->markDeviceForSpecialCaseReboot(true);
        rig.unplug(first);
        QTRY_COMPARE(discovery.disconnected.size(), 1);
        const auto held =
            testbed.plug(chipBootloader(ownPort ? QStringLiteral("1-1") : QStringLiteral("1-2")));
        QTRY_COMPARE(discovery.connected.size(), 2);
        QCOMPARE(discovery.lastConnected(), marked.data());

        QPointer<PeltraxDevice> capture;
        if (newcomer) {
            auto larch = usbDevice(0x20, QString(), "Larch", 0xFFA0);
            larch.port = QStringLiteral("1-1");
            rig.plug(larch, std::make_shared<KelvaraRig::CaptureEmulator>(
                                KelvaraRig::CaptureEmulator::Model::Larch));
            QTRY_COMPARE(discovery.connected.size(), 3);
            capture = discovery.lastConnected();
            QCOMPARE(capture->uniqueID(), marked->uniqueID());
        }
        const qsizetype arrivals = discovery.connected.size();
        QSignalSpy pending(&discovery.warehouse, &DeviceWarehouse::bootloaderDeviceIdChanged);
        const auto second =
            testbed.plug(chipBootloader(QStringLiteral("1-3"), QStringLiteral("3359386B3137")));
        QTRY_VERIFY(!pending.isEmpty() || discovery.connected.size() > arrivals ||
                    discovery.disconnected.size() > 1);
        QCOMPARE(discovery.disconnected.size(), 1);
        if (newcomer) {
            QVERIFY(capture);
            QVERIFY(capture->isConnected());
            QCOMPARE(discovery.warehouse.getDeviceByID(capture->uniqueID()), capture.data());
        }
        QCOMPARE(discovery.connected.size(), arrivals);
        QCOMPARE(discovery.warehouse.bootloaderDeviceId(), second.locationPath);
        QVERIFY(marked);
        QVERIFY(marked->isConnected());

        testbed.unplug(second);
        QTRY_VERIFY(discovery.warehouse.bootloaderDeviceId().isEmpty());
        QCOMPARE(discovery.disconnected.size(), 1);
        // Away, its identity the newcomer's, the marked one may go.
        const PeltraxDevice *const markedObject = marked.data();
        testbed.unplug(held);
        QTRY_COMPARE(discovery.disconnected.size(), 2);
        QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), markedObject);
        QCOMPARE(discovery.connected.size(), arrivals);
        QVERIFY(!newcomer || capture);
    }

    void markedDeviceReportsTheModeItIsIn_data()
    {
        QTest::addColumn<bool>("markedInBootloader");
        QTest::newRow("marked in its firmware, back in the maker's bootloader") << false;
        QTest::newRow("marked in the maker's bootloader, back in its firmware") << true;
    }

    // Marked for the special-case reboot, the switcher goes between its firmware and the maker's
    // bootloader on its port: it says the mode it is in (by which a host knows whether it takes text
    // commands) and keeps its identity.
    void markedDeviceReportsTheModeItIsIn()
    {
        QFETCH(bool, markedInBootloader);
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        auto firmware = usbDevice(0x21, "JU0072", "Juniper", 0xFFFF);
        firmware.port = QStringLiteral("1-5");
        auto bootloader = firmware;
        bootloader.productId = 0xFE;
        auto plugged = rig.plug(firmware, std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 1);
        QPointer<PeltraxDevice> device = discovery.lastConnected();
        if (markedInBootloader) {
            rig.unplug(plugged);
            QTRY_COMPARE(discovery.disconnected.size(), 1);
            plugged = rig.plug(bootloader, std::make_shared<KelvaraRig::JuniperEmulator>());
            QTRY_COMPARE(discovery.connected.size(), 2);
            QVERIFY(device->isOnPeltraxBootloaderMode());
        }
        device->markDeviceForSpecialCaseReboot(true);
        const qsizetype arrivals = discovery.connected.size();
        rig.unplug(plugged);
        QTRY_COMPARE(discovery.disconnected.size(), arrivals);

        rig.plug(markedInBootloader ? firmware : bootloader, std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), arrivals + 1);
        QCOMPARE(discovery.lastConnected(), device.data());
        QCOMPARE(device->isOnPeltraxBootloaderMode(), !markedInBootloader);
        QCOMPARE(device->productID(), markedInBootloader ? quint16(0x21) : quint16(0xFE));
        QCOMPARE(device->uniqueID(), "JU0072");
        QCOMPARE(device->serialNumber(), "JU0072");
        QCOMPARE(discovery.warehouse.getDeviceByID("JU0072"), device.data());
    }

    void lifecycle_data() { Lifecycle::addSeedRows(); }
    void lifecycle() { Lifecycle::lifecycle<Discovery, PeltraxDevice, true>(); }

    // The library's reads wait in an event loop after each empty read, where the next arrival comes
    // in; the receiver's next read returns.
    void receiverReadingAReplyDuringAnArrivalReturns()
    {
        Scenarios::receiverReadingDuringAnArrivalReturns<Discovery, PeltraxDevice>(
            [](PeltraxDevice *device, const QSignalSpy &messages) {
                const QDeadlineTimer deadline(30000);
                while (messages.size() < 2 && !deadline.hasExpired())
                    device->readAllUARTCommand(1);
                return messages.size() == 2 && device->getUSBControllerRegister(DeviceRegisters(144)) == 172;
            });
    }

    void deviceDeletedDuringItsOwnRead_data()
    {
        QTest::addColumn<QString>("deletion");
        QTest::newRow("the host, on the warehouse's deviceDisconnected") << "warehouse";
        QTest::newRow("the host, on the device's own deviceDisconnected") << "device";
        QTest::newRow("the warehouse, as a newcomer on its port displaces it") << "newcomer";
    }

    // The host reads a switcher that answers nothing, on the thread that handles the connection
    // events; the switcher is unplugged while the read waits between its reads, and that handling
    // deletes it: the read returns the empty text of a gone device.
    void deviceDeletedDuringItsOwnRead()
    {
        QFETCH(QString, deletion);
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        // Without a serial number, the switcher is known by its port, which the newcomer takes.
        const auto plugged = rig.plug(Scenarios::juniper(QString(), QStringLiteral("1-3")),
                                      std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 1);
        QPointer<PeltraxDevice> device = discovery.lastConnected();
        const QString id = device->uniqueID();
        const auto deleteIt = [&] { discovery.warehouse.deleteDevice(id); };
        if (deletion == "warehouse")
            connect(&discovery.warehouse, &IDeviceWarehouse::deviceDisconnected, &discovery.warehouse,
                    deleteIt);
        else if (deletion == "device")
            connect(device.data(), &PeltraxDevice::deviceDisconnected, device.data(), deleteIt);
        QTimer::singleShot(0, &discovery.warehouse, [&] {
            rig.unplug(plugged);
            if (deletion == "newcomer")
                rig.plug(Scenarios::aspen(QString(), QStringLiteral("1-3")), Scenarios::aspenEmulator());
        });

        QString reply = QStringLiteral("not read");
        const QDeadlineTimer deadline(30000);
        while (device != nullptr && !deadline.hasExpired())
            reply = device->readAllUARTCommand(0);
        QVERIFY(device.isNull());
        QCOMPARE(reply, QString());
        if (deletion == "newcomer")
            QTRY_COMPARE(discovery.connected.size(), 2);
        QCOMPARE(discovery.warehouse.getDeviceByID(id) != nullptr, deletion == "newcomer");
    }

    void hostReadingAnAwayDeviceInALoop_data()
    {
        QTest::addColumn<QString>("deletion");
        QTest::addColumn<int>("others");
        for (const int others : {0, 2}) {
            const char *beside = others == 0 ? "alone" : "beside two others";
            QTest::addRow("back, it answers, %s", beside) << QString() << others;
            for (const char *signal : {"the warehouse's deviceConnected", "its own deviceConnected",
                                       "detailsChanged", "deviceReconnectionFailed"})
                QTest::addRow("deleted on %s, %s", signal, beside) << QString::fromLatin1(signal) << others;
        }
    }

    // A host reads a switcher on the thread that handles the connection events, over and over until
    // the switcher answers (its register 144 reads 172 once it is back); the switcher is unplugged
    // during a read. Its reads keep waiting in the event loop while it is away, where its return or
    // the end of its wait for a reboot is handled: the host reads the answer, or deletes it from that
    // signal's receiver.
    void hostReadingAnAwayDeviceInALoop()
    {
        QFETCH(QString, deletion);
        QFETCH(int, others);
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        for (int i = 0; i < others; ++i)
            rig.plug(
                Scenarios::juniper(QStringLiteral("JU009%1").arg(i + 1), QStringLiteral("1-%1").arg(i + 4)),
                std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), others);
        // A capture device waits the shortest for a reboot.
        const bool neverBack = deletion == "deviceReconnectionFailed";
        const EmulatedUsbDevice usb =
            neverBack ? Scenarios::aspen(QStringLiteral("AS0090"), QStringLiteral("1-3"))
                      : Scenarios::juniper(QStringLiteral("JU0090"), QStringLiteral("1-3"));
        auto switcher = std::make_shared<KelvaraRig::JuniperEmulator>();
        const auto plugged = neverBack ? rig.plug(usb, Scenarios::aspenEmulator()) : rig.plug(usb, switcher);
        QTRY_COMPARE(discovery.connected.size(), others + 1);
        QPointer<PeltraxDevice> device = discovery.lastConnected();
        const QString id = device->uniqueID();
        const auto deleteIt = [&] { discovery.warehouse.deleteDevice(id); };
        if (deletion == "the warehouse's deviceConnected")
            connect(&discovery.warehouse, &IDeviceWarehouse::deviceConnected, &discovery.warehouse,
                    [&](PeltraxDevice *connected) {
                        if (connected == device)
                            deleteIt();
                    });
        else if (deletion == "its own deviceConnected")
            connect(device.data(), &PeltraxDevice::deviceConnected, device.data(), deleteIt);
        else if (deletion == "detailsChanged")
            connect(device.data(), &PeltraxDevice::detailsChanged, device.data(), deleteIt);
        else if (neverBack)
            connect(device.data(), &PeltraxDevice::deviceReconnectionFailed, device.data(), deleteIt);
        QTimer::singleShot(0, &discovery.warehouse, [&] { rig.unplug(plugged); });

        const QDeadlineTimer deadline(neverBack ? PeltraxAspen::BOOT_DELAY_MS + 30000 : 30000);
        qint64 reads = 0;
        bool returning = false;
        bool answered = false;
        while (device != nullptr && !answered && !deadline.hasExpired()) {
            const bool away = !device->isConnected();
            device->readAllUARTCommand(0);
            ++reads;
            if (device == nullptr)
                break;
            answered = deletion.isEmpty() && device->getUSBControllerRegister(DeviceRegisters(144)) == 172;
            // Back only once the host has read it away: its return comes in a later read's wait.
            if (away && !neverBack && !returning) {
                returning = true;
                QTimer::singleShot(0, &discovery.warehouse, [&] {
                    switcher->setUsbControllerRegister(144, 172);
                    rig.plug(usb, switcher);
                });
            }
        }
        QVERIFY2(!deadline.hasExpired(),
                 qPrintable(QStringLiteral("still reading after %1 reads").arg(reads)));
        QCOMPARE(device.isNull(), !deletion.isEmpty());
        QCOMPARE(discovery.warehouse.getDeviceByID(id) != nullptr, deletion.isEmpty());
        QCOMPARE(discovery.warehouse.connectedDevices().size(), others + (deletion.isEmpty() ? 1 : 0));
    }
};

QTEST_GUILESS_MAIN(TestLegacyDiscovery)
#include "tst_legacy_discovery.moc"
