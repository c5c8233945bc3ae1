#pragma once

#include "CaptureEmulator.h"
#include "EmulatedBus.h"
#include "JuniperEmulator.h"
#include "NativeDeviceMessage.h"
#include "RigTestbed.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

// Device identity over the testbed, written once for both device libraries. Discovery is a test's
// own set-up of one library: members events, warehouse, connected and disconnected (spies of the
// warehouse's deviceConnected and deviceDisconnected) and lastConnected(). Device is that library's
// device base class. Linux hands a freed hidraw node and a free port to the next device plugged in.
namespace Kelvara::Testbed::IdentityScenarios {

constexpr quint16 makerVendorId = 0x2F8A;

inline EmulatedUsbDevice usbDevice(quint16 productId, const QString &serial, const QString &name,
                                   quint16 usagePage, const QString &port = {}, int hidrawNumber = -1)
{
    EmulatedUsbDevice device;
    device.vendorId = makerVendorId;
    device.productId = productId;
    device.serialNumber = serial;
    device.productName = name;
    device.usagePage = usagePage;
    device.port = port;
    device.hidrawNumber = hidrawNumber;
    return device;
}

inline EmulatedUsbDevice aspen(const QString &serial, const QString &port = {})
{
    return usbDevice(0x04, serial, QStringLiteral("Aspen"), 0xFFA0, port);
}

inline std::shared_ptr<KelvaraRig::CaptureEmulator> aspenEmulator()
{
    return std::make_shared<KelvaraRig::CaptureEmulator>(KelvaraRig::CaptureEmulator::Model::Aspen);
}

inline EmulatedUsbDevice juniper(const QString &serial, const QString &port = {}, int hidrawNumber = -1)
{
    return usbDevice(0x21, serial, QStringLiteral("Juniper"), 0xFFFF, port, hidrawNumber);
}

// An arrival message for a room switcher, handed to the events object as the system hands its
// messages: from whatever event loop runs.
inline void announceArrival(QAbstractNativeEventFilter &events, const QString &serial)
{
    using namespace Kelvara::Platform;
    const DeviceBroadcast broadcast{deviceTypeInterface,
                                    QStringLiteral("\\\\?\\USB#VID_2F8A&PID_0021#%1#").arg(serial) +
                                        usbDeviceInterfaceClass};
    NativeDeviceMessage message{deviceChangeMessage, deviceArrival, &broadcast};
    events.nativeEventFilter(deviceMessageEventType, &message, nullptr);
}

// A room switcher on an unplugged capture device's node and port is a new object of its own model,
// never the old one reading the newcomer through the node it had; asked by name, the old one says
// what it last knew; the newcomer's unplug is its own.
template<typename Discovery, typename Device> void freedNodeGoesToANewDevice()
{
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    const auto capture = rig.plug(aspen(QStringLiteral("AS0001"), QStringLiteral("1-1")), aspenEmulator());
    QTRY_COMPARE(discovery.connected.size(), 1);
    QPointer<Device> old = discovery.lastConnected();
    QCOMPARE(old->type(), "Aspen");
    rig.unplug(capture);
    QTRY_COMPARE(discovery.disconnected.size(), 1);

    const auto next = rig.plug(usbDevice(0x21, QStringLiteral("JU0001"), QStringLiteral("Juniper"), 0xFFFF,
                                         QStringLiteral("1-1"), 0),
                               std::make_shared<KelvaraRig::JuniperEmulator>());
    QCOMPARE(next.usb.hidPath, capture.usb.hidPath);
    QCOMPARE(next.usb.locationPath, capture.usb.locationPath);
    QTRY_COMPARE(discovery.connected.size(), 2);
    Device *device = discovery.lastConnected();
    QVERIFY(device != old.data());
    QCOMPARE(device->type(), "Juniper");
    QCOMPARE(device->uniqueID(), "JU0001");
    QCOMPARE(discovery.warehouse.getDeviceByID("JU0001"), device);
    QCOMPARE(discovery.warehouse.getDeviceByID("AS0001"), old.data());
    QCOMPARE(old->uniqueID(), "AS0001");
    QVERIFY(!old->isConnected());
    QCOMPARE(discovery.warehouse.getDeviceByName("Juniper"), device);
    QCOMPARE(discovery.warehouse.getDeviceByName("Aspen"), old.data());

    rig.unplug(next);
    QTRY_COMPARE(discovery.disconnected.size(), 2);
    QCOMPARE(discovery.disconnected.last().at(0).template value<Device *>(), device);
}

// A room switcher that is gone touches no node, also before its removal is handled: the kernel
// frees its node once its handle has failed and closed, and the newcomer that enumerates on it at
// once, with no turn of the event loop in between, receives nothing of what it is asked to send.
// Once away, it says what it last knew of itself; back on another node, what it sends reaches its
// own device.
template<typename Discovery, typename Device> void awayDeviceTouchesNoNode()
{
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    const auto first = rig.plug(juniper(QStringLiteral("JU0050"), QStringLiteral("1-1"), 0),
                                std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 1);
    QPointer<Device> away = discovery.lastConnected();
    QString command = QStringLiteral("OPMODE 2\r\n");
    QVERIFY(away->writeUARTCommand(&command));

    rig.unplug(first);
    const auto newcomer = rig.plug(juniper(QStringLiteral("JU0051"), QStringLiteral("1-2"), 0),
                                   std::make_shared<KelvaraRig::JuniperEmulator>());
    QCOMPARE(newcomer.usb.hidPath, first.usb.hidPath);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!away->writeUARTCommand(&command));
    QCOMPARE(newcomer.hid->openCount(), 0);
    QCOMPARE(newcomer.hid->receivedCount(), 0);

    QTRY_COMPARE(discovery.connected.size(), 2);
    QCOMPARE(discovery.disconnected.size(), 1);
    QVERIFY(discovery.lastConnected() != away.data());
    const int opens = newcomer.hid->openCount();
    const int reports = newcomer.hid->receivedCount();
    QCOMPARE(away->name(), "Juniper");
    QCOMPARE(away->serialNumber(), "JU0050");
    QVERIFY(!away->writeUARTCommand(&command));
    QCOMPARE(newcomer.hid->openCount(), opens);
    QCOMPARE(newcomer.hid->receivedCount(), reports);

    const auto back = rig.plug(juniper(QStringLiteral("JU0050"), QStringLiteral("1-3"), 1),
                               std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 3);
    QCOMPARE(discovery.lastConnected(), away.data());
    const int sent = back.hid->receivedCount(0x0A);
    QVERIFY(away->writeUARTCommand(&command));
    QVERIFY(back.hid->receivedCount(0x0A) > sent);
    QCOMPARE(newcomer.hid->openCount(), opens);
    QCOMPARE(newcomer.hid->receivedCount(), reports);
}

// Rows for a newcomer on a gone switcher's node: the gone switcher's serial number, the newcomer's
// IDs, serial number and port, and whether it is announced (another vendor's device is not).
inline void newcomerOnTheNodeRows()
{
    QTest::addColumn<QString>("goneSerial");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("announced");
    const QString serial = QStringLiteral("JU0060");
    const QString port = QStringLiteral("1-1");
    QTest::newRow("a switcher with a serial number, from another port")
        << serial << int(makerVendorId) << 0x21 << "JU0061"
        << "1-2" << true;
    QTest::newRow("a switcher without one, on its port")
        << serial << int(makerVendorId) << 0x21 << "" << port << true;
    QTest::newRow("another vendor's device without one, on its port")
        << serial << 0x16C0 << 0x05DF << "" << port << false;
    QTest::newRow("serial-less switcher: the maker's other model without one, on its port")
        << "" << int(makerVendorId) << 0x04 << "" << port << true;
    QTest::newRow("serial-less switcher: another vendor's device without one, on its port")
        << "" << 0x16C0 << 0x05DF << "" << port << false;
}

// A worker that writes through a room switcher every 2 ms, as the program's poller does each second,
// while the warehouse's thread is busy, so that neither the switcher's removal nor the arrival of the
// newcomer on its freed node is handled: the newcomer receives none of it, whether it shows a serial
// number or not, and whoever made it. Once the messages are handled the switcher is away, and a
// newcomer of the maker is a device of its own.
template<typename Discovery, typename Device> void workerThroughAGoneDeviceReachesNoNewcomer()
{
    QFETCH(QString, goneSerial);
    QFETCH(int, vendor);
    QFETCH(int, product);
    QFETCH(QString, serial);
    QFETCH(QString, port);
    QFETCH(bool, announced);
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    const auto first = rig.plug(juniper(goneSerial, QStringLiteral("1-1"), 0),
                                std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 1);
    QPointer<Device> gone = discovery.lastConnected();
    Device *writer = gone.data();
    std::atomic_bool stop = false;
    std::atomic_int writes = 0;
    std::atomic_int written = 0;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QString command = QStringLiteral("OPMODE 2\r\n");
        while (!stop) {
            if (writer->writeUARTCommand(&command))
                ++written;
            ++writes;
            QThread::msleep(2);
        }
    }));
    worker->start();
    QTRY_VERIFY(written > 0);

    rig.unplug(first);
    EmulatedUsbDevice next = usbDevice(quint16(product), serial, QStringLiteral("Newcomer"), 0xFFFF, port, 0);
    next.vendorId = quint16(vendor);
    const auto newcomer = rig.plug(next, std::make_shared<KelvaraRig::JuniperEmulator>());
    QCOMPARE(newcomer.usb.hidPath, first.usb.hidPath);
    // Busy for about 300 ms of the worker's writes, without a turn of the event loop.
    const int target = writes + 150;
    const QDeadlineTimer deadline(60000);
    while (writes < target && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    stop = true;
    QVERIFY(worker->wait(30000));
    QVERIFY(writes >= target);
    QCOMPARE(newcomer.hid->receivedCount(), 0);

    QTRY_COMPARE(discovery.connected.size(), announced ? 2 : 1);
    QTRY_COMPARE(discovery.disconnected.size(), 1);
    // A newcomer that takes a serial-less switcher's identity (its port) drops the away object.
    QVERIFY(!gone || !gone->isConnected());
    if (announced)
        QCOMPARE(discovery.lastConnected()->uniqueID(),
                 serial.isEmpty() ? newcomer.usb.locationPath : serial);
}

// Rows for a port taken before the removal is handled: the kernel's remove and add both queued
// when the events are handled, or the newcomer first found by an enumeration of present devices.
inline void addEventOrderRows()
{
    QTest::addColumn<bool>("enumeratedFirst");
    QTest::newRow("both queued") << false;
    QTest::newRow("newcomer enumerated first") << true;
}

// Notes each removal that the events object reports, as "serial productID".
template<typename Events> void recordRemovals(Events &events, QStringList &removals)
{
    QObject::connect(&events, &Events::deviceConnectionChanged, &events, [&removals](const auto &message) {
        if (message.connectionState == 1)
            removals << QStringLiteral("%1 %2")
                            .arg(message.descriptor.serialNumber)
                            .arg(message.descriptor.productID, 4, 16, QLatin1Char('0'));
    });
}

// A room switcher unplugged from a port, and another plugged there before the removal is handled:
// the removal is the first one's, which stays away and reaches nothing; the newcomer is a device
// of its own, and the port's next removal is the newcomer's.
template<typename Discovery, typename Device> void newcomerOnThePortBeforeTheRemovalIsHandled()
{
    QFETCH(bool, enumeratedFirst);
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    QStringList removals;
    recordRemovals(discovery.events, removals);
    const auto first = rig.plug(juniper(QStringLiteral("JU0070"), QStringLiteral("1-3")),
                                std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 1);
    QPointer<Device> left = discovery.lastConnected();

    rig.unplug(first);
    const auto newcomer = rig.plug(juniper(QStringLiteral("JU0071"), QStringLiteral("1-3")),
                                   std::make_shared<KelvaraRig::JuniperEmulator>());
    QCOMPARE(newcomer.usb.locationPath, first.usb.locationPath);
    if (enumeratedFirst)
        QCOMPARE(discovery.events.enumerateAlreadyConnectedDevices().size(), 1);

    QTRY_COMPARE(discovery.connected.size(), 2);
    QTRY_COMPARE(discovery.disconnected.size(), 1);
    QCOMPARE(discovery.disconnected.first().at(0).template value<Device *>(), left.data());
    QCOMPARE(removals, QStringList{"JU0070 0021"});
    QVERIFY(!left->isConnected());
    Device *arrived = discovery.lastConnected();
    QVERIFY(arrived != left.data());
    QCOMPARE(arrived->uniqueID(), "JU0071");
    QVERIFY(arrived->isConnected());
    QCOMPARE(discovery.warehouse.getDeviceByID("JU0070"), left.data());
    const int reports = newcomer.hid->receivedCount();
    QString command = QStringLiteral("OPMODE 2\r\n");
    QVERIFY(!left->writeUARTCommand(&command));
    QCOMPARE(newcomer.hid->receivedCount(), reports);

    rig.unplug(newcomer);
    QTRY_COMPARE(discovery.disconnected.size(), 2);
    QCOMPARE(discovery.disconnected.last().at(0).template value<Device *>(), arrived);
    QCOMPARE(removals, (QStringList{"JU0070 0021", "JU0071 0021"}));
    QVERIFY(!arrived->isConnected());
    QVERIFY(!left->isConnected());
    QCOMPARE(discovery.connected.size(), 2);
}

// On one port, with no turn of the event loop: switcher A leaves, B comes and goes, C comes. B's
// arrival is handled while C stands on the port: B is never announced, A leaves once, and C arrives
// once, stays connected and talks.
template<typename Discovery, typename Device> void arrivalHandledAfterItsDeviceLeft()
{
    using Events = decltype(Discovery::events);
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    QStringList messages;
    QObject::connect(&discovery.events, &Events::deviceConnectionChanged, &discovery.events,
                     [&messages](const auto &message) {
                         messages << QStringLiteral("%1 %2").arg(message.connectionState == 0 ? "add"
                                                                                              : "remove",
                                                                 message.descriptor.serialNumber);
                     });
    const QString port = QStringLiteral("1-7");
    const auto a =
        rig.plug(juniper(QStringLiteral("JU0091"), port), std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 1);
    QPointer<Device> left = discovery.lastConnected();

    rig.unplug(a);
    rig.unplug(
        rig.plug(juniper(QStringLiteral("JU0092"), port), std::make_shared<KelvaraRig::JuniperEmulator>()));
    const auto c =
        rig.plug(juniper(QStringLiteral("JU0093"), port), std::make_shared<KelvaraRig::JuniperEmulator>());
    // The udev monitor's queued events are all handled in one go.
    QTRY_VERIFY(discovery.connected.size() >= 2);
    QCOMPARE(messages, (QStringList{"add JU0091", "remove JU0091", "add JU0093"}));
    QCOMPARE(discovery.connected.size(), 2);
    QCOMPARE(discovery.disconnected.size(), 1);
    QCOMPARE(discovery.disconnected.first().at(0).template value<Device *>(), left.data());
    QVERIFY(!left->isConnected());
    Device *arrived = discovery.lastConnected();
    QVERIFY(arrived != left.data());
    QCOMPARE(arrived->uniqueID(), "JU0093");
    QVERIFY(arrived->isConnected());
    QCOMPARE(discovery.warehouse.getDeviceByID("JU0093"), arrived);
    QCOMPARE(discovery.warehouse.getDeviceByID("JU0092"), nullptr);
    const int sent = c.hid->receivedCount(0x0A);
    QString command = QStringLiteral("OPMODE 2\r\n");
    QVERIFY(arrived->writeUARTCommand(&command));
    QVERIFY(c.hid->receivedCount(0x0A) > sent);
}

// A room switcher without a serial number leaves the maker's bootloader, as every firmware update
// ends, and is back on the same port in normal mode before the removal is handled: the bootloader's
// removal is reported, then the return, and the same object talks to its device.
template<typename Discovery, typename Device> void outOfTheMakersBootloaderBeforeTheRemovalIsHandled()
{
    QFETCH(bool, enumeratedFirst);
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    QStringList removals;
    recordRemovals(discovery.events, removals);
    const auto normal =
        rig.plug(juniper(QString(), QStringLiteral("1-5")), std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 1);
    QPointer<Device> switcher = discovery.lastConnected();
    rig.unplug(normal);
    QTRY_COMPARE(discovery.disconnected.size(), 1);
    const auto bootloader =
        rig.plug(usbDevice(0xFE, QString(), QStringLiteral("Juniper"), 0xFFFF, QStringLiteral("1-5")),
                 std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 2);
    QCOMPARE(discovery.lastConnected(), switcher.data());

    rig.unplug(bootloader);
    const auto back =
        rig.plug(juniper(QString(), QStringLiteral("1-5")), std::make_shared<KelvaraRig::JuniperEmulator>());
    if (enumeratedFirst)
        QCOMPARE(discovery.events.enumerateAlreadyConnectedDevices().size(), 1);

    QTRY_COMPARE(discovery.connected.size(), 3);
    QTRY_COMPARE(discovery.disconnected.size(), 2);
    QCOMPARE(discovery.disconnected.last().at(0).template value<Device *>(), switcher.data());
    QCOMPARE(removals, (QStringList{"1-5 0021", "1-5 00fe"}));
    QCOMPARE(discovery.lastConnected(), switcher.data());
    QVERIFY(switcher->isConnected());
    QCOMPARE(discovery.warehouse.getDeviceByID(back.usb.locationPath), switcher.data());
    const int sent = back.hid->receivedCount(0x0A);
    QString command = QStringLiteral("OPMODE 2\r\n");
    QVERIFY(switcher->writeUARTCommand(&command));
    QVERIFY(back.hid->receivedCount(0x0A) > sent);

    rig.unplug(back);
    QTRY_COMPARE(discovery.disconnected.size(), 3);
    QCOMPARE(removals, (QStringList{"1-5 0021", "1-5 00fe", "1-5 0021"}));
    QVERIFY(!switcher->isConnected());
}

// Rows for the serial number that the hardware shows once back in normal mode.
inline void hardwareSerialRows()
{
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << QString();
    QTest::newRow("the one entered") << QStringLiteral("JU0095");
}

// Whether a text command written through device reaches the emulator of plugged.
template<typename Device> bool reaches(Device *device, const RigTestbed::Device &plugged)
{
    const int sent = plugged.hid->receivedCount(0x0A);
    QString command = QStringLiteral("OPMODE 2\r\n");
    return device->writeUARTCommand(&command) && plugged.hid->receivedCount(0x0A) > sent;
}

// A chip vendor's bootloader that the user gives a serial number becomes a room switcher, which
// comes back on that port in normal mode, where its hardware shows no serial number, or the one
// entered: the same object talks to it. Restarted on that port (a reboot from the menu), it is
// still that object, the only one listed, and keeps the serial number entered.
template<typename Discovery, typename Device> void enteredSerialNumberOnItsHardware()
{
    QFETCH(QString, shown);
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    const QString port = QStringLiteral("1-8");
    const auto dfu = testbed.plug(chipBootloader(port));
    QTRY_COMPARE(discovery.warehouse.bootloaderDeviceId(), dfu.locationPath);
    discovery.warehouse.applySerialNumber(dfu.locationPath, QStringLiteral("JU0095"));
    QCOMPARE(discovery.connected.size(), 1);
    QPointer<Device> device = discovery.lastConnected();
    testbed.unplug(dfu);
    QTRY_COMPARE(discovery.disconnected.size(), 1);

    const auto back = rig.plug(juniper(shown, port), std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 2);
    QCOMPARE(discovery.lastConnected(), device.data());
    QVERIFY(device->isConnected());
    QCOMPARE(device->uniqueID(), "JU0095");
    QVERIFY(reaches(device.data(), back));

    rig.unplug(back);
    QTRY_COMPARE(discovery.disconnected.size(), 2);
    QCOMPARE(discovery.disconnected.last().at(0).template value<Device *>(), device.data());
    const auto restarted = rig.plug(juniper(shown, port), std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 3);
    QCOMPARE(discovery.lastConnected(), device.data());
    QVERIFY(device->isConnected());
    QCOMPARE(device->uniqueID(), "JU0095");
    QCOMPARE(discovery.warehouse.connectedDevices(), QList<Device *>{device.data()});
    QVERIFY(reaches(device.data(), restarted));
}

// Two chip vendor's bootloaders on one port, one after the other, take a serial number each; each
// unit comes back there in normal mode showing none, as itself, and leaves. The second one then
// restarts there showing none, twice: it is the second object, talking to its own unit; the first
// stays away under its own serial number.
template<typename Discovery, typename Device> void enteredUnitsOnOnePortComeBackAsThemselves()
{
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    const QString port = QStringLiteral("1-8");
    QList<QPointer<Device>> entered;
    for (const QString &serial : {QStringLiteral("JU0095"), QStringLiteral("JU0096")}) {
        const auto dfu = testbed.plug(chipBootloader(port, QStringLiteral("3359386B") + serial));
        QTRY_COMPARE(discovery.warehouse.bootloaderDeviceId(), dfu.locationPath);
        const qsizetype arrivals = discovery.connected.size();
        discovery.warehouse.applySerialNumber(dfu.locationPath, serial);
        QCOMPARE(discovery.connected.size(), arrivals + 1);
        entered.append(discovery.lastConnected());
        testbed.unplug(dfu);
        QTRY_COMPARE(discovery.disconnected.size(), arrivals + 1);
        const auto back = rig.plug(juniper(QString(), port), std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), arrivals + 2);
        QCOMPARE(discovery.lastConnected(), entered.last().data());
        QCOMPARE(entered.last()->uniqueID(), serial);
        rig.unplug(back);
        QTRY_COMPARE(discovery.disconnected.size(), arrivals + 2);
    }
    const QPointer<Device> first = entered.first();
    const QPointer<Device> second = entered.last();

    for (int restart = 0; restart < 2; ++restart) {
        const qsizetype arrivals = discovery.connected.size();
        const auto restarted =
            rig.plug(juniper(QString(), port), std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(discovery.connected.size(), arrivals + 1);
        QCOMPARE(discovery.lastConnected(), second.data());
        QCOMPARE(second->uniqueID(), "JU0096");
        QVERIFY(reaches(second.data(), restarted));
        QVERIFY(!first->isConnected());
        QCOMPARE(discovery.warehouse.getDeviceByID(QStringLiteral("JU0095")), first.data());
        const qsizetype departures = discovery.disconnected.size();
        rig.unplug(restarted);
        QTRY_COMPARE(discovery.disconnected.size(), departures + 1);
        QCOMPARE(discovery.disconnected.last().at(0).template value<Device *>(), second.data());
    }
}

// Room switchers whose serial number cannot be had are known by their ports: two of them are two
// objects, and the unplug of one disconnects only that one.
template<typename Discovery, typename Device> void switchersWithoutASerialAreDevicesOfTheirOwn()
{
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    const auto first =
        rig.plug(juniper(QString(), QStringLiteral("1-3")), std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 1);
    const auto second =
        rig.plug(juniper(QString(), QStringLiteral("1-4")), std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 2);
    Device *one = discovery.connected.first().at(0).template value<Device *>();
    Device *other = discovery.lastConnected();
    QVERIFY(one != other);
    QCOMPARE(one->uniqueID(), first.usb.locationPath);
    QCOMPARE(other->uniqueID(), second.usb.locationPath);
    QCOMPARE(discovery.warehouse.connectedDevices().size(), 2);

    rig.unplug(first);
    QTRY_COMPARE(discovery.disconnected.size(), 1);
    QCOMPARE(discovery.disconnected.first().at(0).template value<Device *>(), one);
    QVERIFY(!one->isConnected());
    QVERIFY(other->isConnected());
    QCOMPARE(discovery.warehouse.getDeviceByID(second.usb.locationPath), other);
}

// A chip vendor's bootloader on the port where a room switcher without a serial number was is that
// vendor's device waiting for a serial number, never the switcher, which is away and stays so: a
// room switcher never enters another vendor's bootloader.
template<typename Discovery, typename Device> void chipBootloaderOnASerialLessSwitchersPort()
{
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    const auto plugged =
        rig.plug(juniper(QString(), QStringLiteral("1-3")), std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 1);
    QPointer<Device> switcher = discovery.lastConnected();
    QCOMPARE(switcher->uniqueID(), plugged.usb.locationPath);
    rig.unplug(plugged);
    QTRY_COMPARE(discovery.disconnected.size(), 1);

    const auto bootloader = testbed.plug(chipBootloader(QStringLiteral("1-3")));
    QCOMPARE(bootloader.locationPath, plugged.usb.locationPath);
    QTRY_COMPARE(discovery.warehouse.bootloaderDeviceId(), bootloader.locationPath);
    QVERIFY(!discovery.warehouse.isInIdleState());
    QCOMPARE(discovery.connected.size(), 1);
    QVERIFY(!switcher->isConnected());
    QCOMPARE(discovery.warehouse.getDeviceByID(plugged.usb.locationPath), switcher.data());
}

// No lock of the warehouse is held while its receivers run: a receiver of deviceConnected looks the
// device up by its identity and by its name, and a receiver of deviceDisconnected looks it up and
// deletes it.
template<typename Discovery, typename Device> void receiversLookUpAndDelete()
{
    using Warehouse = decltype(Discovery::warehouse);
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    Device *byId = nullptr;
    Device *byName = nullptr;
    QObject::connect(&discovery.warehouse, &Warehouse::deviceConnected, &discovery.warehouse,
                     [&](Device *device) {
                         byId = discovery.warehouse.getDeviceByID(device->uniqueID());
                         byName = discovery.warehouse.getDeviceByName(device->name());
                     });
    QObject::connect(&discovery.warehouse, &Warehouse::deviceDisconnected, &discovery.warehouse,
                     [&](Device *device) {
                         const QString id = device->uniqueID();
                         if (discovery.warehouse.getDeviceByID(id) == device)
                             discovery.warehouse.deleteDevice(id);
                     });
    const auto plugged =
        rig.plug(juniper(QStringLiteral("JU0060")), std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 1);
    QPointer<Device> device = discovery.lastConnected();
    QCOMPARE(byId, device.data());
    QCOMPARE(byName, device.data());

    rig.unplug(plugged);
    QTRY_VERIFY(device.isNull());
    QVERIFY(discovery.warehouse.connectedDevices().isEmpty());
}

// A capture device back on another node and port is listed under its serial number, and its next
// unplug disconnects it.
template<typename Discovery, typename Device> void captureDeviceBackOnAnotherNode()
{
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    const auto first = rig.plug(aspen(QStringLiteral("AS0002")), aspenEmulator());
    QTRY_COMPARE(discovery.connected.size(), 1);
    QPointer<Device> device = discovery.lastConnected();
    rig.unplug(first);
    QTRY_COMPARE(discovery.disconnected.size(), 1);

    const auto back = rig.plug(aspen(QStringLiteral("AS0002"), QStringLiteral("1-9")), aspenEmulator());
    QVERIFY(back.usb.hidPath != first.usb.hidPath);
    QTRY_COMPARE(discovery.connected.size(), 2);
    QCOMPARE(discovery.lastConnected(), device.data());
    QCOMPARE(discovery.warehouse.getDeviceByID("AS0002"), device.data());
    QCOMPARE(discovery.warehouse.connectedDevices().size(), 1);

    QSignalSpy gone(device.data(), &Device::deviceDisconnected);
    rig.unplug(back);
    QTRY_COMPARE(discovery.disconnected.size(), 2);
    QCOMPARE(discovery.disconnected.last().at(0).template value<Device *>(), device.data());
    QVERIFY(!device->isConnected());
    QCOMPARE(gone.first().first().toString(), "AS0002");
    discovery.warehouse.deleteDevice("AS0002");
    QVERIFY(device.isNull());
}

// A room switcher back on another port is there, not on its old one: the removal of another device
// from the old port, whose object a host has deleted, leaves the switcher connected, and the
// switcher's own next unplug disconnects it.
template<typename Discovery, typename Device> void switcherBackOnAnotherPortLeavesItsOldOne()
{
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    QSignalSpy messages(&discovery.events, &decltype(discovery.events)::deviceConnectionChanged);
    const auto first = rig.plug(juniper(QStringLiteral("JU0080"), QStringLiteral("1-1")),
                                std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 1);
    QPointer<Device> device = discovery.lastConnected();
    rig.unplug(first);
    QTRY_COMPARE(discovery.disconnected.size(), 1);
    const auto back = rig.plug(juniper(QStringLiteral("JU0080"), QStringLiteral("1-2")),
                               std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 2);
    QCOMPARE(discovery.lastConnected(), device.data());

    const auto other = rig.plug(juniper(QStringLiteral("JU0081"), QStringLiteral("1-1")),
                                std::make_shared<KelvaraRig::JuniperEmulator>());
    QTRY_COMPARE(discovery.connected.size(), 3);
    discovery.warehouse.deleteDevice(QStringLiteral("JU0081"));
    QCOMPARE(messages.size(), 4);
    rig.unplug(other);
    QTRY_COMPARE(messages.size(), 5);
    QCOMPARE(discovery.disconnected.size(), 1);
    QVERIFY(device->isConnected());
    QCOMPARE(discovery.warehouse.getDeviceByID("JU0080"), device.data());

    rig.unplug(back);
    QTRY_COMPARE(discovery.disconnected.size(), 2);
    QCOMPARE(discovery.disconnected.last().at(0).template value<Device *>(), device.data());
}

// A user without the udev rule cannot open the nodes: each device still has a key of its own, its
// serial number or, without one, its location path, and its signals carry it.
template<typename Discovery, typename Device> void unreadableCaptureDevicesKeepKeysOfTheirOwn()
{
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    QStringList expected;
    QList<RigTestbed::Device> plugged;
    for (const QString &serial : {QStringLiteral("AS0003"), QStringLiteral("AS0004"), QString()}) {
        plugged << rig.plug(aspen(serial), aspenEmulator());
        plugged.last().hid->injectFault(KelvaraRig::Fault::OpenFailure, 1000);
        expected << (serial.isEmpty() ? plugged.last().usb.locationPath : serial);
        QTRY_COMPARE(discovery.connected.size(), expected.size());
    }
    QStringList keys;
    for (Device *device : discovery.warehouse.connectedDevices())
        keys << device->uniqueID();
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);

    Device *device = discovery.warehouse.getDeviceByID("AS0003");
    QVERIFY(device);
    QSignalSpy failed(device, &Device::deviceReconnectionFailed);
    rig.unplug(plugged.first());
    QTRY_COMPARE(discovery.disconnected.size(), 1);
    QCOMPARE(discovery.disconnected.first().at(0).template value<Device *>(), device);
    QVERIFY(failed.wait(device->expectedBootDelay() + 20000));
    QCOMPARE(failed.first().first().toString(), "AS0003");
}

// A receiver of the warehouse's deviceConnected that reads from the device while the next arrival
// comes in (read(device, messages) waits until the events object has sent that one, then reads;
// true when the read was answered) returns, and the arrival is handled once it has. A host timer
// that fires during the read looks the device up.
template<typename Discovery, typename Device, typename Read>
void receiverReadingDuringAnArrivalReturns(Read read)
{
    using Events = decltype(Discovery::events);
    using Warehouse = decltype(Discovery::warehouse);
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    Discovery discovery;
    QSignalSpy messages(&discovery.events, &Events::deviceConnectionChanged);
    bool answered = false;
    Device *lookedUp = nullptr;
    QObject::connect(
        &discovery.warehouse, &Warehouse::deviceConnected, &discovery.warehouse, [&](Device *device) {
            if (device->uniqueID() != "JU0010")
                return;
            rig.plug(juniper(QStringLiteral("JU0011")), std::make_shared<KelvaraRig::JuniperEmulator>());
            QTimer::singleShot(0, &discovery.events, [&] { announceArrival(discovery.events, "JU0011"); });
            QTimer::singleShot(0, &discovery.warehouse,
                               [&] { lookedUp = discovery.warehouse.getDeviceByID("JU0010"); });
            answered = read(device, messages);
        });
    auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
    emulator->setUsbControllerRegister(144, 172);
    rig.plug(juniper(QStringLiteral("JU0010")), emulator);
    // The arrival that came in during the read, then the udev monitor's own message for that device,
    // which finds it known.
    QTRY_COMPARE(discovery.connected.size(), 3);
    QVERIFY(answered);
    QCOMPARE(lookedUp, discovery.connected.first().at(0).template value<Device *>());
    QCOMPARE(messages.size(), 3);
    Device *second = discovery.connected.at(1).at(0).template value<Device *>();
    QCOMPARE(second->uniqueID(), "JU0011");
    QCOMPARE(discovery.lastConnected(), second);
    QCOMPARE(discovery.warehouse.connectedDevices().size(), 2);
}

} // namespace Kelvara::Testbed::IdentityScenarios

// One scenario as a private slot of a test class, named as the scenario, over the Discovery and
// Device of the class's library; with its rows where it has a _data function.
#define KELVARA_IDENTITY_SCENARIO(name, Discovery, Device)                                                   \
    void name()                                                                                              \
    {                                                                                                        \
        Kelvara::Testbed::IdentityScenarios::name<Discovery, Device>();                                      \
    }
#define KELVARA_IDENTITY_SCENARIO_WITH_ROWS(name, rows, Discovery, Device)                                   \
    void name##_data()                                                                                       \
    {                                                                                                        \
        Kelvara::Testbed::IdentityScenarios::rows();                                                         \
    }                                                                                                        \
    KELVARA_IDENTITY_SCENARIO(name, Discovery, Device)

// The scenarios that each library's discovery suite runs as they are, under the private slots of its
// test class (moc expands the macro).
#define KELVARA_IDENTITY_SCENARIOS(Discovery, Device)                                                        \
    KELVARA_IDENTITY_SCENARIO(freedNodeGoesToANewDevice, Discovery, Device)                                  \
    KELVARA_IDENTITY_SCENARIO(captureDeviceBackOnAnotherNode, Discovery, Device)                             \
    KELVARA_IDENTITY_SCENARIO(switcherBackOnAnotherPortLeavesItsOldOne, Discovery, Device)                   \
    KELVARA_IDENTITY_SCENARIO(unreadableCaptureDevicesKeepKeysOfTheirOwn, Discovery, Device)                 \
    KELVARA_IDENTITY_SCENARIO(awayDeviceTouchesNoNode, Discovery, Device)                                    \
    KELVARA_IDENTITY_SCENARIO_WITH_ROWS(workerThroughAGoneDeviceReachesNoNewcomer, newcomerOnTheNodeRows,    \
                                        Discovery, Device)                                                   \
    KELVARA_IDENTITY_SCENARIO(chipBootloaderOnASerialLessSwitchersPort, Discovery, Device)                   \
    KELVARA_IDENTITY_SCENARIO_WITH_ROWS(newcomerOnThePortBeforeTheRemovalIsHandled, addEventOrderRows,       \
                                        Discovery, Device)                                                   \
    KELVARA_IDENTITY_SCENARIO(arrivalHandledAfterItsDeviceLeft, Discovery, Device)                           \
    KELVARA_IDENTITY_SCENARIO_WITH_ROWS(outOfTheMakersBootloaderBeforeTheRemovalIsHandled,                   \
                                        addEventOrderRows, Discovery, Device)                                \
    KELVARA_IDENTITY_SCENARIO_WITH_ROWS(enteredSerialNumberOnItsHardware, hardwareSerialRows, Discovery,     \
                                        Device)                                                              \
    KELVARA_IDENTITY_SCENARIO(enteredUnitsOnOnePortComeBackAsThemselves, Discovery, Device)                  \
    KELVARA_IDENTITY_SCENARIO(switchersWithoutASerialAreDevicesOfTheirOwn, Discovery, Device)                \
    KELVARA_IDENTITY_SCENARIO(receiversLookUpAndDelete, Discovery, Device)
