/*
 * Tests device discovery over real libudev with a umockdev testbed. Devices are plugged into an
 * emulated USB bus through RigTestbed, which also attaches an emulator to answer on the HID side,
 * or straight through UsbTestbed when there is none. The checks read what
 * OperatingSystemConnectionEvents lists and what DeviceWarehouse and its devices signal.
 * QTRY_COMPARE spins the event loop so the udev monitor's messages get delivered. EmulatedBus is a
 * singleton shared by every test and is cleared after each one.
 */
#include "CaptureEmulator.h"
#include "DeviceFactory.h"
#include "DeviceWarehouse.h"
#include "EmulatedBus.h"
#include "JuniperEmulator.h"
#include "OperatingSystemConnectionEvents.h"
#include "RigTestbed.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Peltrax::Infrastructure;
using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;
using Peltrax::Devices::DeviceDescriptor;
using Peltrax::Devices::PeltraxDevice;

namespace {

// Builds a Juniper-style device: Peltrax vendor, a vendor-defined usage page, and product 0x21
// unless given. plugUnplugAndComeBack passes 0xFE to bring the same serial back in the maker's
// bootloader. An empty port is passed on as it is.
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

// hidrawNumber is passed on unchanged. freedNodeGoesToANewDevice pins the next device to node 0
// and then checks that its HID path equals the one this Aspen had.
EmulatedUsbDevice aspen(const QString &serial, const QString &port = {}, int hidrawNumber = -1)
{
    EmulatedUsbDevice device;
    device.vendorId = OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID;
    device.productId = 0x04;
    device.serialNumber = serial;
    device.productName = QStringLiteral("Aspen");
    device.usagePage = 0xFFA0;
    device.port = port;
    device.hidrawNumber = hidrawNumber;
    return device;
}

// Each plug gets a new emulator of the Aspen model, so plugs share no emulator state.
std::shared_ptr<KelvaraRig::CaptureEmulator> aspenEmulator()
{
    return std::make_shared<KelvaraRig::CaptureEmulator>(KelvaraRig::CaptureEmulator::Model::Aspen);
}

// A chip bootloader with a non-Peltrax vendor id and no HID interface. The tests plug it straight
// into UsbTestbed with no emulator behind it.
EmulatedUsbDevice chipBootloader()
{
    EmulatedUsbDevice device;
    device.vendorId = 0x0483;
    device.productId = 0xDF11;
    device.serialNumber = QStringLiteral("3359386B3135");
    device.productName = QStringLiteral("DFU in FS Mode");
    device.hasHidInterface = false;
    return device;
}

// An arrival message for a device, handed to the events object as the system hands its messages
// from whatever event loop runs.
void announceArrival(QAbstractNativeEventFilter &events, const QString &serial)
{
    using namespace Kelvara::Platform;
    // The path carries the serial as the field between the VID/PID part and the trailing interface
    // class.
    const DeviceBroadcast broadcast{deviceTypeInterface,
                                    QStringLiteral("\\\\?\\USB#VID_2F8A&PID_0021#%1#").arg(serial) +
                                        usbDeviceInterfaceClass};
    NativeDeviceMessage message{deviceChangeMessage, deviceArrival, &broadcast};
    // The filter is called directly with a null result pointer, the same entry it has once
    // installed. This lets a test inject an arrival apart from any uevent.
    events.nativeEventFilter(deviceMessageEventType, &message, nullptr);
}

// The program's discovery as start-up builds it, over the testbed.
struct Discovery
{
    // Member order matters: events and factory are built before warehouse, whose initialiser takes
    // their addresses.
    OperatingSystemConnectionEvents events;
    Peltrax::Devices::DeviceFactory factory;
    DeviceWarehouse warehouse{&events, &factory, false};
    // The spies exist only once the warehouse is built, so anything announced during construction
    // is not recorded. The tests using Discovery start on an empty bus.
    QSignalSpy connected{&warehouse, &IDeviceWarehouse::deviceConnected};
    QSignalSpy disconnected{&warehouse, &IDeviceWarehouse::deviceDisconnected};

    Discovery() { QCoreApplication::instance()->installNativeEventFilter(&events); }
    // last() needs at least one recorded signal, so callers first wait on connected.size().
    PeltraxDevice *lastConnected() const { return connected.last().at(0).value<PeltraxDevice *>(); }
};

} // namespace

class tst_DiscoveryOverUdev : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Per the benchmark's comment, libudev reads the testbed only inside umockdev's wrapper,
        // so every test is skipped rather than failed.
        if (!UsbTestbed::isAvailable())
            QSKIP("needs umockdev-wrapper");
    }

    // Drops the emulators each test function registered on the shared bus.
    void cleanup() { KelvaraRig::EmulatedBus::instance().clear(); }

    void presentAtStartIsListed()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        // Added before events exists, so only the start-up enumeration sees it and no uevent is
        // involved.
        const auto present =
            rig.add(switcher(QStringLiteral("JU0001")), std::make_shared<KelvaraRig::JuniperEmulator>());
        // A device with another vendor id. The list must still hold exactly one entry, so
        // enumeration leaves it out.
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
        // The warehouse fills connectedDevices during construction; the checks follow with no
        // event loop run.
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
        // QPointer lets later checks notice if the warehouse deletes the object.
        QPointer<PeltraxDevice> device = discovery.lastConnected();
        QCOMPARE(device->uniqueID(), "JU0002");
        QVERIFY(device->isConnected());
        // Its transport reaches the bus device registered under the hidraw node's path.
        device->fetchDetails();
        // fetchDetails opened the emulated node, so the descriptor's HID path reached the
        // registered bus device.
        QVERIFY(first.hid->openCount() > 0);

        rig.unplug(first);
        QTRY_COMPARE(discovery.disconnected.size(), 1);
        QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), device.data());
        QVERIFY(!device->isConnected());
        // After unplug the object stays in connectedDevices, only marked disconnected.
        QCOMPARE(discovery.warehouse.connectedDevices(), QList<PeltraxDevice *>{device.data()});

        // The same serial number on another port: the same object, with the new HID path, reads its
        // details from the device it now stands for.
        auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        const auto second =
            rig.plug(switcher(QStringLiteral("JU0002"), 0x21, QStringLiteral("1-9")), emulator);
        QTRY_COMPARE(discovery.connected.size(), 2);
        QCOMPARE(discovery.lastConnected(), device.data());
        QVERIFY(device->isConnected());
        QVERIFY(second.usb.hidPath != first.usb.hidPath);
        QVERIFY(second.hid->openCount() > 0);
        // The new emulator got the command, so the object reads through the new path, not the old
        // one.
        QVERIFY(emulator->receivedCommands().contains("STATUS\r\n"));

        // Rebooted into the maker's bootloader with the same serial number: still the same object.
        rig.unplug(second);
        QTRY_COMPARE(discovery.disconnected.size(), 2);
        rig.plug(switcher(QStringLiteral("JU0002"), 0xFE), std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), 3);
        QCOMPARE(discovery.lastConnected(), device.data());
        // Product 0xFE shows up as the maker's bootloader mode on the same object.
        QVERIFY(device->isOnPeltraxBootloaderMode());
        QCOMPARE(discovery.warehouse.connectedDevices().size(), 1);
    }

    // Linux hands the freed node, and here the same port, to the next device: that one is a new
    // object of its own model, never the old one reading the newcomer through the node it had.
    void freedNodeGoesToANewDevice()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        const auto capture =
            rig.plug(aspen(QStringLiteral("AS0001"), QStringLiteral("1-1")), aspenEmulator());
        QTRY_COMPARE(discovery.connected.size(), 1);
        QPointer<PeltraxDevice> old = discovery.lastConnected();
        QCOMPARE(old->type(), "Aspen");
        rig.unplug(capture);
        QTRY_COMPARE(discovery.disconnected.size(), 1);

        auto room = switcher(QStringLiteral("JU0001"), 0x21, QStringLiteral("1-1"));
        room.hidrawNumber = 0;
        // Same port and node 0 give the newcomer the Aspen's HID and location paths, so only
        // serial and model set them apart.
        const auto next = rig.plug(room, std::make_shared<KelvaraRig::JuniperEmulator>());
        QCOMPARE(next.usb.hidPath, capture.usb.hidPath);
        QCOMPARE(next.usb.locationPath, capture.usb.locationPath);
        QTRY_COMPARE(discovery.connected.size(), 2);
        PeltraxDevice *device = discovery.lastConnected();
        QVERIFY(device != old.data());
        QCOMPARE(device->type(), "Juniper");
        QCOMPARE(device->uniqueID(), "JU0001");
        QCOMPARE(discovery.warehouse.getDeviceByID("JU0001"), device);
        // The old object stays held and is still found under its own serial, disconnected.
        QCOMPARE(discovery.warehouse.getDeviceByID("AS0001"), old.data());
        QCOMPARE(old->uniqueID(), "AS0001");
        QVERIFY(!old->isConnected());

        // Its unplug is its own.
        rig.unplug(next);
        QTRY_COMPARE(discovery.disconnected.size(), 2);
        // The unplug is attributed to the Juniper, not to the Aspen that once owned the node.
        QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), device);
    }

    void captureDeviceBackOnAnotherNode()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        const auto first = rig.plug(aspen(QStringLiteral("AS0002")), aspenEmulator());
        QTRY_COMPARE(discovery.connected.size(), 1);
        QPointer<PeltraxDevice> device = discovery.lastConnected();
        rig.unplug(first);
        QTRY_COMPARE(discovery.disconnected.size(), 1);

        // Back on port "1-9", so the HID path differs from the first plug's.
        const auto back = rig.plug(aspen(QStringLiteral("AS0002"), QStringLiteral("1-9")), aspenEmulator());
        QVERIFY(back.usb.hidPath != first.usb.hidPath);
        QTRY_COMPARE(discovery.connected.size(), 2);
        QCOMPARE(discovery.lastConnected(), device.data());
        QCOMPARE(discovery.warehouse.getDeviceByID("AS0002"), device.data());
        QCOMPARE(discovery.warehouse.connectedDevices().size(), 1);

        // A spy on the device itself, set up before unplug, to see the serial its own signal
        // carries.
        QSignalSpy gone(device.data(), &PeltraxDevice::deviceDisconnected);
        rig.unplug(back);
        QTRY_COMPARE(discovery.disconnected.size(), 2);
        QCOMPARE(discovery.disconnected.last().at(0).value<PeltraxDevice *>(), device.data());
        QVERIFY(!device->isConnected());
        QCOMPARE(gone.first().first().toString(), "AS0002");
        discovery.warehouse.deleteDevice("AS0002");
        // deleteDevice destroys the object, which the QPointer shows by turning null.
        QVERIFY(device.isNull());
    }

    // A user without the udev rule cannot open the nodes: each device still has a key of its own,
    // its serial number or, without one, its location path, and its signals carry it.
    void unreadableCaptureDevicesKeepKeysOfTheirOwn()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        QStringList expected;
        QList<RigTestbed::Device> plugged;
        for (const QString &serial : {QStringLiteral("AS0003"), QStringLiteral("AS0004"), QString()}) {
            plugged << rig.plug(aspen(serial), aspenEmulator());
            // The fault is set as soon as plug returns, before the loop delivers the uevent, so
            // discovery never opens the node.
            plugged.last().hid->injectFault(KelvaraRig::Fault::OpenFailure, 1000);
            // Example: the third device has no serial, so its key is its location path.
            expected << (serial.isEmpty() ? plugged.last().usb.locationPath : serial);
            // Waiting after each plug keeps the warehouse's order the same as expected's.
            QTRY_COMPARE(discovery.connected.size(), expected.size());
        }
        QStringList keys;
        for (PeltraxDevice *device : discovery.warehouse.connectedDevices())
            keys << device->uniqueID();
        QCOMPARE(keys, expected);

        PeltraxDevice *device = discovery.warehouse.getDeviceByID("AS0003");
        QVERIFY(device);
        QSignalSpy failed(device, &PeltraxDevice::deviceReconnectionFailed);
        rig.unplug(plugged.first());
        QTRY_COMPARE(discovery.disconnected.size(), 1);
        QCOMPARE(discovery.disconnected.first().at(0).value<PeltraxDevice *>(), device);
        // Once the unplugged device fails to come back, deviceReconnectionFailed must arrive
        // within its boot delay plus 20000 ms and carry the serial key.
        QVERIFY(failed.wait(device->expectedBootDelay() + 20000));
        QCOMPARE(failed.first().first().toString(), "AS0003");
    }

    // A receiver that runs an event loop while it reads a reply sees the next arrival come in; that
    // one is handled once the receiver is done, and the receiver's read returns.
    void receiverReadingAReplyDuringAnArrivalReturns()
    {
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Discovery discovery;
        // Counts every deviceConnectionChanged from events, whether from udev or from
        // announceArrival.
        QSignalSpy messages(&discovery.events, &OperatingSystemConnectionEvents::deviceConnectionChanged);
        QString reply;
        bool replied = false;
        // The handler runs inside the warehouse's deviceConnected emission, standing for a
        // receiver that is still busy.
        QObject::connect(&discovery.warehouse, &IDeviceWarehouse::deviceConnected, &discovery.warehouse,
                         [&](PeltraxDevice *device) {
                             // Only JU0010 drives the nested steps; later connections return at
                             // once.
                             if (device->uniqueID() != "JU0010")
                                 return;
                             rig.plug(switcher(QStringLiteral("JU0011")),
                                      std::make_shared<KelvaraRig::JuniperEmulator>());
                             // A zero-delay timer delivers the injected arrival once an event loop
                             // turns, here the one QTRY_COMPARE runs below.
                             QTimer::singleShot(0, &discovery.events,
                                                [&] { announceArrival(discovery.events, "JU0011"); });
                             // A second message has reached events while this handler is still
                             // running.
                             QTRY_COMPARE(messages.size(), 2);
                             QString command = QStringLiteral("STATUS\r\n");
                             // The read runs with the later arrival still pending; it must return
                             // and get a reply.
                             replied = device->readWriteUARTCommand(&command, &reply, 50);
                         });
        rig.plug(switcher(QStringLiteral("JU0010")), std::make_shared<KelvaraRig::JuniperEmulator>());
        // The arrival that came in during the read, then the udev monitor's own message for that
        // device, which finds it known.
        QTRY_COMPARE(discovery.connected.size(), 3);
        QVERIFY(replied);
        QVERIFY(reply.endsWith("ACK\r\n"));
        // Entry 1 is JU0011 from the injected arrival; entry 2 is the udev message for it. Both
        // give the same object, so no duplicate is made.
        PeltraxDevice *second = discovery.connected.at(1).at(0).value<PeltraxDevice *>();
        QCOMPARE(second->uniqueID(), "JU0011");
        QCOMPARE(discovery.lastConnected(), second);
        QCOMPARE(discovery.warehouse.connectedDevices().size(), 2);
    }

    void chipBootloaderTakesASerialNumber()
    {
        UsbTestbed testbed;
        Discovery discovery;
        QSignalSpy bootloader(&discovery.warehouse, &DeviceWarehouse::bootloaderDeviceIdChanged);
        const auto dfu = testbed.plug(chipBootloader());
        // The bootloader is not a connected device; the warehouse only records its location path
        // and leaves its idle state.
        QTRY_COMPARE(bootloader.size(), 1);
        QCOMPARE(discovery.warehouse.bootloaderDeviceId(), dfu.locationPath);
        QVERIFY(!discovery.warehouse.isInIdleState());
        QVERIFY(discovery.connected.isEmpty());

        // Given in lower case, the serial reads back upper-cased. uniqueID stays the location
        // path, and deviceConnected fires before the call returns, hence QCOMPARE rather than
        // QTRY_COMPARE.
        discovery.warehouse.applySerialNumber(dfu.locationPath, QStringLiteral("ju0042"));
        QCOMPARE(discovery.connected.size(), 1);
        PeltraxDevice *device = discovery.lastConnected();
        QCOMPARE(device->type(), "Juniper");
        QCOMPARE(device->uniqueID(), dfu.locationPath);
        QCOMPARE(device->serialNumber(), "JU0042");
        QVERIFY(device->isOnBootloaderMode());
        // Applying the serial clears the recorded bootloader id.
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
        // Four changes: plug, unplug, plug elsewhere, unplug. The last removal must clear the id
        // and leave the warehouse idle.
        QTRY_COMPARE(bootloader.size(), 4);
        QCOMPARE(discovery.warehouse.bootloaderDeviceId(), QString());
        QVERIFY(discovery.warehouse.isInIdleState());
    }
};

QTEST_GUILESS_MAIN(tst_DiscoveryOverUdev)
#include "tst_DiscoveryOverUdev.moc"
