/*
 * Tests the code that turns operating-system device-change messages into connection events, run
 * against an in-memory device system and a recording clock instead of real hardware. The fixture
 * builds an OperatingSystemConnectionEvents over both fakes and hands it native messages through
 * its event filter. A signal spy captures each DeviceConnectionEventMessage, and the fake system's
 * call log shows which tree nodes were listed and which interfaces were opened. The cases cover
 * vendor classification, removals, the filter's return value, the HID tree walk and interface
 * choice, the retry sleep schedule, the start-up list, registration retries, delivery through the
 * application's filters and the udev rule text.
 */
#include "DeviceWarehouse.h"
#include "HidSearchScenarios.h"
#include "MemoryDeviceSystem.h"
#include "OperatingSystemConnectionEvents.h"
#include "RecordingClock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Kelvara::Platform;
using namespace Kelvara::Testing;
using Peltrax::Devices::DeviceDescriptor;
using Peltrax::Infrastructure::DeviceConnectionEventMessage;
using Peltrax::Infrastructure::OperatingSystemConnectionEvents;

namespace {

// Shorthand for the maker's vendor ID, which the device tree and the expected descriptors both
// use.
constexpr quint16 maker = OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID;

// Builds an instance ID in the form the filter parses: both IDs as 4-digit hex, then the whole
// string upper-cased, serial included. For example, (0x1D6B, 2, "x") gives
// "USB\VID_1D6B&PID_0002\X". To get a lower-case ID, a test must write the string by hand.
QString instanceIdOf(quint16 vendor, quint16 product, const QString &serial)
{
    return QStringLiteral("USB\\VID_%1&PID_%2\\%3")
        .arg(vendor, 4, 16, QLatin1Char('0'))
        .arg(product, 4, 16, QLatin1Char('0'))
        .arg(serial)
        .toUpper();
}

QString interfaceNameOf(const QString &instanceId)
{
    QString name = instanceId;
    name.replace('\\', '#');
    return "\\\\?\\" + name.toLower() + "#" + usbDeviceInterfaceClass.toLower();
}

// The trailing 0 is the interface's open result; a non-zero value such as 13 makes the open fail
// and be logged, as interfaceSelection shows.
MemoryDeviceSystem::Interface hid(const QString &path, quint16 usagePage, const QString &product = "Juniper",
                                  const QString &serial = "JU0001")
{
    return {path, usagePage, product, serial, 0};
}

// A room switcher with the usual tree: usb device, interface, HID device with one interface.
QString addSwitcher(MemoryDeviceSystem &system, quint16 vendor = maker, quint16 product = 0x21,
                    const QString &serial = "JU0001", quint16 usagePage = 0xFFFF)
{
    // The ID is returned so callers can build the matching interface name for send().
    const QString id = instanceIdOf(vendor, product, serial);
    // Every switcher shares this location and gets a friendly name built from its serial; the
    // expected descriptors compare against both.
    system.addUsbDevice(id, "PCIROOT(0)#USB(1)", "Friendly " + serial);
    system.addNode(id, id + "/if0");
    system.addNode(id + "/if0", id + "/hid");
    // The HID interface sits two levels below the USB device, so finding it takes a tree walk
    // rather than reading the device node itself.
    system.addInterface(id + "/hid", hid("/dev/hidraw-" + serial, usagePage, "Juniper", serial));
    return id;
}

// The events object and the spy live in unique_ptrs so a test can destroy the events object on
// demand. Because they are declared after system and clock, they are destroyed before the fakes
// they point at.
struct Fixture
{
    MemoryDeviceSystem system;
    RecordingClock clock;
    std::unique_ptr<OperatingSystemConnectionEvents> events;
    std::unique_ptr<QSignalSpy> spy;

    Fixture() { start(); }
    void start()
    {
        // The events object receives the fake system and clock, so every listing, open and sleep
        // it performs is recorded there.
        events = std::make_unique<OperatingSystemConnectionEvents>(&system, &clock);
        spy = std::make_unique<QSignalSpy>(events.get(),
                                           &OperatingSystemConnectionEvents::deviceConnectionChanged);
    }
    // The defaults describe an interface-arrival device-change message. A test passes other values
    // to check which messages the filter declines.
    bool send(quintptr change, const QString &name, quint32 deviceType = deviceTypeInterface,
              const QByteArray &eventType = deviceMessageEventType, quint32 messageId = deviceChangeMessage)
    {
        // The broadcast and message live on the stack only for the duration of the filter call;
        // the message holds a pointer to the broadcast.
        const DeviceBroadcast broadcast{deviceType, name};
        NativeDeviceMessage message{messageId, change, &broadcast};
        qintptr result = 0;
        // Returns the filter's own result, which says whether the message was taken, whatever was
        // emitted. The result out-parameter is not checked.
        return events->nativeEventFilter(eventType, &message, &result);
    }
    DeviceConnectionEventMessage message(int i = 0) const
    {
        // The first argument of the i-th deviceConnectionChanged emission.
        return spy->at(i).at(0).value<DeviceConnectionEventMessage>();
    }
};

} // namespace

class tst_OperatingSystemConnectionEvents : public QObject
{
    Q_OBJECT

private slots:
    void vendorTable_data()
    {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("product");
        QTest::addColumn<bool>("emitted");
        QTest::addColumn<bool>("otherBootloader");
        QTest::addColumn<bool>("makerBootloader");

        // Every row is emitted except the unsupported vendor. For 0x0483, only product 0xDF11
        // counts as another vendor's bootloader, while the next three vendors count as one for any
        // product.
        QTest::newRow("maker, room switcher") << int(maker) << 0x21 << true << false << false;
        QTest::newRow("maker, own bootloader 0xFE") << int(maker) << 0xFE << true << false << true;
        QTest::newRow("maker, other product") << int(maker) << 0x04 << true << false << false;
        QTest::newRow("0x0483 DFU 0xDF11") << 0x0483 << 0xDF11 << true << true << false;
        QTest::newRow("0x0483 other product is plain") << 0x0483 << 0x5740 << true << false << false;
        QTest::newRow("0x04B4 any product") << 0x04B4 << 0x00F3 << true << true << false;
        QTest::newRow("0x095D any product") << 0x095D << 0x0001 << true << true << false;
        QTest::newRow("0x0A5C any product") << 0x0A5C << 0x2764 << true << true << false;
        QTest::newRow("unsupported vendor") << 0x1D6B << 0x0002 << false << false << false;
    }

    void vendorTable()
    {
        QFETCH(int, vendor);
        QFETCH(int, product);
        QFETCH(bool, emitted);
        QFETCH(bool, otherBootloader);
        QFETCH(bool, makerBootloader);
        Fixture f;
        const QString id = addSwitcher(f.system, quint16(vendor), quint16(product), "SN42");

        // The filter takes the message even when the vendor is unsupported; in that case nothing
        // is emitted.
        QVERIFY(f.send(deviceArrival, interfaceNameOf(id)));
        QCOMPARE(f.spy->size(), emitted ? 1 : 0);
        // The free function's verdict must agree with whether the filter emitted.
        QCOMPARE(Peltrax::Infrastructure::isDeviceNotSupported(quint16(vendor), quint16(product)), !emitted);
        if (!emitted)
            return;
        const DeviceConnectionEventMessage m = f.message();
        const DeviceDescriptor &d = m.descriptor;
        // Arrivals carry state 0; removals carry 1, as removalCarriesNoHidData checks.
        QCOMPARE(m.connectionState, 0);
        QCOMPARE(d.vendorID, quint16(vendor));
        QCOMPARE(d.productID, quint16(product));
        QCOMPARE(d.isOnBootloaderMode, otherBootloader);
        QCOMPARE(d.isOnPeltraxBootloaderMode, makerBootloader);
        QCOMPARE(d.hardwareLocationPath, "PCIROOT(0)#USB(1)");
        if (otherBootloader) {
            // No HID search: the friendly name and the instance serial describe the device.
            QCOMPARE(d.productName, "Friendly SN42");
            QCOMPARE(d.serialNumber, "SN42");
            QCOMPARE(d.hidPath, QString());
            // An empty call log shows that no node was listed and no interface was opened for
            // these bootloaders.
            QVERIFY(f.system.calls.isEmpty());
        } else {
            QCOMPARE(d.productName, "Juniper");
            QCOMPARE(d.serialNumber, "SN42");
            QCOMPARE(d.hidPath, "/dev/hidraw-SN42");
        }
        // The HID interface was found on the first try, so no retry sleep was scheduled.
        QVERIFY(f.clock.sleeps.isEmpty());
    }

    void removalCarriesNoHidData()
    {
        Fixture f;
        const QString id = addSwitcher(f.system, maker, 0x21, "AB12");
        // The device is already gone from the system, as it would be after an unplug; the
        // descriptor is rebuilt from the instance ID and the stored device data alone.
        f.system.setPresent(id, false);
        QVERIFY(f.send(deviceRemoveComplete, interfaceNameOf(id)));
        QCOMPARE(f.spy->size(), 1);
        const DeviceConnectionEventMessage m = f.message();
        QCOMPARE(m.connectionState, 1);
        QCOMPARE(m.descriptor.hardwareLocationPath, "PCIROOT(0)#USB(1)");
        QCOMPARE(m.descriptor.vendorID, maker);
        QCOMPARE(m.descriptor.productID, quint16(0x21));
        QCOMPARE(m.descriptor.productName, "Friendly AB12");
        QCOMPARE(m.descriptor.serialNumber, "AB12");
        QCOMPARE(m.descriptor.hidPath, QString());
        QVERIFY(!m.descriptor.isOnBootloaderMode);
        QVERIFY(f.system.calls.isEmpty());
        QVERIFY(f.clock.sleeps.isEmpty());
    }

    void filterResults_data()
    {
        QTest::addColumn<QByteArray>("eventType");
        QTest::addColumn<int>("messageId");
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("result");

        const QString good = interfaceNameOf(instanceIdOf(maker, 0x21, "JU0001"));
        const int dc = int(deviceChangeMessage);
        const int arr = int(deviceArrival);
        const int dt = int(deviceTypeInterface);
        // The first four rows return false, so the message is passed on to other filters. The last
        // three are taken (true) but produce nothing: one has no vendor pattern, one has an
        // unsupported vendor, and one names an instance the system does not hold.
        QTest::newRow("other event type")
            << QByteArray("xcb_generic_event_t") << dc << arr << dt << good << false;
        QTest::newRow("other message") << deviceMessageEventType << 0x0001 << arr << dt << good << false;
        QTest::newRow("other change") << deviceMessageEventType << dc << 0x0007 << dt << good << false;
        QTest::newRow("volume broadcast") << deviceMessageEventType << dc << arr << 2 << good << false;
        QTest::newRow("no vendor pattern")
            << deviceMessageEventType << dc << arr << dt << "\\\\?\\HID#XYZ" << true;
        QTest::newRow("unsupported vendor") << deviceMessageEventType << dc << arr << dt
                                            << interfaceNameOf(instanceIdOf(0x1D6B, 2, "X")) << true;
        QTest::newRow("no instance in the name")
            << deviceMessageEventType << dc << arr << dt
            << interfaceNameOf(instanceIdOf(maker, 0x21, "OTHER")) << true;
    }

    void filterResults()
    {
        QFETCH(QByteArray, eventType);
        QFETCH(int, messageId);
        QFETCH(int, change);
        QFETCH(int, deviceType);
        QFETCH(QString, name);
        QFETCH(bool, result);
        Fixture f;
        addSwitcher(f.system);
        QCOMPARE(f.send(quintptr(change), name, quint32(deviceType), eventType, quint32(messageId)), result);
        // No row in this table ever emits a connection event.
        QCOMPARE(f.spy->size(), 0);
    }

    void droppedMessages()
    {
        Fixture f;
        // The instance ID has lower-case letters, which never match the upper-cased name.
        const QString lower = "USB\\VID_2F8A&PID_0021\\ab12";
        // Each of the three cases below is taken by the filter but emits nothing: an ID that
        // cannot match, an instance ID that cannot be read, and a failed enumeration.
        f.system.addUsbDevice(lower, "LOC", "Name");
        QVERIFY(f.send(deviceArrival, interfaceNameOf(lower)));
        QCOMPARE(f.spy->size(), 0);

        const QString id = addSwitcher(f.system);
        f.system.setInstanceIdReadable(id, false);
        QVERIFY(f.send(deviceArrival, interfaceNameOf(id)));
        QCOMPARE(f.spy->size(), 0);

        f.system.setInstanceIdReadable(id, true);
        f.system.failEnumeration = true;
        QVERIFY(f.send(deviceArrival, interfaceNameOf(id)));
        QCOMPARE(f.spy->size(), 0);
    }

    // "...\AB" is a prefix of "...\ABC": the name of either device stands for that device only,
    // whatever the order of the set.
    void wholeInstanceIdMatches_data()
    {
        QTest::addColumn<bool>("shorterFirst");
        QTest::addColumn<QString>("named");
        QTest::newRow("longer named, shorter first") << true << "ABC";
        QTest::newRow("longer named, longer first") << false << "ABC";
        QTest::newRow("shorter named, shorter first") << true << "AB";
        QTest::newRow("shorter named, longer first") << false << "AB";
    }
    // A removal is sent so that no HID search is needed for "AB", which has no tree. Whichever
    // order the devices were added in, exactly one event carries the named serial.
    void wholeInstanceIdMatches()
    {
        QFETCH(bool, shorterFirst);
        QFETCH(QString, named);
        Fixture f;
        if (shorterFirst)
            f.system.addUsbDevice(instanceIdOf(maker, 0x21, "AB"), "LOC-AB", "Short");
        addSwitcher(f.system, maker, 0x21, "ABC");
        if (!shorterFirst)
            f.system.addUsbDevice(instanceIdOf(maker, 0x21, "AB"), "LOC-AB", "Short");
        QVERIFY(f.send(deviceRemoveComplete, interfaceNameOf(instanceIdOf(maker, 0x21, named))));
        QCOMPARE(f.spy->size(), 1);
        QCOMPARE(f.message().descriptor.serialNumber, named);
    }

    void treeWalkOrder()
    {
        MemoryDeviceSystem system;
        const QString usb = "USB\\VID_2F8A&PID_0021\\T";
        // The walk is depth-first over children in the order they were added. It lists each node's
        // interfaces and opens them to read the usage page, but it never lists the starting node
        // itself.
        system.addUsbDevice(usb, "L", "F");
        // usb -> a (0xFF00) -> a1 (0xFFA0);  usb -> b (unreadable ID) -> b1 (0xFFFF);  usb -> c (0xFFFF)
        for (const auto &[parent, child] :
             {std::pair{usb, QString("a")}, {"a", "a1"}, {usb, "b"}, {"b", "b1"}, {usb, "c"}})
            system.addNode(parent, child);
        system.addInterface("a", hid("/a", 0xFF00));
        system.addInterface("a1", hid("/a1", 0xFFA0, "A1", "S-A1"));
        system.addInterface("b1", hid("/b1", 0xFFFF));
        system.addInterface("c", hid("/c", 0xFFFF));
        system.setNodeIdReadable("b", false);

        // The interface on a has page 0xFF00, so it is opened and rejected; the walk then descends
        // to a1, whose page 0xFFA0 is accepted, and stops there.
        HIDInfo info = Peltrax::Infrastructure::traverseTree(system, usb);
        QCOMPARE(info.path, "/a1");
        QCOMPARE(info.productString, "A1");
        QCOMPARE(info.serialNumber, "S-A1");
        QCOMPARE(system.calls, QStringList({"list a", "open /a", "list a1", "open /a1"}));

        // Without a1's page, the unreadable sibling b is skipped with its descendants and c wins.
        MemoryDeviceSystem second;
        second.addUsbDevice(usb, "L", "F");
        for (const auto &[parent, child] :
             {std::pair{usb, QString("a")}, {"a", "a1"}, {usb, "b"}, {"b", "b1"}, {usb, "c"}})
            second.addNode(parent, child);
        second.addInterface("a1", hid("/a1", 0x0001));
        second.addInterface("b1", hid("/b1", 0xFFFF));
        second.addInterface("c", hid("/c", 0xFFFF));
        second.setNodeIdReadable("b", false);
        // Here a has no interfaces and a1's page 0x0001 is rejected. b cannot be read, so neither
        // b nor b1 is listed. c's 0xFFFF is accepted.
        info = Peltrax::Infrastructure::traverseTree(second, usb);
        QCOMPARE(info.path, "/c");
        QCOMPARE(second.calls, QStringList({"list a", "list a1", "open /a1", "list c", "open /c"}));

        // A first child whose ID cannot be read ends the search.
        second.setNodeIdReadable("a", false);
        QCOMPARE(Peltrax::Infrastructure::traverseTree(second, usb).path, QString());
        // The node itself is not searched.
        QCOMPARE(Peltrax::Infrastructure::traverseTree(second, "c").path, QString());
    }

    void interfaceSelection()
    {
        MemoryDeviceSystem system;
        system.addUsbDevice("U", "", "");
        system.addNode("U", "n");
        // In order: /locked fails to open (logged with its code), 0xFF00 is rejected, and /no-caps
        // has no usage page. /first is accepted even without strings, so its product and serial
        // come back empty, and /second is never reached.
        system.addInterface("n", {"/locked", 0xFFFF, "L", "L", 13});
        system.addInterface("n", hid("/vendor-ff00", 0xFF00));
        system.addInterface("n", {"/no-caps", std::nullopt, "X", "X", 0});
        system.addInterface("n", {"/first", 0xFFFF, std::nullopt, std::nullopt, 0});
        system.addInterface("n", hid("/second", 0xFFA0));
        QTest::ignoreMessage(QtDebugMsg, " error when opening a device :: 13");
        const HIDInfo info = Peltrax::Infrastructure::retrieveSupportedHIDInterface(system, "n");
        QCOMPARE(info.path, "/first");
        QCOMPARE(info.productString, QString());
        QCOMPARE(info.serialNumber, QString());

        // A non-success value in either of the two list results ends the search with an empty
        // path; the log line names the stage as A or B.
        system.setListResults("n", TreeResult::BufferSmall, TreeResult::Success);
        QTest::ignoreMessage(QtDebugMsg, "error from retrieveSupportedHIDInterface A :: 1026");
        QCOMPARE(Peltrax::Infrastructure::retrieveSupportedHIDInterface(system, "n").path, QString());
        system.setListResults("n", TreeResult::Success, TreeResult::NoSuchDevNode);
        QTest::ignoreMessage(QtDebugMsg, "error from retrieveSupportedHIDInterface B :: 1013");
        QCOMPARE(Peltrax::Infrastructure::retrieveSupportedHIDInterface(system, "n").path, QString());
    }

    void sleepScheduleWhenNothingQualifies()
    {
        Fixture f;
        // Page 0xFF00 never qualifies, so the arrival emits nothing at first and schedules retries
        // on the recording clock.
        const QString id = addSwitcher(f.system, maker, 0x21, "SLOW", 0xFF00);
        QVERIFY(f.send(deviceArrival, interfaceNameOf(id)));
        QCOMPARE(f.spy->size(), 0);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("no HID interface"));
        f.clock.runAll();
        // The sleeps start at 500 ms and grow by 250 ms up to 3000 ms: 11 sleeps totalling 19250
        // ms, with the HID node listed 11 times over the whole run.
        QCOMPARE(f.clock.sleeps,
                 QList<int>({500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2750, 3000}));
        QCOMPARE(std::accumulate(f.clock.sleeps.begin(), f.clock.sleeps.end(), 0), 19250);
        QCOMPARE(f.system.calls.count("list " + id + "/hid"), 11);
        // After the retries run out, the event is still emitted with the location but with no HID
        // path, product or serial.
        QCOMPARE(f.spy->size(), 1);
        const DeviceDescriptor d = f.message().descriptor;
        QCOMPARE(d.productName, QString());
        QCOMPARE(d.serialNumber, QString());
        QCOMPARE(d.hidPath, QString());
        QCOMPARE(d.hardwareLocationPath, "PCIROOT(0)#USB(1)");
    }

    void interfaceAppearingLaterIsFound()
    {
        Fixture f;
        const QString id = instanceIdOf(maker, 0x21, "LATE");
        f.system.addUsbDevice(id, "LOC", "F");
        f.system.addNode(id, id + "/if0");
        // The interface appears during the second sleep, so the schedule stops after 500 and 750
        // ms and the event carries the late path.
        f.clock.onSleep = [&](int count) {
            if (count == 2)
                f.system.addInterface(id + "/if0", hid("/dev/late", 0xFFFF));
        };
        QVERIFY(f.send(deviceArrival, interfaceNameOf(id)));
        f.clock.runAll();
        QCOMPARE(f.clock.sleeps, QList<int>({500, 750}));
        QCOMPARE(f.message().descriptor.hidPath, "/dev/late");
    }

    void startUpList()
    {
        Fixture empty;
        QVERIFY(empty.events->enumerateAlreadyConnectedDevices().isEmpty());

        Fixture f;
        addSwitcher(f.system, maker, 0x21, "ONE");
        // The hub is dropped as unsupported and the lower-case instance ID is dropped as
        // unmatched, leaving three entries in the order they were added.
        f.system.addUsbDevice(instanceIdOf(0x1D6B, 2, "HUB"), "HUBLOC", "Hub");
        f.system.addUsbDevice(instanceIdOf(0x0483, 0xDF11, "DFU"), "DFULOC", "STM DFU");
        f.system.addUsbDevice("USB\\vid_2f8a&pid_0021\\LOWER", "LOWERLOC", "Lower");
        addSwitcher(f.system, maker, 0xFE, "TWO");
        const QList<DeviceDescriptor> list = f.events->enumerateAlreadyConnectedDevices();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].serialNumber, "ONE");
        QCOMPARE(list[0].productName, "Juniper");
        QCOMPARE(list[0].hidPath, "/dev/hidraw-ONE");
        QCOMPARE(list[0].hardwareLocationPath, "PCIROOT(0)#USB(1)");
        QCOMPARE(list[0].productID, quint16(0x21));
        // A chip vendor's bootloader: nothing but its location, IDs and flag.
        QCOMPARE(list[1].hardwareLocationPath, "DFULOC");
        // Unlike an arrival, which fills in the friendly name and serial, the start-up entry for
        // another vendor's bootloader leaves both empty.
        QCOMPARE(list[1].productName, QString());
        QCOMPARE(list[1].serialNumber, QString());
        QCOMPARE(list[1].hidPath, QString());
        QVERIFY(list[1].isOnBootloaderMode);
        QCOMPARE(list[2].serialNumber, "TWO");
        QVERIFY(list[2].isOnPeltraxBootloaderMode);
        QVERIFY(f.clock.sleeps.isEmpty());
    }

    void registrationIsRetriedAndLogged()
    {
        MemoryDeviceSystem system;
        RecordingClock clock;
        // The constructor's first registration fails and logs a warning. A later attempt succeeds
        // and logs the attempt count, and after that no further attempts are made within the wait.
        system.failRegistration = true;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("device notifications could not be registered"));
        OperatingSystemConnectionEvents events(&system, &clock);
        QCOMPARE(system.registrations, 1);
        system.failRegistration = false;
        QTest::ignoreMessage(QtWarningMsg, "device notifications registered after 2 attempts");
        QTRY_COMPARE(system.registrations, 2);
        QTest::qWait(1200);
        QCOMPARE(system.registrations, 2);
    }

    void deliveredThroughTheApplicationsFilters()
    {
        Fixture f;
        QCOMPARE(f.system.registrations, 1);
        const QString id = addSwitcher(f.system);
        // Once installed, the events object is reached through the application's dispatcher
        // exactly as a real native message would reach it.
        QCoreApplication::instance()->installNativeEventFilter(f.events.get());
        const DeviceBroadcast broadcast{deviceTypeInterface, interfaceNameOf(id)};
        NativeDeviceMessage message{deviceChangeMessage, deviceArrival, &broadcast};
        qintptr result = 0;
        QVERIFY(QAbstractEventDispatcher::instance()->filterNativeEvent(deviceMessageEventType, &message,
                                                                        &result));
        QCOMPARE(f.spy->size(), 1);
        // Destroying the object takes it out of the application's filters.
        f.events.reset();
        QVERIFY(!QAbstractEventDispatcher::instance()->filterNativeEvent(deviceMessageEventType, &message,
                                                                         &result));
    }

    KELVARA_HID_SEARCH_SCENARIOS(OperatingSystemConnectionEvents, DeviceConnectionEventMessage)

    void udevRuleNamesTheVendorId()
    {
        // The rule file's path is fixed at build time. It is read as shipped, so the test checks
        // the installed text rather than a copy.
        QFile rule(QStringLiteral(KELVARA_UDEV_RULE_SOURCE));
        QVERIFY(rule.open(QIODevice::ReadOnly));
        const QByteArray text = rule.readAll();
        // udev prints idVendor in lower-case hex padded to four digits, and QByteArray::number
        // with base 16 produces exactly that form.
        const QByteArray vendor = QByteArray::number(maker, 16).rightJustified(4, '0');
        // Both the USB device node and its hidraw nodes must carry the uaccess tag, so the
        // logged-in user can reach both without extra privileges.
        QVERIFY(text.contains("SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"" +
                              vendor + "\", TAG+=\"uaccess\""));
        QVERIFY(
            text.contains("SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"" + vendor + "\", TAG+=\"uaccess\""));
    }
};

// This creates a QCoreApplication, which the event dispatcher and the installed native filters
// need.
QTEST_GUILESS_MAIN(tst_OperatingSystemConnectionEvents)
#include "tst_operatingsystemconnectionevents.moc"
