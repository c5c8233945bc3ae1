#include "ApplicationController.h"
#include "Details.h"
#include "DeviceFactory.h"
#include "DeviceWarehouse.h"
#include "Firmware.h"
#include "IdentityScenarios.h"
#include "JuniperEmulator.h"
#include "LifecycleScenario.h"
#include "OperatingSystemConnectionEvents.h"
#include "RigTestbed.h"
#include "RigTestbedSuite.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Peltrax::Infrastructure;
using Kelvara::Testbed::chipBootloader;
using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;
using Peltrax::Devices::DeviceDescriptor;
using Peltrax::Devices::PeltraxDevice;

namespace Scenarios = Kelvara::Testbed::IdentityScenarios;
namespace Lifecycle = Kelvara::Testbed::LifecycleScenario;

namespace {

EmulatedUsbDevice switcher(const QString &serial, quint16 productId = 0x21, const QString &port = {})
{
    EmulatedUsbDevice device;
    device.vendorId = OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID;
    device.productId = productId;
    device.serialNumber = serial;
    device.productName = QStringLiteral("Juniper");
    device.usagePage = 0xFFFF;
    device.port = port;
    return device;
}

// The program's discovery as start-up builds it, over the testbed.
struct Discovery
{
    OperatingSystemConnectionEvents events;
    Peltrax::Devices::DeviceFactory factory;
    DeviceWarehouse warehouse{&events, &factory, false};
    QSignalSpy connected{&warehouse, &IDeviceWarehouse::deviceConnected};
    QSignalSpy disconnected{&warehouse, &IDeviceWarehouse::deviceDisconnected};

    Discovery() { QCoreApplication::instance()->installNativeEventFilter(&events); }
    PeltraxDevice *lastConnected() const { return connected.last().at(0).value<PeltraxDevice *>(); }
};

// The program's own controller as the host of a lifecycle walk: it lists the room switchers, keeps
// them listed while a reboot it awaits is pending, and deletes what leaves otherwise.
class ProgramHost
{
public:
    explicit ProgramHost(DeviceWarehouse *warehouse) : m_controller(warehouse) {}

    QList<PeltraxDevice *> listed() const { return m_controller.connectedDevices(); }
    PeltraxDevice *selected() const { return m_controller.selectedDevice(); }
    // As the bootloader dialog and the update do: the device selected, then the reboot announced.
    void reboot(PeltraxDevice *device, bool intoFirmware)
    {
        m_controller.select(int(listed().indexOf(device)));
        if (intoFirmware)
            m_controller.rebootIntoFirmwareRequested();
        else
            m_controller.rebootRequested();
    }
    // As the update page does when its run ends without the device back.
    void rebootOver()
    {
        m_controller.cancelReboot();
        m_controller.checkApplicationState();
    }
    // What the window's device list shows of a row.
    static QString shown(PeltraxDevice *device)
    {
        return QStringList{device->type(), device->name(), device->getDetails()->firmware()->version()}.join(
            QLatin1Char(' '));
    }

private:
    ApplicationController m_controller;
};

} // namespace

class tst_DiscoveryOverUdev : public Kelvara::Testbed::RigTestbedSuite
{
    Q_OBJECT

private slots:
    void presentAtStartIsListed()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        const auto present =
            rig.add(switcher(QStringLiteral("JU0001")), std::make_shared<KelvaraRig::JuniperEmulator>());
        EmulatedUsbDevice hub;
        hub.vendorId = 0x1D6B;
        hub.productId = 0x0002;
        testbed.add(hub);

        OperatingSystemConnectionEvents events;
        const QList<DeviceDescriptor> list = events.enumerateAlreadyConnectedDevices();
        QCOMPARE(list.size(), 1);
        const DeviceDescriptor &d = list.first();
        QCOMPARE(d.hardwareLocationPath, present.usb.locationPath);
        QCOMPARE(d.vendorID, OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID);
        QCOMPARE(d.productID, quint16(0x21));
        QCOMPARE(d.productName, "Juniper");
        QCOMPARE(d.serialNumber, "JU0001");
        QCOMPARE(d.hidPath, present.usb.hidPath);
        QVERIFY(!d.isOnBootloaderMode);
        QVERIFY(!d.isOnPeltraxBootloaderMode);

        Peltrax::Devices::DeviceFactory factory;
        DeviceWarehouse warehouse(&events, &factory, false);
        QCOMPARE(warehouse.connectedDevices().size(), 1);
        QCOMPARE(warehouse.connectedDevices().first()->uniqueID(), "JU0001");
        QCOMPARE(warehouse.connectedDevices().first()->type(), "Juniper");
    }

    void plugUnplugAndComeBack()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        QVERIFY(discovery.warehouse.connectedDevices().isEmpty());

        const auto first =
            rig.plug(switcher(QStringLiteral("JU0002")), std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 1);
        QPointer<PeltraxDevice> device = discovery.lastConnected();
        QCOMPARE(device->uniqueID(), "JU0002");
        QVERIFY(device->isConnected());
        // Its transport reaches the bus device registered under the hidraw node's path.
        device->fetchDetails();
        QVERIFY(first.hid->openCount() > 0);

        rig.unplug(first);
        QTRY_COMPARE(discovery.disconnected.size(), 1);
        QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), device.data());
        QVERIFY(!device->isConnected());
        QCOMPARE(discovery.warehouse.connectedDevices(), QList<PeltraxDevice *>{device.data()});

        // The same serial number on another port: the same object, with the new HID path, reads its
        // details from the device it now stands for. Its return reads nothing by itself.
        auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        const auto second =
            rig.plug(switcher(QStringLiteral("JU0002"), 0x21, QStringLiteral("1-9")), emulator);
        QTRY_COMPARE(discovery.connected.size(), 2);
        QCOMPARE(discovery.lastConnected(), device.data());
        QVERIFY(device->isConnected());
        QVERIFY(second.usb.hidPath != first.usb.hidPath);
        QCOMPARE(second.hid->openCount(), 0);
        device->fetchDetails();
        QVERIFY(second.hid->openCount() > 0);
        QVERIFY(emulator->receivedCommands().contains("STATUS\r\n"));

        // Rebooted into the maker's bootloader with the same serial number: still the same object.
        rig.unplug(second);
        QTRY_COMPARE(discovery.disconnected.size(), 2);
        rig.plug(switcher(QStringLiteral("JU0002"), 0xFE), std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 3);
        QCOMPARE(discovery.lastConnected(), device.data());
        QVERIFY(device->isOnPeltraxBootloaderMode());
        QCOMPARE(discovery.warehouse.connectedDevices().size(), 1);
    }

    KELVARA_IDENTITY_SCENARIOS(Discovery, PeltraxDevice)

    void lifecycle_data() { Lifecycle::addSeedRows(); }
    void lifecycle() { Lifecycle::lifecycle<Discovery, PeltraxDevice, false, ProgramHost>(); }

    // The library's own reads wait without an event loop; a receiver that runs one sees the next
    // arrival come in, and its read of a reply returns.
    void receiverReadingAReplyDuringAnArrivalReturns()
    {
        Scenarios::receiverReadingDuringAnArrivalReturns<Discovery, PeltraxDevice>(
            [](PeltraxDevice *device, const QSignalSpy &messages) {
                if (!QTest::qWaitFor([&] { return messages.size() == 2; }, 30000))
                    return false;
                QString command = QStringLiteral("STATUS\r\n");
                QString reply;
                return device->readWriteUARTCommand(&command, &reply, 50) && reply.endsWith("ACK\r\n");
            });
    }

    void chipBootloaderTakesASerialNumber()
    {
        UsbTestbed testbed;
        Discovery discovery;
        QSignalSpy bootloader(&discovery.warehouse, &DeviceWarehouse::bootloaderDeviceIdChanged);
        const auto dfu = testbed.plug(chipBootloader());
        QTRY_COMPARE(bootloader.size(), 1);
        QCOMPARE(discovery.warehouse.bootloaderDeviceId(), dfu.locationPath);
        QVERIFY(!discovery.warehouse.isInIdleState());
        QVERIFY(discovery.connected.isEmpty());

        discovery.warehouse.applySerialNumber(dfu.locationPath, QStringLiteral("ju0042"));
        QCOMPARE(discovery.connected.size(), 1);
        PeltraxDevice *device = discovery.lastConnected();
        QCOMPARE(device->type(), "Juniper");
        QCOMPARE(device->uniqueID(), dfu.locationPath);
        QCOMPARE(device->serialNumber(), "JU0042");
        QVERIFY(device->isOnBootloaderMode());
        QCOMPARE(discovery.warehouse.bootloaderDeviceId(), QString());
    }

    // The same bootloader on another port: its removal is matched to the port it left from.
    void chipBootloaderMovedToAnotherPortIsErased()
    {
        UsbTestbed testbed;
        Discovery discovery;
        QSignalSpy bootloader(&discovery.warehouse, &DeviceWarehouse::bootloaderDeviceIdChanged);
        const auto first = testbed.plug(chipBootloader());
        QTRY_COMPARE(bootloader.size(), 1);
        testbed.unplug(first);
        QTRY_COMPARE(bootloader.size(), 2);
        const auto moved = testbed.plug(chipBootloader());
        QTRY_COMPARE(discovery.warehouse.bootloaderDeviceId(), moved.locationPath);
        testbed.unplug(moved);
        QTRY_COMPARE(bootloader.size(), 4);
        QCOMPARE(discovery.warehouse.bootloaderDeviceId(), QString());
        QVERIFY(discovery.warehouse.isInIdleState());
    }
};

QTEST_GUILESS_MAIN(tst_DiscoveryOverUdev)
#include "tst_discoveryoverudev.moc"
