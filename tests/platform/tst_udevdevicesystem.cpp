/*
 * Runs UdevDeviceSystem against USB devices emulated by UsbTestbed. The tests cover how it lists
 * devices and names them in instance-ID form, walks from a device to its interface and hidraw
 * node, and remembers devices after they leave. They also cover how it turns udev events into
 * native device-change messages for the application's native event filters. Recorders installed as
 * filters capture those messages. One recorder looks each device up in the system at the moment
 * its message arrives, so a test can check which device a removal is reported for when a port
 * changes hands before the events are handled. The whole class is skipped where the testbed is
 * unavailable.
 */
#include "AccessHint.h"
#include "HidNodeOwner.h"
#include "NativeDeviceMessage.h"
#include "UdevDeviceSystem.h"
#include "UsbTestbed.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>

using namespace Kelvara::Platform;
using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::UsbTestbed;

namespace {

// One captured device-change message: the change code from wParam, and the device type and name
// from lParam.
struct SeenMessage
{
    QByteArray eventType;
    quintptr change;
    quint32 deviceType;
    QString name;
};

class MessageRecorder : public QAbstractNativeEventFilter
{
public:
    // Returns true for every message of the device event type, which consumes it, but records only
    // the device-change ones. Messages of other event types are passed on.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != deviceMessageEventType)
            return false;
        // The message pointer is cast to NativeDeviceMessage once its event type matches; lParam
        // is read as pointing to a type and a name.
        const auto *msg = static_cast<const NativeDeviceMessage *>(message);
        if (msg->message == deviceChangeMessage)
            seen.append({eventType, msg->wParam, msg->lParam->deviceType, msg->lParam->name});
        return true;
    }
    QList<SeenMessage> seen;
};

// Looks each message's device up as the discovery logic does, at once: an arrival among the present
// devices, a removal among all seen. A HID node's arrival names no device to look up.
class LookingUpRecorder : public QAbstractNativeEventFilter
{
public:
    explicit LookingUpRecorder(UdevDeviceSystem &system) : m_system(system) {}

    struct Message
    {
        quintptr change;
        QString instanceId;
        QStringList locationPaths; // what the look-up gives; empty when it finds nothing
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != deviceMessageEventType)
            return false;
        const auto *msg = static_cast<const NativeDeviceMessage *>(message);
        // Returning false leaves the message for other filters, unrecorded.
        if (msg->message != deviceChangeMessage || msg->wParam == hidInterfaceArrival)
            return false;
        const bool removal = msg->wParam == deviceRemoveComplete;
        // A removed device is no longer present, so a removal searches every device ever seen,
        // while an arrival searches the present ones.
        const auto devices =
            m_system.usbDevices(removal ? DeviceSetScope::AllEverSeen : DeviceSetScope::Present);
        Message seen{msg->wParam, {}, {}};
        // The loop keeps the last entry whose interface name matches, so when several records
        // share a name, the later one in the list decides.
        for (const UsbDeviceEntry &entry : *devices) {
            if (UdevDeviceSystem::interfaceName(entry.instanceId) == msg->lParam->name) {
                seen.instanceId = entry.instanceId;
                seen.locationPaths = entry.locationPaths;
            }
        }
        messages.append(seen);
        return true;
    }

    QList<Message> messages;

private:
    UdevDeviceSystem &m_system;
};

// Builds an emulated device with the vendor and product IDs used throughout these tests; the
// serial and port are passed through as given, empty ones included.
EmulatedUsbDevice switcher(const QString &serial, const QString &port = {})
{
    EmulatedUsbDevice device;
    device.vendorId = 0x2F8A;
    device.productId = 0x21;
    device.serialNumber = serial;
    device.productName = QStringLiteral("Juniper");
    device.port = port;
    return device;
}

// A user who may open no device node.
class NoAccessDeviceSystem : public UdevDeviceSystem
{
public:
    using UdevDeviceSystem::UdevDeviceSystem;

protected:
    // Reports EACCES for every node; the tests below show that the nodes still open.
    int nodeAccessError(const QString &) const override { return EACCES; }
};

} // namespace

class tst_UdevDeviceSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every test needs the emulation wrapper, so without it the whole class is skipped rather
        // than failed.
        if (!UsbTestbed::isAvailable())
            QSKIP("needs umockdev-wrapper");
    }

    void identitiesInTheParsedForm_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("instanceId");
        // The serial is upper-cased in the ID: ab12 becomes ...\AB12.
        QTest::newRow("serial upper-cased") << "ab12"
                                            << "USB\\VID_2F8A&PID_0021\\AB12";
        // An empty serial, or one containing '#' or a backslash, is replaced by the port path 1-4.
        QTest::newRow("no serial: port path") << ""
                                              << "USB\\VID_2F8A&PID_0021\\1-4";
        QTest::newRow("separator in serial: port path") << "A#B"
                                                        << "USB\\VID_2F8A&PID_0021\\1-4";
        QTest::newRow("backslash in serial: port path") << "A\\B"
                                                        << "USB\\VID_2F8A&PID_0021\\1-4";
    }

    void identitiesInTheParsedForm()
    {
        QFETCH(QString, serial);
        QFETCH(QString, instanceId);
        UsbTestbed testbed;
        const auto added = testbed.add(switcher(serial, QStringLiteral("1-4")));
        UdevDeviceSystem system;
        const auto devices = system.usbDevices(DeviceSetScope::Present);
        QVERIFY(devices);
        QCOMPARE(devices->size(), 1);
        QString id;
        // 200 characters are enough for the ID, but a size exactly equal to the ID's length is
        // refused, so the size given must be larger than the ID.
        QVERIFY(system.instanceId(devices->first(), 200, &id));
        QCOMPARE(id, instanceId);
        QVERIFY(!system.instanceId(devices->first(), int(instanceId.size()), &id));
        QCOMPARE(system.property(devices->first(), DeviceProperty::LocationPaths),
                 QStringList{added.locationPath});
        QCOMPARE(system.property(devices->first(), DeviceProperty::FriendlyName), QStringList{"Juniper"});
        QCOMPARE(UdevDeviceSystem::interfaceName(id),
                 "\\\\?\\" + QString(id).replace('\\', '#') + "#{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
    }

    void treeAndHidInterface()
    {
        UsbTestbed testbed;
        auto emulated = switcher(QStringLiteral("sn-1"));
        emulated.usagePage = 0xFFA0;
        const auto added = testbed.add(emulated);
        UdevDeviceSystem system;

        // locateNode turns an instance ID into the device's sysfs path; the ID uses SN-1, the
        // upper-cased form of the serial sn-1.
        DevNode usb;
        QCOMPARE(system.locateNode(QStringLiteral("USB\\VID_2F8A&PID_0021\\SN-1"), &usb),
                 TreeResult::Success);
        QCOMPARE(usb, added.syspath);
        DevNode interface;
        // The USB device's first child is its interface ending in :1.0, and that interface has no
        // sibling.
        QCOMPARE(system.firstChild(usb, &interface), TreeResult::Success);
        QVERIFY(interface.endsWith(":1.0"));
        DevNode none;
        QCOMPARE(system.nextSibling(interface, &none), TreeResult::NoSuchDevNode);
        QString id;
        QCOMPARE(system.deviceId(interface, 200, &id), TreeResult::Success);
        int chars = 0;
        // The interface's ID lists its one hidraw node, and the reported size is that path's
        // length plus two characters.
        QCOMPARE(system.hidInterfaceListSize(id, &chars), TreeResult::Success);
        QStringList paths;
        QCOMPARE(system.hidInterfaceList(id, &paths), TreeResult::Success);
        QCOMPARE(paths, QStringList{added.hidPath});
        QCOMPARE(chars, int(added.hidPath.size()) + 2);

        int error = -1;
        auto hid = system.openHidInterface(added.hidPath, &error);
        QVERIFY(hid);
        QCOMPARE(error, 0);
        // The usage page and the strings come from the emulated device; a buffer of 8 gives only
        // the product string's first three characters.
        QCOMPARE(hid->usagePage(), std::optional<quint16>(0xFFA0));
        QCOMPARE(hid->productString(254), std::optional<QString>("Juniper"));
        QCOMPARE(hid->serialNumberString(512), std::optional<QString>("sn-1"));
        QCOMPARE(hid->productString(8), std::optional<QString>("Jun"));

        // Opening a node that does not exist fails and sets a nonzero error, and an ID that was
        // never plugged locates no node.
        QVERIFY(!system.openHidInterface(QStringLiteral("/dev/hidraw99"), &error));
        QVERIFY(error != 0);
        QCOMPARE(system.locateNode(QStringLiteral("USB\\VID_2F8A&PID_0021\\OTHER"), &usb),
                 TreeResult::NoSuchDevNode);
    }

    // Whose a node is, as sysfs says now: a freed node that another device took is that device's.
    void hidNodeOwnerIsTheDeviceOnTheNodeNow()
    {
        UsbTestbed testbed;
        EmulatedUsbDevice first = switcher(QStringLiteral("JU0001"), QStringLiteral("1-1"));
        first.hidrawNumber = 0;
        const auto plugged = testbed.add(first);
        // HidNodeOwner::of reads the serial and location path of the USB device that currently
        // holds the node.
        auto owner = HidNodeOwner::of(plugged.hidPath);
        QVERIFY(owner);
        QCOMPARE(owner->serialNumber, "JU0001");
        QCOMPARE(owner->locationPath, plugged.locationPath);

        testbed.unplug(plugged);
        // Once the device is unplugged, the node has no owner.
        QVERIFY(!HidNodeOwner::of(plugged.hidPath));
        EmulatedUsbDevice next = switcher(QString(), QStringLiteral("1-2"));
        next.hidrawNumber = 0;
        const auto newcomer = testbed.add(next);
        // Both devices asked for hidraw number 0, so the newcomer gets the same node path, and
        // that path must now report the newcomer with its empty serial.
        QCOMPARE(newcomer.hidPath, plugged.hidPath);
        owner = HidNodeOwner::of(newcomer.hidPath);
        QVERIFY(owner);
        QCOMPARE(owner->serialNumber, QString());
        QCOMPARE(owner->locationPath, newcomer.locationPath);
        QVERIFY(!HidNodeOwner::of(QStringLiteral("/dev/hidraw-elsewhere")));
    }

    void removedDevicesAreRemembered()
    {
        UsbTestbed testbed;
        const auto first = testbed.add(switcher(QStringLiteral("A1")));
        testbed.add(switcher(QStringLiteral("B2")));
        UdevDeviceSystem system;
        // The first listing sees both devices, and A1 remains on record after it leaves.
        QCOMPARE(system.usbDevices(DeviceSetScope::Present)->size(), 2);
        testbed.unplug(first);

        const auto present = system.usbDevices(DeviceSetScope::Present);
        QCOMPARE(present->size(), 1);
        QCOMPARE(present->first().instanceId, "USB\\VID_2F8A&PID_0021\\B2");
        // AllEverSeen still holds A1 with its location path, first in the list.
        const auto all = system.usbDevices(DeviceSetScope::AllEverSeen);
        QCOMPARE(all->size(), 2);
        QCOMPARE(all->first().instanceId, "USB\\VID_2F8A&PID_0021\\A1");
        QCOMPARE(all->first().locationPaths, QStringList{first.locationPath});
    }

    // A device that moved to another port has a record of each; the newest stands for it, and while
    // the removal of one port is handled, that port's record is the newest.
    void newestRecordOfAnInstanceIdWins()
    {
        UsbTestbed testbed;
        UdevDeviceSystem system;
        QVERIFY(system.registerDeviceNotifications());
        const auto first = testbed.plug(switcher(QStringLiteral("M1"), QStringLiteral("1-4")));
        QVERIFY(system.usbDevices(DeviceSetScope::Present));
        testbed.unplug(first);
        // M1 comes back on port 1-5, so two records share one instance ID.
        const auto second = testbed.plug(switcher(QStringLiteral("M1"), QStringLiteral("1-5")));
        QVERIFY(system.usbDevices(DeviceSetScope::Present));
        QVERIFY(first.locationPath != second.locationPath);

        const auto locationOfM1 = [&] {
            QStringList found;
            // Held in a local: a range-for over the dereferenced temporary would read freed memory.
            const auto devices = system.usbDevices(DeviceSetScope::AllEverSeen);
            if (!devices)
                return found;
            for (const UsbDeviceEntry &entry : *devices) {
                if (entry.instanceId == QLatin1String("USB\\VID_2F8A&PID_0021\\M1"))
                    found += entry.locationPaths;
            }
            return found;
        };
        // Only the newer port's location is reported for M1.
        QCOMPARE(locationOfM1(), QStringList{second.locationPath});

        testbed.unplug(second);
        // Once the removal is handled, the newer port's record is still the one reported for M1.
        QTRY_COMPARE(locationOfM1(), QStringList{second.locationPath});
    }

    // A device leaves a port and another arrives there (or the same one in another mode) before the
    // removal is handled, with both events queued or the newcomer already enumerated: the removal
    // is the leaver's, found where it was, and the leaver's ID no longer locates the port.
    void portTakenBeforeTheRemovalIsHandled_data()
    {
        QTest::addColumn<int>("leaverProduct");
        QTest::addColumn<QString>("leaverSerial");
        QTest::addColumn<int>("newcomerProduct");
        QTest::addColumn<QString>("newcomerSerial");
        QTest::addColumn<bool>("enumeratedFirst");
        // Each pair of devices is run twice: once with both events queued, and once with the
        // newcomer listed before the removal is handled. In the bootloader pair neither device has
        // a serial, so both IDs come from the port and only the product IDs differ.
        for (const bool enumerated : {false, true}) {
            const char *order = enumerated ? "newcomer enumerated first" : "both queued";
            QTest::addRow("another switcher, %s", order)
                << 0x21 << QStringLiteral("P1") << 0x21 << QStringLiteral("P2") << enumerated;
            QTest::addRow("out of the maker's bootloader, %s", order)
                << 0xFE << QString() << 0x21 << QString() << enumerated;
        }
    }

    void portTakenBeforeTheRemovalIsHandled()
    {
        QFETCH(int, leaverProduct);
        QFETCH(QString, leaverSerial);
        QFETCH(int, newcomerProduct);
        QFETCH(QString, newcomerSerial);
        QFETCH(bool, enumeratedFirst);
        UsbTestbed testbed;
        UdevDeviceSystem system;
        QVERIFY(system.registerDeviceNotifications());
        LookingUpRecorder recorder(system);
        QCoreApplication::instance()->installNativeEventFilter(&recorder);

        auto leaverDevice = switcher(leaverSerial, QStringLiteral("1-3"));
        leaverDevice.productId = quint16(leaverProduct);
        const auto leaver = testbed.plug(leaverDevice);
        // The arrival's look-up gives the leaver's instance ID.
        QTRY_COMPARE(recorder.messages.size(), 1);
        const QString leaverId = recorder.messages.first().instanceId;
        QVERIFY(!leaverId.isEmpty());

        testbed.unplug(leaver);
        auto newcomerDevice = switcher(newcomerSerial, QStringLiteral("1-3"));
        newcomerDevice.productId = quint16(newcomerProduct);
        const auto newcomer = testbed.plug(newcomerDevice);
        // The newcomer is on the same port, so it takes the leaver's sysfs path.
        QCOMPARE(newcomer.syspath, leaver.syspath);
        if (enumeratedFirst)
            QCOMPARE(system.usbDevices(DeviceSetScope::Present)->size(), 1);

        // Three messages: the leaver's arrival, its removal, and the newcomer's arrival.
        QTRY_COMPARE(recorder.messages.size(), 3);
        QCOMPARE(recorder.messages.at(1).change, deviceRemoveComplete);
        // The removal must resolve to the leaver at its old location, even though the port's sysfs
        // path now belongs to the newcomer.
        QCOMPARE(recorder.messages.at(1).instanceId, leaverId);
        QCOMPARE(recorder.messages.at(1).locationPaths, QStringList{leaver.locationPath});
        QCOMPARE(recorder.messages.at(2).change, deviceArrival);
        const QString newcomerId = recorder.messages.at(2).instanceId;
        QVERIFY(!newcomerId.isEmpty());
        QVERIFY(newcomerId != leaverId);

        DevNode node;
        // The leaver's ID no longer locates a node, while the newcomer's locates the shared sysfs
        // path.
        QCOMPARE(system.locateNode(leaverId, &node), TreeResult::NoSuchDevNode);
        QCOMPARE(system.locateNode(newcomerId, &node), TreeResult::Success);
        QCOMPARE(node, newcomer.syspath);

        // The port's next removal is the newcomer's.
        testbed.unplug(newcomer);
        // A later removal on the same port resolves to the newcomer, with the newcomer's own
        // location.
        QTRY_COMPARE(recorder.messages.size(), 4);
        QCOMPARE(recorder.messages.at(3).change, deviceRemoveComplete);
        QCOMPARE(recorder.messages.at(3).instanceId, newcomerId);
        QCOMPARE(recorder.messages.at(3).locationPaths, QStringList{newcomer.locationPath});
        QCoreApplication::instance()->removeNativeEventFilter(&recorder);
    }

    // On one port, with no turn of the event loop: A leaves, B comes and goes, C comes. B's arrival
    // is handled while C stands there: neither it nor B's removal is reported as any device's, and C
    // arrives once. Without serial numbers all three have one instance ID.
    void arrivalHandledAfterItsDeviceLeft_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::newRow("with serial numbers") << QStringList{"C1", "C2", "C3"};
        QTest::newRow("without serial numbers") << QStringList{"", "", ""};
    }
    void arrivalHandledAfterItsDeviceLeft()
    {
        QFETCH(QStringList, serials);
        UsbTestbed testbed;
        UdevDeviceSystem system;
        QVERIFY(system.registerDeviceNotifications());
        LookingUpRecorder recorder(system);
        QCoreApplication::instance()->installNativeEventFilter(&recorder);
        const QString port = QStringLiteral("1-6");
        // A's arrival is handled before anything else happens, so its ID is known.
        const auto a = testbed.plug(switcher(serials.at(0), port));
        QTRY_COMPARE(recorder.messages.size(), 1);
        const QString idOfA = recorder.messages.first().instanceId;

        testbed.unplug(a);
        // B is plugged and unplugged at once, then C is plugged, all before the event loop turns.
        testbed.unplug(testbed.plug(switcher(serials.at(1), port)));
        const auto c = testbed.plug(switcher(serials.at(2), port));
        // The monitor's queued events are all taken in one go.
        QTRY_VERIFY(recorder.messages.size() >= 3);
        const auto idOf = [&](int i) {
            // Without a serial the ID ends in the port, giving USB\VID_2F8A&PID_0021\1-6 for all
            // three devices.
            const QString tail = serials.at(i).isEmpty() ? port : serials.at(i);
            return QStringLiteral("USB\\VID_2F8A&PID_0021\\") + tail;
        };
        QCOMPARE(idOfA, idOf(0));
        QStringList seen;
        for (const auto &message : recorder.messages)
            seen << QStringLiteral("%1 %2").arg(message.change == deviceArrival ? "add" : "remove",
                                                message.instanceId);
        // The recorded list must equal exactly these three entries, so any extra message for B,
        // named or not, fails the test.
        QCOMPARE(seen, (QStringList{"add " + idOf(0), "remove " + idOf(0), "add " + idOf(2)}));
        // C's arrival is looked up at C's own location.
        QCOMPARE(recorder.messages.last().locationPaths, QStringList{c.locationPath});
        QCoreApplication::instance()->removeNativeEventFilter(&recorder);
    }

    // A port that changed hands before the monitor listened, as when registering had to be tried
    // again after the first enumeration: its next removal is the device's that is there now.
    void portTakenBeforeListening()
    {
        UsbTestbed testbed;
        UdevDeviceSystem system;
        const auto first = testbed.add(switcher(QStringLiteral("Q1"), QStringLiteral("1-3")));
        // The first listing records Q1 on port 1-3; Q1 then leaves and Q2 takes the port, all
        // before registering.
        QCOMPARE(system.usbDevices(DeviceSetScope::Present)->size(), 1);
        testbed.unplug(first);
        const auto second = testbed.add(switcher(QStringLiteral("Q2"), QStringLiteral("1-3")));
        QVERIFY(system.registerDeviceNotifications());
        LookingUpRecorder recorder(system);
        QCoreApplication::instance()->installNativeEventFilter(&recorder);

        testbed.unplug(second);
        QTRY_COMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages.first().change, deviceRemoveComplete);
        // The removal resolves to Q2, the device now on the port, not to Q1, which was listed
        // there earlier.
        QCOMPARE(recorder.messages.first().instanceId, "USB\\VID_2F8A&PID_0021\\Q2");
        QCOMPARE(recorder.messages.first().locationPaths, QStringList{second.locationPath});
        QCoreApplication::instance()->removeNativeEventFilter(&recorder);
    }

    // The hint names the fix for the maker's devices only (the rule covers no others), once per device
    // however often the search opens its node.
    void accessHintOncePerMakerDevice()
    {
        UsbTestbed testbed;
        const auto maker = testbed.add(switcher(QStringLiteral("H1")));
        EmulatedUsbDevice keyboard;
        keyboard.vendorId = 0x046D;
        keyboard.productId = 0xC52B;
        keyboard.serialNumber = QStringLiteral("K1");
        keyboard.usagePage = 0x0001;
        const auto other = testbed.add(keyboard);
        // The system is built with the emulated device's vendor ID; the keyboard has another
        // vendor ID.
        NoAccessDeviceSystem system(quint16(0x2F8A));
        QVERIFY(system.usbDevices(DeviceSetScope::Present));

        // Exactly one hint is expected, the one for the maker's node, and any further "No
        // permission" warning fails the test.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(AccessHint::message(maker.hidPath)));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("No permission")));
        // Three searches open each node three times, and the hint must still appear only once.
        for (int search = 0; search < 3; ++search) {
            for (const auto &device : {maker, other}) {
                QStringList nodes;
                QCOMPARE(system.hidInterfaceList(device.syspath, &nodes), TreeResult::Success);
                QCOMPARE(nodes, QStringList{device.hidPath});
                int error = -1;
                // The overridden access error does not stop the open, and the error is reported as
                // 0.
                QVERIFY(system.openHidInterface(nodes.first(), &error));
                QCOMPARE(error, 0);
            }
        }
    }

    void notificationsReachTheNativeEventFilters()
    {
        UsbTestbed testbed;
        UdevDeviceSystem system;
        QVERIFY(system.registerDeviceNotifications());
        // A second registration must succeed as well.
        QVERIFY(system.registerDeviceNotifications());
        // With HID node notifications on, each hidraw node's add is also reported as a message.
        system.setHidNodeNotifications(true);
        MessageRecorder recorder;
        QCoreApplication::instance()->installNativeEventFilter(&recorder);

        const auto device = testbed.plug(switcher(QStringLiteral("cd34")));
        // Plugging gives two messages: the USB device's arrival and its hidraw node's add.
        QTRY_COMPARE(recorder.seen.size(), 2);
        const QString name =
            QStringLiteral("\\\\?\\USB#VID_2F8A&PID_0021#CD34#{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
        QCOMPARE(recorder.seen.at(0).change, deviceArrival);
        QCOMPARE(recorder.seen.at(0).deviceType, deviceTypeInterface);
        QCOMPARE(recorder.seen.at(0).name, name);
        // Its hidraw node's add follows, naming the USB device it lies under.
        QCOMPARE(recorder.seen.at(1).change, hidInterfaceArrival);
        QCOMPARE(recorder.seen.at(1).deviceType, deviceTypeInterface);
        QCOMPARE(recorder.seen.at(1).name, name);

        testbed.unplug(device);
        QTRY_COMPARE(recorder.seen.size(), 3);
        // The removal carries the same name as the arrival.
        QCOMPARE(recorder.seen.at(2).change, deviceRemoveComplete);
        QCOMPARE(recorder.seen.at(2).name, name);

        // A node made later under a USB device that is there already comes on its own.
        auto bare = switcher(QStringLiteral("ef56"));
        // This device is plugged without a HID interface, and one is added to it afterwards.
        bare.hasHidInterface = false;
        auto later = testbed.plug(bare);
        QTRY_COMPARE(recorder.seen.size(), 4);
        QCOMPARE(recorder.seen.at(3).change, deviceArrival);
        bare.hasHidInterface = true;
        testbed.addHidInterface(later, bare);
        QTRY_COMPARE(recorder.seen.size(), 5);
        QCOMPARE(recorder.seen.at(4).change, hidInterfaceArrival);
        QCOMPARE(recorder.seen.at(4).name, recorder.seen.at(3).name);

        // Turned off, the next node's add does not come; the next USB device's does.
        system.setHidNodeNotifications(false);
        testbed.unplug(later);
        testbed.plug(switcher(QStringLiteral("ab78")));
        // Seven messages: the new ones are the removal of the later device and the next device's
        // arrival, with no message for its node.
        QTRY_COMPARE(recorder.seen.size(), 7);
        QCOMPARE(recorder.seen.at(5).change, deviceRemoveComplete);
        QCOMPARE(recorder.seen.at(6).change, deviceArrival);
        // Waits 100 ms for any late node message and then checks that none came.
        QTest::qWait(100);
        QCOMPARE(recorder.seen.size(), 7);
        QCoreApplication::instance()->removeNativeEventFilter(&recorder);
    }
};

QTEST_GUILESS_MAIN(tst_UdevDeviceSystem)
#include "tst_udevdevicesystem.moc"
