/*
 * Drives DeviceWarehouse through a fake source of operating-system connection messages and a fake
 * device factory, then checks the signals, table contents and object lifetimes that follow each
 * plug-in, plug-out, serial-number entry and deletion. FakeEvents emits each message from plugIn
 * or plugOut. FakeFactory builds RecordingDevice objects for a fixed list of product IDs. Every
 * observable step is appended as a string to the list that eventLog points at. Fixture wires these
 * together, and most tests compare the exact log right after a call, so they pin down the order in
 * which the warehouse emits its signals and expect each message handled before the call returns.
 */
#include "DeviceWarehouse.h"
#include "HIDDeviceBridge.h"
#include "IOperatingSystemConnectionEvents.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Peltrax::Infrastructure;
using Peltrax::Devices::DeviceDescriptor;
using Peltrax::Devices::PeltraxDevice;
using Peltrax::Devices::PeltraxPID;

namespace {

// Sink for record(). It is null outside a Fixture's lifetime, so the recorders that
// RecordingDevice connects in startUpPass, which builds its warehouse directly, write nothing.
QStringList *eventLog = nullptr;

void record(const QString &entry)
{
    if (eventLog)
        eventLog->append(entry);
}

// The warehouse reads present through enumerateAlreadyConnectedDevices once it is built from this
// object. startUpPass fills it with four descriptors and ends with two devices. Later messages
// come from plugIn, which sends 0 as the first field, and plugOut, which sends 1.
class FakeEvents : public IOperatingSystemConnectionEvents
{
public:
    QList<DeviceDescriptor> enumerateAlreadyConnectedDevices() override { return present; }
    void plugIn(const DeviceDescriptor &d) { emit deviceConnectionChanged({0, d}); }
    void plugOut(const DeviceDescriptor &d) { emit deviceConnectionChanged({1, d}); }
    // Only startUpPass fills this; in a Fixture it stays empty, so each warehouse there starts
    // with no devices.
    QList<DeviceDescriptor> present;
};

// A device that does no I/O of its own and logs what the warehouse does to it.
class RecordingDevice : public PeltraxDevice
{
public:
    // Keeps a handle to the same shared descriptor that the base class receives, so tests can read
    // through shared() what an update wrote into it, such as the new hidPath in
    // arrivalOfANewAndOfAKnownDevice.
    RecordingDevice(QSharedPointer<DeviceDescriptor> descriptor, QObject *parent)
        : PeltraxDevice(QStringLiteral("Recording"), descriptor,
                        new Peltrax::HIDProtocol::HIDDeviceBridge(descriptor), parent),
          m_descriptor(descriptor)
    {
        // device+ and device- come from the device's own signals, not the warehouse's, so a log
        // such as "device+ JU1", "connected JU1" shows the device reporting the reconnection
        // before the warehouse does.
        connect(this, &PeltraxDevice::deviceConnected, this,
                [](const QString &id) { record("device+ " + id); });
        connect(this, &PeltraxDevice::deviceDisconnected, this,
                [](const QString &id) { record("device- " + id); });
    }
    // Returns the details already held, so no device I/O happens in these tests.
    Peltrax::DeviceDetail::Details *fetchDetails() override { return getDetails(); }
    // The large default keeps any reconnection wait from running out during a test;
    // deviceBackWaitsForNoReboot lowers it to 50 to see whether such a wait is started at all.
    int expectedBootDelay() const override { return bootDelay; }
    void updateDescriptor(DeviceDescriptor descriptor) override
    {
        // Logged before the base update runs, so the log shows "update <location>" ahead of the
        // device+ that the update leads to.
        record("update " + descriptor.hardwareLocationPath);
        PeltraxDevice::updateDescriptor(descriptor);
    }
    QSharedPointer<DeviceDescriptor> shared() const { return m_descriptor; }
    int bootDelay = 60000;

private:
    QSharedPointer<DeviceDescriptor> m_descriptor;
};

// Makes recording devices for the product IDs that have a device class.
class FakeFactory : public Peltrax::Devices::IDeviceFactory
{
public:
    // Registration is ignored; the classes this factory knows are fixed in create.
    void registerFactory(PeltraxPID, Peltrax::Devices::DeviceCreator) override {}
    PeltraxDevice *create(DeviceDescriptor descriptor, QObject *parent) override
    {
        // Routes the one-descriptor overload through the product ID overload, so both share the
        // same class list and the same count.
        return create(PeltraxPID(descriptor.productID), descriptor, parent);
    }
    PeltraxDevice *create(PeltraxPID productID, DeviceDescriptor descriptor, QObject *parent) override
    {
        // Any product ID outside this list gives nullptr, which the tests use as the case with no
        // device class: 0x01 in startUpPass, 0x09 in factoryWithoutClassCreatesNothing, 1 from the
        // PA prefix, and the chip bootloader's 0xDF11, which is never built.
        static const QList<int> classes{0x04, 0x10, 0x18, 0x1E, 0x20, 0x21, 0xFE};
        if (!classes.contains(int(productID)))
            return nullptr;
        // Counts only successful creations; tests compare it to prove that a device coming back
        // reuses its object instead of getting a new one.
        ++created;
        return new RecordingDevice(QSharedPointer<DeviceDescriptor>::create(descriptor), parent);
    }
    int created = 0;
};

// Vendor ID of every switcher() descriptor; passing it to chipBootloader makes that bootloader a
// candidate for binding to an away switcher, as in the chip bootloader row of
// reconnectionKeepsTheTableOrder.
constexpr quint16 maker = 0x2F8A;

// An empty hidPath makes the descriptor a removal for play(). The default productID 0x21 is 33,
// the ID that serialPrefixes shows the JU prefix maps to, so JU serials and these descriptors
// agree on their model.
DeviceDescriptor switcher(const QString &serial, const QString &location = "LOC-1",
                          const QString &hidPath = "/dev/hidraw0", quint16 productID = 0x21)
{
    DeviceDescriptor d;
    d.hardwareLocationPath = location;
    d.vendorID = maker;
    d.productID = productID;
    d.productName = "Juniper";
    d.serialNumber = serial;
    d.hidPath = hidPath;
    // Only product ID 0xFE sets the maker's bootloader flag, which
    // makerBootloaderKeepsTheObjectAndItsKey relies on.
    d.isOnPeltraxBootloaderMode = productID == 0xFE;
    return d;
}

// Gives no hidPath and sets isOnBootloaderMode, which play() and the warehouse both treat as an
// arrival. The default vendor differs from maker, so a switcher can only take this bootloader over
// once it is given the same vendor ID, as in chipBootloaderIsBoundToTheFirstDeviceOfItsVendor.
DeviceDescriptor chipBootloader(const QString &location, quint16 vendorID = 0x0483)
{
    DeviceDescriptor d;
    d.hardwareLocationPath = location;
    d.vendorID = vendorID;
    d.productID = 0xDF11;
    d.productName = "DFU in FS Mode";
    // The warehouse does not key a pending chip bootloader by this serial: bootloaderDeviceId and
    // the device made from an entered serial both report the location, such as LOC-B.
    d.serialNumber = "INSTANCE-TAIL";
    d.isOnBootloaderMode = true;
    return d;
}

// Only one Fixture may be live at a time, because each one points the global sink at its own log
// and clears it on destruction; toolDetection closes the first fixture's scope before building the
// second.
struct Fixture
{
    FakeEvents events;
    FakeFactory factory;
    QStringList log;
    // Held by pointer so the destructor can destroy it before eventLog is cleared, and so start()
    // can rebuild it.
    std::unique_ptr<DeviceWarehouse> warehouse;

    explicit Fixture(bool toolDetection = false)
    {
        // Set before start() so that anything recorded while the warehouse is built goes to this
        // fixture's log; start() then clears it.
        eventLog = &log;
        start(toolDetection);
    }
    ~Fixture()
    {
        // Devices are parented to the warehouse (startUpPass checks this), so destroying it may
        // fire recorded signals; the sink must still point at a live list until then.
        warehouse.reset();
        eventLog = nullptr;
    }
    void start(bool toolDetection = false)
    {
        // The flag chooses whether tool detection is on; only toolDetection passes true.
        warehouse = std::make_unique<DeviceWarehouse>(&events, &factory, toolDetection);
        DeviceWarehouse *w = warehouse.get();
        // Each recorder uses the warehouse as context and is connected before any test adds its
        // own receivers, so test entries like "later JU1" or "receiver done" always follow the
        // warehouse's "connected" entry.
        QObject::connect(w, &IDeviceWarehouse::deviceConnected, w,
                         [](PeltraxDevice *d) { record("connected " + d->uniqueID()); });
        QObject::connect(w, &IDeviceWarehouse::deviceDisconnected, w,
                         [](PeltraxDevice *d) { record("disconnected " + d->uniqueID()); });
        QObject::connect(w, &IDeviceWarehouse::connectedDevicesChanged, w, [] { record("devicesChanged"); });
        QObject::connect(w, &IDeviceWarehouse::toolConnected, w,
                         [](PeltraxDevice *d) { record("tool " + d->uniqueID()); });
        // Logged without the new value, so "idle" marks a change in either direction; tests that
        // need the value read isInIdleState().
        QObject::connect(w, &DeviceWarehouse::idleStateChanged, w, [] { record("idle"); });
        QObject::connect(w, &DeviceWarehouse::bootloaderDeviceIdChanged, w, [] { record("bootloaderId"); });
        QObject::connect(w, &DeviceWarehouse::serialNumberValidationFailed, w,
                         [] { record("serialRejected"); });
        // Drops anything logged while the warehouse was built, so each test starts from an empty
        // log.
        log.clear();
    }
    // Plugs each descriptor in, or out when it has no HID path (a chip bootloader, which has none
    // either, is plugged in).
    void play(const QList<DeviceDescriptor> &steps)
    {
        for (const DeviceDescriptor &d : steps) {
            // A removal is a descriptor with neither HID path nor bootloader flag, as
            // switcher(serial, location, QString()) builds.
            if (d.hidPath.isEmpty() && !d.isOnBootloaderMode)
                events.plugOut(d);
            else
                events.plugIn(d);
        }
    }
    // Returns nullptr unless exactly one device is listed, so comparing with it also checks the
    // table size.
    PeltraxDevice *only()
    {
        const auto devices = warehouse->connectedDevices();
        return devices.size() == 1 ? devices.first() : nullptr;
    }
};

} // namespace

class tst_DeviceWarehouse : public QObject
{
    Q_OBJECT

private slots:
    // Of four present descriptors, the chip bootloader becomes the pending bootloader id rather
    // than a device and keeps the warehouse out of idle. The 0x01 descriptor is dropped because
    // the factory returns nullptr, and the two switchers are listed in enumeration order; created
    // == 2 confirms nothing else was built.
    void startUpPass()
    {
        FakeEvents events;
        FakeFactory factory;
        events.present = {switcher("JU1"), chipBootloader("LOC-B"),
                          switcher("UNKNOWN", "LOC-U", "/dev/x", 0x01), switcher("JU2", "LOC-2")};
        DeviceWarehouse warehouse(&events, &factory, false);
        const auto devices = warehouse.connectedDevices();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[0]->uniqueID(), "JU1");
        QCOMPARE(devices[1]->uniqueID(), "JU2");
        QCOMPARE(devices[0]->parent(), &warehouse);
        QCOMPARE(warehouse.bootloaderDeviceId(), "LOC-B");
        QVERIFY(!warehouse.isInIdleState());
        QCOMPARE(factory.created, 2);
    }

    // connectedDevicesChanged follows once every receiver of deviceConnected has run.
    void arrivalOfANewAndOfAKnownDevice()
    {
        Fixture f;
        // A fresh fixture is idle, so the first arrival logs an idle change before
        // deviceConnected.
        QVERIFY(f.warehouse->isInIdleState());
        f.events.plugIn(switcher("JU1"));
        QCOMPARE(f.log, QStringList({"idle", "connected JU1", "devicesChanged"}));

        PeltraxDevice *device = f.only();
        f.log.clear();
        // Unplugging keeps the object in the table, marked disconnected; only deviceDisconnected
        // is emitted, with no connectedDevicesChanged.
        f.events.plugOut(switcher("JU1", "LOC-1", QString()));
        QCOMPARE(f.log, QStringList({"device- JU1", "disconnected JU1"}));
        QCOMPARE(f.only(), device);
        QVERIFY(!device->isConnected());

        // Back on another port with a new HID path: found by its serial number.
        f.log.clear();
        f.events.plugIn(switcher("JU1", "LOC-7", "/dev/hidraw5"));
        QCOMPARE(f.log, QStringList({"update LOC-7", "device+ JU1", "connected JU1", "devicesChanged"}));
        QCOMPARE(f.only(), device);
        QVERIFY(device->isConnected());
        QCOMPARE(static_cast<RecordingDevice *>(device)->shared()->hidPath, "/dev/hidraw5");
        QCOMPARE(f.warehouse->getDeviceByID("JU1"), device);
        // Still one creation: the reconnection at LOC-7 reused the first object.
        QCOMPARE(f.factory.created, 1);
    }

    // Table order is the order the program lists the devices in; a device that comes back under the
    // key it had keeps its place, one that changes key (its identity) goes to the end.
    void reconnectionKeepsTheTableOrder_data()
    {
        QTest::addColumn<QString>("firstSerial");
        QTest::addColumn<DeviceDescriptor>("back");
        QTest::addColumn<QStringList>("order");
        // Rows whose key does not change keep JU1 first; only the last row, where a serial-less
        // device keyed by LOC-1 comes back with serial JU1, moves it behind JU2.
        QTest::newRow("same key, same port") << "JU1" << switcher("JU1") << QStringList({"JU1", "JU2"});
        QTest::newRow("same key, another port")
            << "JU1" << switcher("JU1", "LOC-7", "/dev/hidraw5") << QStringList({"JU1", "JU2"});
        QTest::newRow("maker's bootloader")
            << "JU1" << switcher("JU1", "LOC-1", "/dev/hidraw0", 0xFE) << QStringList({"JU1", "JU2"});
        QTest::newRow("chip bootloader")
            << "JU1" << chipBootloader("LOC-9", maker) << QStringList({"JU1", "JU2"});
        QTest::newRow("a serial number at last")
            << "" << switcher("JU1", "LOC-1", "/dev/hidraw5") << QStringList({"JU2", "JU1"});
    }
    void reconnectionKeepsTheTableOrder()
    {
        QFETCH(QString, firstSerial);
        QFETCH(DeviceDescriptor, back);
        QFETCH(QStringList, order);
        // JU1 or the serial-less device is plugged in, JU2 follows, and the first is unplugged
        // before back arrives. created == 2 shows back always reuses the first object, in every
        // row.
        Fixture f;
        f.events.plugIn(switcher(firstSerial));
        f.events.plugIn(switcher("JU2", "LOC-2", "/dev/hidraw1"));
        f.events.plugOut(switcher(firstSerial, "LOC-1", QString()));
        f.events.plugIn(back);
        QStringList keys;
        for (PeltraxDevice *device : f.warehouse->connectedDevices())
            keys << device->uniqueID();
        QCOMPARE(keys, order);
        QCOMPARE(f.factory.created, 2);
    }

    void removalMatching_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("awayBefore");
        QTest::addColumn<bool>("found");
        // A removal is matched by its serial key when it has one, or by location path when its
        // serial is empty.
        QTest::newRow("by serial key") << "JU1"
                                       << "ELSEWHERE" << false << true;
        QTest::newRow("by location path") << ""
                                          << "LOC-1" << false << true;
        QTest::newRow("nothing matches") << "OTHER"
                                         << "ELSEWHERE" << false << false;
        // A device with no object of its own left the port that the away device left before it.
        QTest::newRow("another's at the location of an away device") << "OTHER"
                                                                     << "LOC-1" << true << false;
        QTest::newRow("a serial-less one's at the location of an away device") << ""
                                                                               << "LOC-1" << true << false;
    }

    // found means the warehouse reported JU1 disconnected by this removal; JU1 stays connected
    // only when the removal matched nothing and JU1 was not already away.
    void removalMatching()
    {
        QFETCH(QString, serial);
        QFETCH(QString, location);
        QFETCH(bool, awayBefore);
        QFETCH(bool, found);
        Fixture f;
        f.events.plugIn(switcher("JU1", "LOC-1"));
        if (awayBefore)
            f.events.plugOut(switcher("JU1", "LOC-1", QString()));
        f.log.clear();
        DeviceDescriptor removal = switcher(serial, location, QString());
        f.events.plugOut(removal);
        QCOMPARE(f.log.contains("disconnected JU1"), found);
        QCOMPARE(f.only()->isConnected(), !found && !awayBefore);
    }

    // A receiver deletes the device from inside deviceDisconnected: by the time plugOut returns,
    // the QPointer is null, the table is empty, and the only later entry is an idle change, with
    // no connectedDevicesChanged.
    void receiverMayDeleteTheRemovedDevice()
    {
        Fixture f;
        f.events.plugIn(switcher("JU1"));
        QPointer<PeltraxDevice> device = f.only();
        DeviceWarehouse *w = f.warehouse.get();
        QObject::connect(w, &IDeviceWarehouse::deviceDisconnected, w,
                         [w](PeltraxDevice *d) { w->deleteDevice(d->uniqueID()); });
        f.log.clear();
        f.events.plugOut(switcher("JU1"));
        QVERIFY(device.isNull());
        QVERIFY(f.warehouse->connectedDevices().isEmpty());
        QVERIFY(f.warehouse->isInIdleState());
        QCOMPARE(f.log, QStringList({"device- JU1", "disconnected JU1", "idle"}));
    }

    // A receiver of connectedDevicesChanged deletes the device that came in: every receiver of
    // deviceConnected, one connected after it too, has had the device by then.
    void receiverOfTheListChangeMayDeleteTheDevice_data()
    {
        QTest::addColumn<QList<DeviceDescriptor>>("before");
        QTest::addColumn<DeviceDescriptor>("arrival");
        QTest::addColumn<QString>("serialEntered");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QStringList>("log");
        // Each expected log holds "later X" between "connected X" and "devicesChanged", which
        // shows deviceConnected reaches every receiver before connectedDevicesChanged is emitted.
        QTest::newRow("a new device")
            << QList<DeviceDescriptor>() << switcher("JU1") << QString() << "JU1"
            << QStringList({"idle", "connected JU1", "later JU1", "devicesChanged", "idle"});
        QTest::newRow("a known device back")
            << QList<DeviceDescriptor>({switcher("JU1"), switcher("JU1", "LOC-1", QString())})
            << switcher("JU1", "LOC-7", "/dev/hidraw5") << QString() << "JU1"
            << QStringList(
                   {"update LOC-7", "device+ JU1", "connected JU1", "later JU1", "devicesChanged", "idle"});
        // A serial entered for a pending chip bootloader at LOC-B makes a device keyed by that
        // location, so the receiver deletes it by "LOC-B".
        QTest::newRow("a serial number entered")
            << QList<DeviceDescriptor>({chipBootloader("LOC-B")}) << chipBootloader("LOC-B") << "JU0042"
            << "LOC-B"
            << QStringList({"bootloaderId", "connected LOC-B", "later LOC-B", "devicesChanged", "idle"});
    }
    void receiverOfTheListChangeMayDeleteTheDevice()
    {
        QFETCH(QList<DeviceDescriptor>, before);
        QFETCH(DeviceDescriptor, arrival);
        QFETCH(QString, serialEntered);
        QFETCH(QString, identity);
        QFETCH(QStringList, log);
        Fixture f;
        f.play(before);
        DeviceWarehouse *w = f.warehouse.get();
        // Captures identity and w by reference; both live for the whole test, so the receiver may
        // run at any emission.
        QObject::connect(w, &IDeviceWarehouse::connectedDevicesChanged, w,
                         [&] { w->deleteDevice(identity); });
        QPointer<PeltraxDevice> arrived;
        QObject::connect(w, &IDeviceWarehouse::deviceConnected, w, [&](PeltraxDevice *d) {
            arrived = d;
            record("later " + d->uniqueID());
        });
        f.log.clear();
        // Rows with an entered serial go through applySerialNumber instead of a plug-in; the
        // device built that way must follow the same signal order.
        if (serialEntered.isEmpty())
            f.events.plugIn(arrival);
        else
            w->applySerialNumber(arrival.hardwareLocationPath, serialEntered);
        QCOMPARE(f.log, log);
        QVERIFY(arrived.isNull());
        QVERIFY(w->connectedDevices().isEmpty());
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
        QTest::addColumn<QStringList>("log");
        // The last step takes the identity over.
        const QList<DeviceDescriptor> atAnAwayDevicesPort{switcher("", "LOC-9"),
                                                          switcher("", "LOC-9", QString()),
                                                          switcher("", "LOC-9", "/dev/hidraw1", 0x04)};
        // JU1 is still connected when a 0x04 device with the same serial arrives, so the first JU1
        // is reported disconnected and dropped.
        const QList<DeviceDescriptor> withAConnectedDevicesSerial{
            switcher("JU1"), switcher("JU1", "LOC-2", "/dev/hidraw1", 0x04)};
        // JU1 (0x04) is connected at LOC-2 while a serial-less 0x21 device known by LOC-1 goes
        // away. Back at LOC-1 with serial JU1, that device is updated and takes JU1, and the 0x04
        // object is dropped; productID 0x21 shows which object survives.
        const QList<DeviceDescriptor> aSerialNumberAtLast{
            switcher("JU1", "LOC-2", "/dev/hidraw1", 0x04), switcher("", "LOC-1"),
            switcher("", "LOC-1", QString()), switcher("JU1", "LOC-1", "/dev/hidraw5")};
        QTest::newRow("a new device at an away device's port")
            << atAnAwayDevicesPort << false << "LOC-9" << 0x04
            << QStringList({"idle", "connected LOC-9", "devicesChanged"});
        QTest::newRow("a new device with a connected device's serial number")
            << withAConnectedDevicesSerial << false << "JU1" << 0x04
            << QStringList({"device- JU1", "disconnected JU1", "idle", "connected JU1", "devicesChanged"});
        QTest::newRow("a connected device's serial number, and a receiver deletes the device")
            << withAConnectedDevicesSerial << true << "JU1" << 0x04
            << QStringList(
                   {"device- JU1", "disconnected JU1", "idle", "idle", "connected JU1", "devicesChanged"});
        QTest::newRow("a device known by its port gives its serial number")
            << aSerialNumberAtLast << false << "JU1" << 0x21
            << QStringList({"update LOC-1", "device- JU1", "disconnected JU1", "device+ JU1", "connected JU1",
                            "devicesChanged"});
        QTest::newRow("a serial number at last, and a receiver deletes the device")
            << aSerialNumberAtLast << true << "JU1" << 0x21
            << QStringList({"update LOC-1", "device- JU1", "disconnected JU1", "idle", "device+ JU1",
                            "connected JU1", "devicesChanged"});
    }
    void anIdentityTakenOverDropsTheDeviceKnownByIt()
    {
        QFETCH(QList<DeviceDescriptor>, steps);
        QFETCH(bool, receiverDeletes);
        QFETCH(QString, identity);
        QFETCH(int, productID);
        QFETCH(QStringList, log);
        Fixture f;
        DeviceWarehouse *w = f.warehouse.get();
        // Plays every step except the last, which is the one that takes the identity over.
        f.play(steps.mid(0, steps.size() - 1));
        if (receiverDeletes) {
            QObject::connect(w, &IDeviceWarehouse::deviceDisconnected, w,
                             [w](PeltraxDevice *d) { w->deleteDevice(d->uniqueID()); });
        }
        // Guards whatever object holds the identity before the takeover; it must be destroyed
        // either way, whether by the receiver or by the warehouse.
        QPointer<PeltraxDevice> known = w->getDeviceByID(identity);
        QVERIFY(known);
        f.log.clear();
        f.events.plugIn(steps.last());
        QCOMPARE(f.log, log);
        QVERIFY(known.isNull());
        PeltraxDevice *device = f.only();
        QVERIFY(device);
        QCOMPARE(device->productID(), quint16(productID));
        QCOMPARE(device->uniqueID(), identity);
        QVERIFY(device->isConnected());
        QCOMPARE(w->getDeviceByID(identity), device);
    }

    // A device that is back waits for no reboot: a receiver of its detailsChanged that runs an event
    // loop past the boot delay sees no failed reconnection, so a host that deletes a device on one
    // deletes nothing under the warehouse.
    void deviceBackWaitsForNoReboot()
    {
        // The device is unplugged and then comes back at LOC-1 with a new HID path.
        Fixture f;
        f.events.plugIn(switcher("JU1"));
        QPointer<PeltraxDevice> device = f.only();
        // Shortens the boot delay so that a reconnection wait, if one were started, would end
        // within the receiver's wait below.
        static_cast<RecordingDevice *>(device.data())->bootDelay = 50;
        DeviceWarehouse *w = f.warehouse.get();
        QSignalSpy failed(device.data(), &PeltraxDevice::deviceReconnectionFailed);
        // A failure would delete the device through the warehouse, which is the case the test
        // rules out.
        QObject::connect(device, &PeltraxDevice::deviceReconnectionFailed, w,
                         [w](const QString &id) { w->deleteDevice(id); });
        // Spins the event loop for up to 1000, stopping early once a failure is seen, so any
        // failed reconnection started by the update would be caught here while the update is still
        // running.
        QObject::connect(device, &PeltraxDevice::detailsChanged, w,
                         [&] { (void)QTest::qWaitFor([&] { return !failed.isEmpty(); }, 1000); });
        f.events.plugOut(switcher("JU1"));
        f.log.clear();
        f.events.plugIn(switcher("JU1", "LOC-1", "/dev/hidraw2"));
        QVERIFY(!device.isNull());
        QVERIFY(failed.isEmpty());
        QVERIFY(device->isConnected());
        QCOMPARE(f.log, QStringList({"update LOC-1", "device+ JU1", "connected JU1", "devicesChanged"}));
    }

    // The maker's bootloader (0xFE) at the same location is the same object: it keeps key JU1,
    // takes product ID 0xFE and the bootloader flag, and logs like any reconnection.
    void makerBootloaderKeepsTheObjectAndItsKey()
    {
        Fixture f;
        f.events.plugIn(switcher("JU1", "LOC-1", "/dev/hidraw0"));
        PeltraxDevice *device = f.only();
        f.events.plugOut(switcher("JU1"));
        f.log.clear();
        f.events.plugIn(switcher("JU1", "LOC-1", "/dev/hidraw3", 0xFE));
        QCOMPARE(f.only(), device);
        QCOMPARE(f.warehouse->getDeviceByID("JU1"), device);
        QVERIFY(device->isOnPeltraxBootloaderMode());
        QCOMPARE(device->productID(), quint16(0xFE));
        QCOMPARE(f.log, QStringList({"update LOC-1", "device+ JU1", "connected JU1", "devicesChanged"}));
    }

    // JU0 has the maker's vendor; JU1 and JU2 share the chip bootloader's vendor. JU1 is both the
    // first of that vendor plugged in and the only one away when the bootloader arrives.
    void chipBootloaderIsBoundToTheFirstDeviceOfItsVendor()
    {
        Fixture f;
        DeviceDescriptor first = switcher("JU1", "LOC-1");
        first.vendorID = 0x0483;
        DeviceDescriptor second = switcher("JU2", "LOC-2");
        second.vendorID = 0x0483;
        f.events.plugIn(switcher("JU0", "LOC-0"));
        f.events.plugIn(first);
        f.events.plugIn(second);
        PeltraxDevice *bound = f.warehouse->getDeviceByID("JU1");
        f.events.plugOut(first);
        f.log.clear();

        f.events.plugIn(chipBootloader("LOC-9"));
        QCOMPARE(f.log, QStringList({"update LOC-9", "device+ JU1", "connected JU1", "devicesChanged"}));
        // It takes the bootloader's location and keeps its one identity, under which it is stored.
        QCOMPARE(bound->hardwareLocationPath(), "LOC-9");
        QCOMPARE(f.warehouse->getDeviceByID("JU1"), bound);
        QCOMPARE(f.warehouse->getDeviceByID("LOC-9"), nullptr);
        QCOMPARE(f.warehouse->connectedDevices().size(), 3);
        // Bound to JU1, the bootloader is not pending, so no bootloader id is set.
        QCOMPARE(f.warehouse->bootloaderDeviceId(), QString());

        // Back in normal mode at that port: found by its identity.
        f.events.plugIn(switcher("JU1", "LOC-9", "/dev/hidraw8"));
        QCOMPARE(f.warehouse->getDeviceByID("JU1"), bound);
        QCOMPARE(f.warehouse->connectedDevices().size(), 3);
    }

    // A port comes back with whatever is plugged into it next: a device of another model at the
    // location that is a known device's identity is a device of its own, and its removal is its own.
    void anotherModelAtAKnownLocationIsANewDevice()
    {
        // A serial-less device keyed LOC-9 goes away. A 0x04 device with serial AS1 then arrives
        // at LOC-9 and gets an object of its own (created == 2), while the LOC-9 device stays
        // stored under LOC-9. The AS1 removal at LOC-9 disconnects only AS1.
        Fixture f;
        f.events.plugIn(switcher("", "LOC-9"));
        PeltraxDevice *known = f.only();
        QCOMPARE(known->uniqueID(), "LOC-9");
        f.events.plugOut(switcher("", "LOC-9", QString()));

        f.log.clear();
        f.events.plugIn(switcher("AS1", "LOC-9", "/dev/hidraw0", 0x04));
        QCOMPARE(f.log, QStringList({"idle", "connected AS1", "devicesChanged"}));
        QCOMPARE(f.factory.created, 2);
        QCOMPARE(f.warehouse->getDeviceByID("LOC-9"), known);
        f.log.clear();
        f.events.plugOut(switcher("AS1", "LOC-9", QString(), 0x04));
        QCOMPARE(f.log, QStringList({"device- AS1", "disconnected AS1"}));
    }

    // Look-ups from another thread (a poller, an update) while the GUI thread plugs devices in and
    // out, re-keys and deletes them: the lock keeps the tables whole for them, and the ThreadSanitizer
    // build reports any access that it does not order.
    void lookUpsFromAnotherThread()
    {
        Fixture f;
        DeviceWarehouse *w = f.warehouse.get();
        // Shared with the worker: stop ends its loop and rounds counts its finished passes.
        std::atomic_bool stop = false;
        std::atomic_int rounds = 0;
        QScopedPointer<QThread> worker(QThread::create([&] {
            while (!stop) {
                // The three look-ups are chained with ||, so later ones run only when earlier ones
                // find nothing; seen exists only to hold the result.
                const bool seen = w->getDeviceByID("JU3") || w->getDeviceByName("Juniper") ||
                                  !w->connectedDevices().isEmpty();
                Q_UNUSED(seen)
                ++rounds;
            }
        }));
        worker->start();
        // Caps the whole run so a stalled worker cannot hang the test.
        const QDeadlineTimer deadline(60000);
        // Each pass adds JU1, adds and removes a serial-less device at LOC-3, brings JU3 to LOC-3,
        // which re-keys that device from LOC-3 to JU3, removes JU1, then deletes both.
        for (int i = 0; i < 20 && !deadline.hasExpired(); ++i) {
            f.events.plugIn(switcher("JU1"));
            f.events.plugIn(switcher("", "LOC-3", "/dev/hidraw3"));
            f.events.plugOut(switcher("", "LOC-3", QString()));
            f.events.plugIn(switcher("JU3", "LOC-3", "/dev/hidraw4"));
            f.events.plugOut(switcher("JU1"));
            w->deleteDevice("JU1");
            w->deleteDevice("JU3");
            // The next look-ups come after the deletions, with nothing else on this thread between.
            const int done = rounds;
            // Waits for two more worker passes so that at least one whole pass starts after the
            // deletions.
            while (rounds < done + 2 && !deadline.hasExpired())
                QThread::yieldCurrentThread();
        }
        stop = true;
        QVERIFY(worker->wait(10000));
        QVERIFY(rounds >= 20);
        // Every pass ends by deleting both devices, so nothing is left.
        QVERIFY(w->connectedDevices().isEmpty());
    }

    // A message that comes in while one is handled (from an event loop that a receiver runs) is
    // handled once that handling has ended, not inside it.
    void messageDuringHandlingWaitsItsTurn()
    {
        Fixture f;
        DeviceWarehouse *w = f.warehouse.get();
        // The receiver plugs JU2 in while JU1's deviceConnected is being emitted; the log shows
        // JU2 handled only after JU1's connectedDevicesChanged.
        QObject::connect(w, &IDeviceWarehouse::deviceConnected, w, [&](PeltraxDevice *d) {
            if (d->uniqueID() != "JU1")
                return;
            f.events.plugIn(switcher("JU2", "LOC-2", "/dev/hidraw1"));
            record("receiver done");
        });
        f.events.plugIn(switcher("JU1"));
        QCOMPARE(f.log, QStringList({"idle", "connected JU1", "receiver done", "devicesChanged", "idle",
                                     "connected JU2", "devicesChanged"}));
        QCOMPARE(f.warehouse->connectedDevices().size(), 2);
    }

    // One identity per device: whatever an arrival changes, the device is stored under its uniqueID,
    // and a look-up or a deletion by it finds the device.
    void storedUnderItsIdentity_data()
    {
        QTest::addColumn<DeviceDescriptor>("first");
        QTest::addColumn<DeviceDescriptor>("back");
        QTest::addColumn<QString>("identity");
        // Given the chip bootloader's vendor ID so the bootloader at LOC-9 binds to it.
        DeviceDescriptor plain = switcher("JU1", "LOC-1");
        plain.vendorID = 0x0483;
        QTest::newRow("through a chip bootloader") << plain << chipBootloader("LOC-9") << "JU1";
        QTest::newRow("a serial number at last")
            << switcher("", "LOC-1") << switcher("JU1", "LOC-1", "/dev/hidraw5") << "JU1";
    }
    void storedUnderItsIdentity()
    {
        QFETCH(DeviceDescriptor, first);
        QFETCH(DeviceDescriptor, back);
        QFETCH(QString, identity);
        Fixture f;
        f.events.plugIn(first);
        QPointer<PeltraxDevice> device = f.only();
        f.events.plugOut(first);
        f.events.plugIn(back);
        QCOMPARE(f.only(), device.data());
        QCOMPARE(device->uniqueID(), identity);
        QCOMPARE(f.warehouse->getDeviceByID(device->uniqueID()), device.data());
        f.log.clear();
        // Deleting by the stored identity destroys the object and logs only an idle change, since
        // the table becomes empty.
        f.warehouse->deleteDevice(device->uniqueID());
        QVERIFY(device.isNull());
        QCOMPARE(f.log, QStringList({"idle"}));
        QVERIFY(f.warehouse->connectedDevices().isEmpty());
    }

    // A receiver of the device's detailsChanged during its update deletes it by the identity the
    // update gave it: it is gone, and the warehouse touches it no more.
    void receiverOfTheUpdateMayDeleteTheDevice()
    {
        Fixture f;
        f.events.plugIn(switcher("", "LOC-1"));
        QPointer<PeltraxDevice> device = f.only();
        f.events.plugOut(switcher("", "LOC-1", QString()));
        DeviceWarehouse *w = f.warehouse.get();
        // Captures the QPointer by value and reads uniqueID when the signal fires, so the device
        // is deleted by the identity the update gave it (JU1), not by LOC-1.
        QObject::connect(device, &PeltraxDevice::detailsChanged, w,
                         [w, device] { w->deleteDevice(device->uniqueID()); });
        f.log.clear();
        f.events.plugIn(switcher("JU1", "LOC-1", "/dev/hidraw5"));
        QVERIFY(device.isNull());
        // Deleted during its update, the device never reports device+ or connected, and the
        // warehouse emits nothing more for it.
        QCOMPARE(f.log, QStringList({"update LOC-1", "idle"}));
        QVERIFY(f.warehouse->connectedDevices().isEmpty());
    }

    void pendingChipBootloader()
    {
        Fixture f;
        QSignalSpy idle(f.warehouse.get(), &DeviceWarehouse::idleStateChanged);
        // A chip bootloader with no matching away device becomes pending: its location is stored
        // as bootloaderDeviceId and the warehouse leaves idle.
        f.events.plugIn(chipBootloader("LOC-B"));
        QCOMPARE(f.log, QStringList({"bootloaderId", "idle"}));
        QCOMPARE(f.warehouse->bootloaderDeviceId(), "LOC-B");
        QVERIFY(!f.warehouse->isInIdleState());
        QVERIFY(f.warehouse->connectedDevices().isEmpty());

        // A device of another vendor does not take it over.
        f.events.plugIn(switcher("JU1"));
        // A second bootloader replaces the pending id.
        f.events.plugIn(chipBootloader("LOC-C"));
        QCOMPARE(f.warehouse->bootloaderDeviceId(), "LOC-C");

        f.log.clear();
        f.events.plugOut(chipBootloader("LOC-B"));
        QCOMPARE(f.log, QStringList({"bootloaderId", "idle"}));
        QCOMPARE(f.warehouse->bootloaderDeviceId(), QString());
        // Idle comes back only once both bootloaders are gone and JU1 is deleted.
        f.events.plugOut(chipBootloader("LOC-C"));
        f.warehouse->deleteDevice("JU1");
        QVERIFY(f.warehouse->isInIdleState());
    }

    void serialNumberEntry_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("productID");
        QTest::addColumn<QStringList>("log");

        // Accepted serials are stored upper-cased, and their two-letter prefix chooses the product
        // ID: JU gives 33, which has a device class, so a device is built and connected at LOC-B.
        QTest::newRow("known prefix, lower case")
            << "ju0042" << true << 33 << QStringList({"bootloaderId", "connected LOC-B", "devicesChanged"});
        // PA gives 1, which FakeFactory has no class for, so the pending entry is cleared but
        // nothing is built and the warehouse becomes idle again.
        QTest::newRow("known prefix, no device class")
            << "PA0001" << true << 1 << QStringList({"bootloaderId", "idle"});
        QTest::newRow("one character") << "J" << false << 0 << QStringList({"serialRejected"});
        QTest::newRow("unknown prefix") << "ZZ0001" << false << 0 << QStringList({"serialRejected"});
        QTest::newRow("line end inside") << "JU00\r\n42" << false << 0 << QStringList({"serialRejected"});
        QTest::newRow("not ASCII") << "JU00\u00e942" << false << 0 << QStringList({"serialRejected"});
        // The length limit in these two rows: "JU" plus 30 characters, 32 in all, is accepted, and
        // one more is rejected.
        QTest::newRow("too long") << "JU" + QString(31, '1') << false << 0 << QStringList({"serialRejected"});
        QTest::newRow("longest accepted")
            << "JU" + QString(30, '1') << true << 33
            << QStringList({"bootloaderId", "connected LOC-B", "devicesChanged"});
    }

    void serialNumberEntry()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(int, productID);
        QFETCH(QStringList, log);
        Fixture f;
        f.events.plugIn(chipBootloader("LOC-B"));
        f.log.clear();
        f.warehouse->applySerialNumber("LOC-B", value);
        QCOMPARE(f.log, log);
        // The rejection flag mirrors the outcome, and an accepted entry clears the pending
        // bootloader id.
        QCOMPARE(f.warehouse->serialNumberNotSupported(), !accepted);
        QCOMPARE(f.warehouse->bootloaderDeviceId(), accepted ? QString() : QString("LOC-B"));
        // Idle only when the entry was accepted and no device was built.
        QCOMPARE(f.warehouse->isInIdleState(), accepted && productID == 1);
        if (accepted && productID == 33) {
            auto *device = static_cast<RecordingDevice *>(f.only());
            QVERIFY(device);
            // The built device holds the upper-cased serial and the product ID from the prefix,
            // and stays in bootloader mode.
            QCOMPARE(device->shared()->serialNumber, value.toUpper());
            QCOMPARE(device->shared()->productID, quint16(productID));
            QVERIFY(device->shared()->isOnBootloaderMode);
        }
        if (!accepted) {
            // The entry stays pending; a write through the property clears the flag.
            f.warehouse->setSerialNumberNotSupported(false);
            f.warehouse->applySerialNumber("LOC-B", "JU0001");
            QCOMPARE(f.warehouse->connectedDevices().size(), 1);
        }
    }

    // An entry for a location that is not pending is ignored before it is checked: even the
    // invalid "ZZ" sets no rejection flag and logs nothing.
    void serialNumberWithoutPendingDeviceDoesNothing()
    {
        Fixture f;
        f.events.plugIn(chipBootloader("LOC-B"));
        f.log.clear();
        f.warehouse->applySerialNumber("LOC-OTHER", "JU0001");
        f.warehouse->applySerialNumber("LOC-OTHER", "ZZ");
        QVERIFY(f.log.isEmpty());
        QCOMPARE(f.factory.created, 0);
        QVERIFY(!f.warehouse->serialNumberNotSupported());
        QCOMPARE(f.warehouse->bootloaderDeviceId(), "LOC-B");
    }

    void deviceMadeFromASerialIsKeyedBySerialWhenItReturns()
    {
        Fixture f;
        f.events.plugIn(chipBootloader("LOC-B"));
        f.warehouse->applySerialNumber("LOC-B", "ju0042");
        PeltraxDevice *device = f.only();
        // The device built from the entered serial is keyed by the bootloader's location.
        QCOMPARE(f.warehouse->getDeviceByID("LOC-B"), device);
        f.events.plugOut(chipBootloader("LOC-B"));
        QVERIFY(!device->isConnected());

        // The firmware is flashed; it comes back as a room switcher with its HID serial number.
        f.events.plugIn(switcher("JU0042", "LOC-B", "/dev/hidraw4"));
        // Back at LOC-B with the upper-cased serial it was given, the device is the same object
        // and is re-keyed from LOC-B to JU0042.
        QCOMPARE(f.only(), device);
        QCOMPARE(device->uniqueID(), "JU0042");
        QCOMPARE(f.warehouse->getDeviceByID("JU0042"), device);
        QCOMPARE(f.warehouse->getDeviceByID("LOC-B"), nullptr);
        QPointer<PeltraxDevice> guard = device;
        f.warehouse->deleteDevice("JU0042");
        QVERIFY(guard.isNull());
    }

    void serialPrefixes()
    {
        const auto &table = DeviceWarehouse::serialPrefixProductIds;
        // Fourteen prefixes; the sorted list below has fourteen different values, so no two
        // prefixes map to the same product ID.
        QCOMPARE(table.size(), 14);
        QList<int> ids;
        for (auto it = table.begin(); it != table.end(); ++it) {
            QCOMPARE(it.key().size(), 2);
            QCOMPARE(it.key(), it.key().toUpper());
            ids.append(int(it.value()));
        }
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, QList<int>({1, 4, 9, 11, 15, 16, 19, 21, 24, 28, 30, 31, 32, 33}));
        // Lookup upper-cases the value, so "ju1" maps like "JU". A one-character value or an
        // unknown prefix gives 0.
        QCOMPARE(int(DeviceWarehouse::retrieveProductIdFromSerialNumber("ju1")), 33);
        QCOMPARE(int(DeviceWarehouse::retrieveProductIdFromSerialNumber("j")), 0);
        QCOMPARE(int(DeviceWarehouse::retrieveProductIdFromSerialNumber("qq12")), 0);
    }

    void deleteDevice()
    {
        Fixture f;
        f.events.plugIn(switcher("JU1"));
        f.events.plugIn(switcher("JU2", "LOC-2"));
        QPointer<PeltraxDevice> first = f.warehouse->getDeviceByID("JU1");
        f.log.clear();
        f.warehouse->deleteDevice("JU1");
        QVERIFY(first.isNull());
        QCOMPARE(f.log, QStringList({"idle"}));
        // Deleting an ID that is no longer stored is a no-op and emits nothing.
        f.warehouse->deleteDevice("JU1");
        QCOMPARE(f.log, QStringList({"idle"}));
        QCOMPARE(f.warehouse->connectedDevices().size(), 1);
        QVERIFY(!f.warehouse->isInIdleState());
    }

    void factoryWithoutClassCreatesNothing()
    {
        Fixture f;
        // Product 0x09 has no class in FakeFactory, so the warehouse emits nothing and stays idle.
        f.events.plugIn(switcher("X1", "LOC-X", "/dev/x", 0x09));
        QVERIFY(f.log.isEmpty());
        QVERIFY(f.warehouse->isInIdleState());
    }

    void writableProperties()
    {
        Fixture f;
        // Writing the values a new warehouse already has emits nothing; only real changes are
        // reported.
        f.warehouse->setBootloaderDeviceId(QString());
        f.warehouse->setSerialNumberNotSupported(false);
        QVERIFY(f.log.isEmpty());
        f.warehouse->setBootloaderDeviceId("X");
        f.warehouse->setSerialNumberNotSupported(true);
        QCOMPARE(f.log, QStringList({"bootloaderId", "serialRejected"}));
        QCOMPARE(f.warehouse->property("bootloaderDeviceId").toString(), "X");
        // Setting the bootloader id directly does not take the warehouse out of idle.
        QCOMPARE(f.warehouse->property("isInIdleState").toBool(), true);
    }

    void toolDetection()
    {
        // The same descriptor is an ordinary device with tool detection off and a tool with it on.
        DeviceDescriptor tool = switcher("T1", "LOC-T");
        tool.productName = "TOOL board";
        {
            Fixture off;
            off.events.plugIn(tool);
            QCOMPARE(off.warehouse->connectedDevices().size(), 1);
        }
        Fixture on(true);
        on.events.plugIn(tool);
        // As a tool it emits only toolConnected: no deviceConnected, no list change, and no idle
        // change.
        QCOMPARE(on.log, QStringList({"tool T1"}));
        QVERIFY(on.warehouse->connectedDevices().isEmpty());
        QCOMPARE(on.warehouse->connectedTools().size(), 1);
        QVERIFY(on.warehouse->isInIdleState());
        on.log.clear();
        on.events.plugOut(tool);
        // Unplugging a tool logs only the device's own disconnection; the warehouse reports
        // nothing.
        QCOMPARE(on.log, QStringList({"device- T1"}));
        on.log.clear();
        on.events.plugIn(tool);
        // Plugged in again, the same tool object is updated and reconnected, and toolConnected
        // fires again.
        QCOMPARE(on.log, QStringList({"update LOC-T", "device+ T1", "tool T1"}));
        QCOMPARE(on.warehouse->getToolByID("T1"), on.warehouse->connectedTools().first());
    }
};

// Runs the slots under a QCoreApplication, whose event loop the QTest waits and the worker
// thread's queued work rely on.
QTEST_GUILESS_MAIN(tst_DeviceWarehouse)
#include "tst_devicewarehouse.moc"
