/*
 * Tests how the legacy DeviceWarehouse keeps its device table as UsbEventFilter reports devices.
 * It covers start-up enumeration, tools kept apart from devices, reuse of a known object when it
 * returns, and one identity taking over another. It also covers a device coming back through a
 * bootloader, a pending bootloader waiting for a serial number, and matching a native broadcast by
 * its whole instance ID. Helper functions build descriptors. addPresent puts them in the in-memory
 * system before Fixture::start; plugIn, plugOut and play emit connection messages after it. Spies
 * attach only once the warehouse exists, so signals sent while it is constructed are never
 * recorded.
 */
#include "DeviceWarehouse.h"
#include "MemoryDeviceSystem.h"
#include "NativeDeviceMessage.h"
#include "PeltraxBirch.h"
#include "RecordingClock.h"
#include "UsbEventFilter.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Peltrax::Devices;
using Kelvara::Testing::MemoryDeviceSystem;
using Kelvara::Testing::RecordingClock;
using Peltrax::Infrastructure::DeviceDescriptor;
using Peltrax::Infrastructure::UsbEventFilter;

namespace {

// This vendor ID goes into every switcher and into the bootloader of the "known vendor" tests.
constexpr quint16 maker = UsbEventFilter::PELTRAX_VENDOR_ID;

// A room switcher (its unique ID is the descriptor's serial number, read without I/O); its HID path
// is on no bus, so the reads that a reconnection makes fail at once.
DeviceDescriptor switcher(const QString &serial, const QString &location, const QString &name = "Juniper")
{
    DeviceDescriptor d;
    d.hardwareLocationPath = location;
    d.vendorID = maker;
    d.productID = 0x21;
    d.productName = name;
    d.serialNumber = serial;
    // The path embeds the serial, so two switchers never share one. A non-empty path is what
    // play() reads as a plug-in.
    d.hidPath = "/dev/hidraw-none-" + serial;
    return d;
}

// A device of another model (an Aspen, 0x04) or a room switcher; unplugged, it names no HID path.
DeviceDescriptor model(quint16 productId, const QString &serial, const QString &location)
{
    DeviceDescriptor d = switcher(serial, location, productId == 0x04 ? "Aspen" : "Juniper");
    // The name was chosen from the requested ID before this override; every other field comes from
    // switcher().
    d.productID = productId;
    return d;
}

DeviceDescriptor unplugged(DeviceDescriptor d)
{
    // An empty HID path is what play() turns into an unplug.
    d.hidPath.clear();
    return d;
}

// A capture model that is given up for lost soon after it leaves, under a product ID of its own.
class QuickBirch : public PeltraxBirch
{
public:
    // deviceBackWaitsForNoReboot registers this ID with a factory that makes QuickBirch objects.
    static constexpr quint16 PRODUCT_ID = 0x33;
    using PeltraxBirch::PeltraxBirch;
    // This is far below that test's 1000 ms wait, so a reconnection failure left pending would
    // fire inside it.
    int expectedBootDelay() const override { return 50; }
};

// No HID path is set here, so play() would treat this descriptor as an unplug; the tests pass it
// to plugIn directly. The default vendor differs from maker, and the known-vendor tests pass maker
// instead.
DeviceDescriptor chipBootloader(const QString &location, quint16 vendor = 0x0483)
{
    DeviceDescriptor d;
    d.hardwareLocationPath = location;
    d.vendorID = vendor;
    d.productID = 0xDF11;
    d.productName = QStringLiteral("DFU in FS Mode");
    d.serialNumber = QStringLiteral("3359386B3135");
    d.isOnBootloaderMode = true;
    return d;
}

// The present devices go into the in-memory system, from which the event filter lists them.
void addPresent(MemoryDeviceSystem &system, const DeviceDescriptor &d)
{
    // The ID is the vendor and product IDs as four-digit zero-padded hex, then the serial, all
    // upper-cased. For example, switcher("JU1", "L-short") gives an ID ending "&PID_0021\JU1".
    const QString id = QStringLiteral("USB\\VID_%1&PID_%2\\%3")
                           .arg(d.vendorID, 4, 16, QLatin1Char('0'))
                           .arg(d.productID, 4, 16, QLatin1Char('0'))
                           .arg(d.serialNumber)
                           .toUpper();
    system.addUsbDevice(id, d.hardwareLocationPath, d.productName);
    // A node named after the device plus "/hid" carries the interface. That interface holds the
    // HID path, product name and serial the filter reports.
    system.addNode(id, id + "/hid");
    system.addInterface(id + "/hid", {d.hidPath, quint16(0xFFFF), d.productName, d.serialNumber, 0});
}

struct Fixture
{
    MemoryDeviceSystem system;
    RecordingClock clock;
    std::unique_ptr<UsbEventFilter> events;
    std::unique_ptr<DeviceWarehouse> warehouse;
    std::unique_ptr<QSignalSpy> connected;
    std::unique_ptr<QSignalSpy> disconnected;
    std::unique_ptr<QSignalSpy> tools;
    std::unique_ptr<QSignalSpy> idle;

    // Call start() only after every addPresent, because devices present at that moment are created
    // inside the warehouse constructor.
    void start()
    {
        events = std::make_unique<UsbEventFilter>(&system, &clock);
        DeviceFactory factory;
        warehouse = std::make_unique<DeviceWarehouse>(events.get(), factory, nullptr);
        // The spies are attached after construction, so they miss the start-up signals;
        // startUpCreatesToolsAndDevicesBeforeReturning relies on this.
        connected = std::make_unique<QSignalSpy>(warehouse.get(), &IDeviceWarehouse::deviceConnected);
        disconnected = std::make_unique<QSignalSpy>(warehouse.get(), &IDeviceWarehouse::deviceDisconnected);
        tools = std::make_unique<QSignalSpy>(warehouse.get(), &IDeviceWarehouse::toolConnected);
        idle = std::make_unique<QSignalSpy>(warehouse.get(), &DeviceWarehouse::idleStateChanged);
    }
    void plugIn(const DeviceDescriptor &d) { emit events->deviceConnectionChanged({0, d}); }
    void plugOut(const DeviceDescriptor &d) { emit events->deviceConnectionChanged({1, d}); }
    // Plugs each descriptor in, or out when it has no HID path.
    void play(const QList<DeviceDescriptor> &steps)
    {
        for (const DeviceDescriptor &d : steps) {
            if (d.hidPath.isEmpty())
                plugOut(d);
            else
                plugIn(d);
        }
    }
    // This needs at least one recorded deviceConnected, because last() on an empty spy is
    // undefined.
    PeltraxDevice *lastConnected() const { return connected->last().at(0).value<PeltraxDevice *>(); }
    QStringList ids() const
    {
        QStringList result;
        // The IDs come out in connectedDevices() order, which devicesInKeyOrder shows to be key
        // order.
        for (PeltraxDevice *device : warehouse->connectedDevices())
            result.append(device->uniqueID());
        return result;
    }
};

} // namespace

class TestLegacyWarehouse : public QObject
{
    Q_OBJECT

private slots:
    void startUpCreatesToolsAndDevicesBeforeReturning()
    {
        Fixture f;
        // This descriptor differs from the switcher only in serial and product name, yet it must
        // be listed as a tool, not a device.
        addPresent(f.system, switcher("TL01", "L-tool", "TOOL adapter"));
        addPresent(f.system, switcher("JU0001", "L1"));
        f.start();
        QCOMPARE(f.ids(), QStringList{"JU0001"});
        const auto tools = f.warehouse->connectedTools();
        QCOMPARE(tools->size(), 1);
        QCOMPARE(tools->first()->uniqueID(), "TL01");
        QCOMPARE(f.warehouse->getToolByID("TL01"), tools->first());
        // A start-up with a device present leaves the warehouse out of idle.
        QVERIFY(!f.warehouse->isInIdleState());
        // Their signals went out inside the constructor, before anyone could listen.
        QCOMPARE(f.connected->size(), 0);
        QCOMPARE(f.tools->size(), 0);
    }

    void knownToolComesBack()
    {
        Fixture f;
        f.start();
        const DeviceDescriptor tool = switcher("TL02", "L-tool", "TOOL adapter");
        // connectedTools() hands out a shared list, which is checked below to grow when a tool
        // arrives later.
        const auto earlier = f.warehouse->connectedTools();
        f.plugIn(tool);
        QCOMPARE(f.tools->size(), 1);
        // The list handed out before holds the new tool, once.
        QCOMPARE(earlier->size(), 1);
        auto *created = f.tools->first().at(0).value<PeltraxDevice *>();
        QCOMPARE(earlier->first(), created);

        f.plugOut(tool);
        QVERIFY(!created->isConnected());
        QSignalSpy back(created, &PeltraxDevice::deviceConnected);
        // A tool that is already known returns as the same object. Only its own deviceConnected
        // fires, carrying its ID; the warehouse emits neither toolConnected nor deviceConnected
        // again, and the shared list still holds it once.
        f.plugIn(tool);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().first().toString(), "TL02");
        QVERIFY(created->isConnected());
        QCOMPARE(f.tools->size(), 1);
        QCOMPARE(f.connected->size(), 0);
        QCOMPARE(earlier->size(), 1);
        QCOMPARE(f.warehouse->connectedTools()->size(), 1);
    }

    void devicesInKeyOrder()
    {
        Fixture f;
        f.start();
        // The devices are plugged in out of order, as B2, A1, C3, and listed as A1, B2, C3.
        for (const char *serial : {"B2", "A1", "C3"})
            f.plugIn(switcher(serial, QStringLiteral("L-") + serial));
        QCOMPARE(f.connected->size(), 3);
        QCOMPARE(f.ids(), (QStringList{"A1", "B2", "C3"}));
    }

    void unpluggedDeviceStaysListed()
    {
        Fixture f;
        f.start();
        const DeviceDescriptor d = switcher("JU0001", "L1");
        f.plugIn(d);
        PeltraxDevice *device = f.lastConnected();
        // An unplug reports the same object disconnected and keeps it in the table. Plugging in
        // again reuses it, so the connected spy reaches 2.
        f.plugOut(d);
        QCOMPARE(f.disconnected->size(), 1);
        QCOMPARE(f.disconnected->first().at(0).value<PeltraxDevice *>(), device);
        QVERIFY(!device->isConnected());
        QCOMPARE(f.ids(), QStringList{"JU0001"});
        f.plugIn(d);
        QCOMPARE(f.lastConnected(), device);
        QVERIFY(device->isConnected());
        QCOMPARE(f.connected->size(), 2);
    }

    void removalAtTheLocationOfAnAwayDevice_data()
    {
        QTest::addColumn<QString>("serial");
        // One row leaves a different switcher's serial at L1; the other leaves an empty serial
        // there.
        QTest::newRow("another switcher's") << "JU0002";
        QTest::newRow("a serial-less one's") << "";
    }

    // A device with no object of its own leaves the port that an away device left before it: that
    // removal is not the away device's, which is not announced gone a second time.
    void removalAtTheLocationOfAnAwayDevice()
    {
        QFETCH(QString, serial);
        Fixture f;
        f.start();
        f.plugIn(switcher("JU0001", "L1"));
        f.plugOut(switcher("JU0001", "L1"));
        // This second removal at L1 matches no object of its own, so only the first removal is
        // counted and JU0001 stays listed.
        f.plugOut(switcher(serial, "L1"));
        QCOMPARE(f.disconnected->size(), 1);
        QCOMPARE(f.ids(), QStringList{"JU0001"});
    }

    // A device that is back waits for no reboot: a receiver of its detailsChanged that runs an event
    // loop past the boot delay (as readAllUARTCommand does) sees no failed reconnection, so a host
    // that deletes a device on one deletes nothing under the warehouse.
    void deviceBackWaitsForNoReboot()
    {
        // The registration is made before start() builds the warehouse, so a plug-in with this
        // product ID can make a QuickBirch.
        DeviceFactory().registerFactory(PeltraxPID(QuickBirch::PRODUCT_ID),
                                        [](DeviceDescriptor d, QObject *parent) -> PeltraxDevice * {
                                            return new QuickBirch(std::move(d), parent);
                                        });
        Fixture f;
        f.start();
        DeviceDescriptor d = switcher("QB0001", "L1");
        d.productID = QuickBirch::PRODUCT_ID;
        f.plugIn(d);
        QPointer<PeltraxDevice> device = f.lastConnected();
        DeviceWarehouse *w = f.warehouse.get();
        QSignalSpy failed(device.data(), &PeltraxDevice::deviceReconnectionFailed);
        // This receiver deletes a device by its ID on a reconnection failure; if that ever
        // happened, the QPointer below would become null.
        QObject::connect(device, &PeltraxDevice::deviceReconnectionFailed, w,
                         [w](const QString &id) { w->deleteDevice(id); });
        QObject::connect(device, &PeltraxDevice::detailsChanged, w,
                         [&] { (void)QTest::qWaitFor([&] { return !failed.isEmpty(); }, 1000); });
        f.plugOut(d);
        f.plugIn(d);
        QVERIFY(!device.isNull());
        QVERIFY(failed.isEmpty());
        QVERIFY(device->isConnected());
        QCOMPARE(f.connected->size(), 2);
        QCOMPARE(f.lastConnected(), device.data());
    }

    // Two devices cannot share an identity: one that takes the identity of a device that the table
    // holds (another model with its serial number, or at its port without one) stands for it from
    // then on. The one known by it leaves as an unplugged device leaves (a connected one is reported
    // disconnected, and a receiver that deletes it by its identity deletes that one) and is deleted,
    // never left alive outside the table.
    void anIdentityTakenOverDropsTheDeviceKnownByIt_data()
    {
        QTest::addColumn<QList<DeviceDescriptor>>("steps");
        QTest::addColumn<bool>("receiverDeletes");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<int>("productID");
        QTest::addColumn<int>("disconnections");
        // The last step takes the identity over.
        const QList<DeviceDescriptor> atAnAwayDevicesPort{
            model(0x21, "", "L9"), unplugged(model(0x21, "", "L9")), model(0x04, "", "L9")};
        // JU1 is connected at L1 when an Aspen with serial JU1 arrives at L2. The switcher is
        // reported disconnected once and replaced.
        const QList<DeviceDescriptor> withAConnectedDevicesSerial{model(0x21, "JU1", "L1"),
                                                                  model(0x04, "JU1", "L2")};
        // A serial-less switcher at L1 comes and goes while the Aspen JU1 is connected. The
        // switcher then returns to L1 with JU1, taking that identity from the Aspen. Afterwards
        // only JU1 is listed.
        const QList<DeviceDescriptor> aSerialNumberAtLast{model(0x04, "JU1", "L2"), model(0x21, "", "L1"),
                                                          unplugged(model(0x21, "", "L1")),
                                                          model(0x21, "JU1", "L1")};
        QTest::newRow("a new device at an away device's port")
            << atAnAwayDevicesPort << false << "L9" << 0x04 << 0;
        QTest::newRow("a new device with a connected device's serial number")
            << withAConnectedDevicesSerial << false << "JU1" << 0x04 << 1;
        QTest::newRow("a connected device's serial number, and a receiver deletes the device")
            << withAConnectedDevicesSerial << true << "JU1" << 0x04 << 1;
        QTest::newRow("a device known by its port gives its serial number")
            << aSerialNumberAtLast << false << "JU1" << 0x21 << 1;
        QTest::newRow("a serial number at last, and a receiver deletes the device")
            << aSerialNumberAtLast << true << "JU1" << 0x21 << 1;
    }
    void anIdentityTakenOverDropsTheDeviceKnownByIt()
    {
        QFETCH(QList<DeviceDescriptor>, steps);
        QFETCH(bool, receiverDeletes);
        QFETCH(QString, identity);
        QFETCH(int, productID);
        QFETCH(int, disconnections);
        Fixture f;
        f.start();
        DeviceWarehouse *w = f.warehouse.get();
        // Every step but the takeover is played before the deleting receiver is connected. Only
        // the takeover's disconnection can reach it.
        f.play(steps.mid(0, steps.size() - 1));
        if (receiverDeletes) {
            QObject::connect(w, &IDeviceWarehouse::deviceDisconnected, w,
                             [w](PeltraxDevice *d) { w->deleteDevice(d->uniqueID()); });
        }
        // A QPointer shows whether the old object is deleted, whether the warehouse deletes it or
        // the receiver does.
        QPointer<PeltraxDevice> known = w->getDeviceByID(identity);
        QVERIFY(known);
        // The spies are cleared so the counts below cover the takeover alone.
        f.connected->clear();
        f.disconnected->clear();
        f.plugIn(steps.last());
        QVERIFY(known.isNull());
        QCOMPARE(f.disconnected->size(), disconnections);
        // The new device is announced once, and the table holds it alone under the contested
        // identity.
        QCOMPARE(f.connected->size(), 1);
        QCOMPARE(f.ids(), QStringList{identity});
        PeltraxDevice *device = f.lastConnected();
        QCOMPARE(device->productID(), quint16(productID));
        QVERIFY(device->isConnected());
        QCOMPARE(w->getDeviceByID(identity), device);
    }

    void deviceMarkedForSpecialRebootComesBackInBootloader()
    {
        Fixture f;
        f.start();
        f.plugIn(switcher("JU0001", "L1"));
        PeltraxDevice *device = f.lastConnected();
        // The mark makes the warehouse take a later bootloader as this device, even at another
        // port and from another vendor.
        device->markDeviceForSpecialCaseReboot(true);
        f.plugOut(switcher("JU0001", "L1"));
        f.plugIn(chipBootloader("L9"));
        // The bootloader at L9 is announced as the marked object, which keeps its key JU0001 and
        // its location L1.
        QCOMPARE(f.lastConnected(), device);
        QCOMPARE(f.connected->size(), 2);
        QCOMPARE(f.ids(), QStringList{"JU0001"});
        QCOMPARE(f.warehouse->getDeviceByID("JU0001"), device);
        QCOMPARE(device->hardwareLocationPath(), "L1");
        QVERIFY(device->isConnected());
    }

    // The mark decides before any identity: a switcher without a serial number, known by the port
    // where the bootloader shows up, is not the bootloader and stays away.
    void markedDeviceIsFoundBeforeASerialLessSwitcherOnThatPort()
    {
        Fixture f;
        f.start();
        // The serial-less switcher is plugged in first and keyed by its port L3, where the
        // bootloader later appears.
        f.plugIn(switcher(QString(), "L3"));
        PeltraxDevice *serialLess = f.lastConnected();
        f.plugIn(switcher("JU0001", "L1"));
        PeltraxDevice *marked = f.lastConnected();
        marked->markDeviceForSpecialCaseReboot(true);
        f.plugOut(switcher(QString(), "L3"));
        f.plugOut(switcher("JU0001", "L1"));
        f.plugIn(chipBootloader("L3"));
        QCOMPARE(f.lastConnected(), marked);
        QVERIFY(marked->isConnected());
        QVERIFY(!serialLess->isConnected());
        // The serial-less switcher stays away, still keyed by L3.
        QCOMPARE(f.warehouse->getDeviceByID("L3"), serialLess);
    }

    // It takes the bootloader's location and keeps one identity: the table's key is its uniqueID.
    void bootloaderOfAKnownVendorTakesItsLocation()
    {
        Fixture f;
        f.start();
        f.plugIn(switcher("JU0001", "L1"));
        QPointer<PeltraxDevice> device = f.lastConnected();
        // JU0001 was never unplugged. A bootloader of the maker's vendor at L2 is still taken as
        // it.
        f.plugIn(chipBootloader("L2", maker));
        QCOMPARE(f.lastConnected(), device.data());
        QCOMPARE(device->hardwareLocationPath(), "L2");
        QCOMPARE(device->uniqueID(), "JU0001");
        QCOMPARE(f.warehouse->getDeviceByID(device->uniqueID()), device.data());
        // The location moves to L2, but no entry is made under "L2".
        QCOMPARE(f.warehouse->getDeviceByID("L2"), nullptr);
        QCOMPARE(f.warehouse->connectedDevices().size(), 1);
        // Deleting by the one key removes the only device and returns the warehouse to idle.
        f.warehouse->deleteDevice(device->uniqueID());
        QVERIFY(device.isNull());
        QVERIFY(f.warehouse->isInIdleState());
    }

    // The device table never holds one device under two keys, so deleting it leaves no stale entry.
    void backFromTheBootloaderUnderItsOwnKeyOnly_data()
    {
        QTest::addColumn<QString>("arrivalLocation");
        // One row returns the device where the bootloader was; the other returns it to a fresh
        // port.
        QTest::newRow("at the bootloader's location") << "L2";
        QTest::newRow("at another location") << "L4";
    }
    void backFromTheBootloaderUnderItsOwnKeyOnly()
    {
        QFETCH(QString, arrivalLocation);
        Fixture f;
        f.start();
        f.plugIn(switcher("JU0001", "L1"));
        QPointer<PeltraxDevice> device = f.lastConnected();
        f.plugIn(chipBootloader("L2", maker));
        QCOMPARE(f.warehouse->getDeviceByID("JU0001"), device.data());

        // The device returns as the same object with one entry, wherever it arrives.
        f.plugIn(switcher("JU0001", arrivalLocation));
        QCOMPARE(f.lastConnected(), device.data());
        QCOMPARE(f.warehouse->connectedDevices(), QList<PeltraxDevice *>{device.data()});
        QCOMPARE(f.warehouse->getDeviceByID("JU0001"), device.data());
        QCOMPARE(f.warehouse->getDeviceByID("L2"), nullptr);

        f.warehouse->deleteDevice("JU0001");
        QVERIFY(device.isNull());
        QVERIFY(f.warehouse->connectedDevices().isEmpty());
        QVERIFY(f.warehouse->isInIdleState());
        // An unplug at either location finds nothing to touch.
        f.plugOut(switcher("JU0001", "L2"));
        f.plugOut(switcher("JU0001", arrivalLocation));
        QCOMPARE(f.disconnected->size(), 0);
    }

    void bootloaderWithoutMatchWaitsForItsSerialNumber()
    {
        Fixture f;
        f.start();
        QSignalSpy idChanged(f.warehouse.get(), &DeviceWarehouse::bootloaderDeviceIdChanged);
        QSignalSpy refused(f.warehouse.get(), &DeviceWarehouse::serialNumberValidationFailed);
        // No marked device and no device of this vendor match, so the bootloader waits. Its
        // location becomes the pending ID, readable as a property too, and the warehouse is not
        // idle.
        f.plugIn(chipBootloader("L5"));
        QCOMPARE(f.warehouse->bootloaderDeviceId(), "L5");
        QCOMPARE(f.warehouse->property("bootloaderDeviceId").toString(), "L5");
        QVERIFY(!f.warehouse->isInIdleState());
        QCOMPARE(idChanged.size(), 1);
        QCOMPARE(f.connected->size(), 0);

        // XX0001 is refused with serialNumberValidationFailed and no device is made.
        f.warehouse->applySerialNumber("L5", "XX0001");
        QCOMPARE(refused.size(), 1);
        QVERIFY(f.warehouse->serialNumberNotSupported());
        QCOMPARE(f.connected->size(), 0);

        // The lower-case ju0099 is accepted and makes a Juniper. Its uniqueID is the bootloader's
        // location, L5, not the serial. The pending ID is cleared, which fires the second
        // bootloaderDeviceIdChanged.
        f.warehouse->applySerialNumber("L5", "ju0099");
        QCOMPARE(f.connected->size(), 1);
        PeltraxDevice *device = f.lastConnected();
        QCOMPARE(device->type(), "Juniper");
        QCOMPARE(device->uniqueID(), "L5");
        QCOMPARE(f.warehouse->bootloaderDeviceId(), QString());
        QCOMPARE(idChanged.size(), 2);
    }

    void serialNumberWithNothingPendingDoesNothing()
    {
        Fixture f;
        f.start();
        QSignalSpy refused(f.warehouse.get(), &DeviceWarehouse::serialNumberValidationFailed);
        QSignalSpy idChanged(f.warehouse.get(), &DeviceWarehouse::bootloaderDeviceIdChanged);
        // Neither an unknown location nor an empty one matches anything pending, so no signal of
        // any kind fires.
        f.warehouse->applySerialNumber("L7", "JU0001");
        f.warehouse->applySerialNumber(QString(), "JU0001");
        QVERIFY(f.warehouse->connectedDevices().isEmpty());
        QVERIFY(f.warehouse->isInIdleState());
        QCOMPARE(f.connected->size() + f.idle->size() + refused.size() + idChanged.size(), 0);
    }

    void pendingBootloaderUnplugged()
    {
        Fixture f;
        f.start();
        // The idle spy is cleared after the plug-in so that only the change caused by the unplug
        // is counted.
        f.plugIn(chipBootloader("L6"));
        f.idle->clear();
        f.plugOut(chipBootloader("L6"));
        // Unplugging the pending bootloader clears its ID and returns to idle once. No
        // deviceDisconnected fires, since no device object existed.
        QCOMPARE(f.warehouse->bootloaderDeviceId(), QString());
        QVERIFY(f.warehouse->isInIdleState());
        QCOMPARE(f.idle->size(), 1);
        QCOMPARE(f.disconnected->size(), 0);
    }

    // One serial number that begins another: the broadcast's device is the one whose whole instance
    // ID it names.
    void eventFilterMatchesTheWholeInstanceId_data()
    {
        // JU1 is a prefix of JU10. Rows vary which serial arrives and which is listed first, so a
        // prefix match on the first listed entry would pick the wrong device.
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("longerFirst");
        QTest::newRow("longer arrives, shorter listed first") << "JU10" << false;
        QTest::newRow("longer arrives, longer listed first") << "JU10" << true;
        QTest::newRow("shorter arrives") << "JU1" << false;
    }
    void eventFilterMatchesTheWholeInstanceId()
    {
        QFETCH(QString, serial);
        QFETCH(bool, longerFirst);
        Fixture f;
        f.start();
        // The listing order follows the order of the addPresent calls.
        if (longerFirst)
            addPresent(f.system, switcher("JU10", "L-long"));
        addPresent(f.system, switcher("JU1", "L-short"));
        if (!longerFirst)
            addPresent(f.system, switcher("JU10", "L-long"));
        QSignalSpy messages(f.events.get(), &UsbEventFilter::deviceConnectionChanged);
        // The path carries the serial in lower case, while addPresent built upper-case IDs. The
        // match must therefore ignore case and still cover the whole serial.
        const Kelvara::Platform::DeviceBroadcast broadcast{
            Kelvara::Platform::deviceTypeInterface,
            QStringLiteral("\\\\?\\usb#vid_2f8a&pid_0021#%1#").arg(serial.toLower()) +
                Kelvara::Platform::usbDeviceInterfaceClass};
        Kelvara::Platform::NativeDeviceMessage message{Kelvara::Platform::deviceChangeMessage,
                                                       Kelvara::Platform::deviceArrival, &broadcast};
        // The filter claims the message and emits exactly one connection change. Its location
        // shows which listed device it matched.
        QVERIFY(f.events->nativeEventFilter(Kelvara::Platform::deviceMessageEventType, &message, nullptr));
        QCOMPARE(messages.size(), 1);
        const auto event =
            messages.first().first().value<Peltrax::Infrastructure::DeviceConnectionEventMessage>();
        QCOMPARE(event.descriptor.serialNumber, serial);
        QCOMPARE(event.descriptor.hardwareLocationPath, serial == "JU1" ? "L-short" : "L-long");
        QCOMPARE(f.lastConnected()->uniqueID(), serial);
    }

    void unregisteredProductMakesNothing()
    {
        Fixture f;
        f.start();
        DeviceDescriptor maker = switcher("JU0001", "L8");
        // This product ID has no registered factory, so the plug-in makes nothing. Even with the
        // bootloader flag set it leaves the warehouse idle without an idle-state signal. This
        // local variable hides the namespace-level maker.
        maker.productID = 0xFE;
        maker.isOnPeltraxBootloaderMode = true;
        f.plugIn(maker);
        QVERIFY(f.warehouse->connectedDevices().isEmpty());
        QVERIFY(f.warehouse->isInIdleState());
        QCOMPARE(f.connected->size() + f.idle->size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLegacyWarehouse)
#include "tst_legacy_warehouse.moc"
