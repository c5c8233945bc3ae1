#pragma once

#include "MemoryDeviceSystem.h"
#include "NativeDeviceMessage.h"
#include "PeltraxUsbIds.h"
#include "RecordingClock.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <numeric>

// The HID interface search of an arrival as an event source runs it, written once for both
// discovery libraries (Events: their event source, Message: its connection message), over the
// device system in memory and the recording clock: no try waits on the thread that delivers the
// events, the search keeps its schedule and its bound, and a pending search holds no other device.
namespace Kelvara::Testing::HidSearchScenarios {

inline constexpr quint16 maker = DeviceLogic::PELTRAX_VENDOR_ID;

inline QString instanceIdOf(quint16 vendor, quint16 product, const QString &serial)
{
    return QStringLiteral("USB\\VID_%1&PID_%2\\%3")
        .arg(vendor, 4, 16, QLatin1Char('0'))
        .arg(product, 4, 16, QLatin1Char('0'))
        .arg(serial)
        .toUpper();
}

inline QString interfaceNameOf(const QString &instanceId)
{
    QString name = instanceId;
    name.replace(QLatin1Char('\\'), QLatin1Char('#'));
    return QStringLiteral("\\\\?\\") + name + QLatin1Char('#') + Platform::usbDeviceInterfaceClass;
}

// A USB device with an interface node below it, of this usage page's HID interface; none when the
// page is negative.
inline QString addDevice(MemoryDeviceSystem &system, quint16 vendor, quint16 product, const QString &serial,
                         int usagePage, const QString &location = QStringLiteral("PCIROOT(0)#USB(7)"))
{
    const QString id = instanceIdOf(vendor, product, serial);
    system.addUsbDevice(id, location, QStringLiteral("Friendly ") + serial);
    system.addNode(id, id + QStringLiteral("/if0"));
    if (usagePage >= 0)
        system.addInterface(id + QStringLiteral("/if0"),
                            {QStringLiteral("/dev/hidraw-") + serial, quint16(usagePage),
                             QStringLiteral("Juniper"), serial, 0});
    return id;
}

template<typename Events, typename Message> struct Fixture
{
    MemoryDeviceSystem system;
    RecordingClock clock;
    Events events{&system, &clock};
    QSignalSpy spy{&events, &Events::deviceConnectionChanged};

    bool send(quintptr change, const QString &instanceId)
    {
        const Platform::DeviceBroadcast broadcast{Platform::deviceTypeInterface, interfaceNameOf(instanceId)};
        Platform::NativeDeviceMessage message{Platform::deviceChangeMessage, change, &broadcast};
        qintptr result = 0;
        return events.nativeEventFilter(Platform::deviceMessageEventType, &message, &result);
    }
    Message message(int i) const { return spy.at(i).at(0).template value<Message>(); }
};

inline const QList<int> schedule{500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2750, 3000};

// Devices of supported vendors that show no interface of the maker's usage pages.
inline void withoutQualifyingInterface_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("usagePage");
    QTest::newRow("maker's product without HID interface") << int(maker) << 0x30 << -1;
    QTest::newRow("maker's product with consumer control only") << int(maker) << 0x30 << 0x000C;
    QTest::newRow("chip vendor's plain device") << 0x0483 << 0x5740 << -1;
}

// Nothing waits at the arrival; the tries follow the schedule on the clock's calls, and once the wait
// after the eleventh is over the arrival is announced without HID strings, and said so once.
template<typename Events, typename Message> void withoutQualifyingInterface()
{
    QFETCH(int, vendor);
    QFETCH(int, product);
    QFETCH(int, usagePage);
    Fixture<Events, Message> f;
    const QString id =
        addDevice(f.system, quint16(vendor), quint16(product), QStringLiteral("SPK1"), usagePage);
    QVERIFY(f.send(Platform::deviceArrival, id));
    QCOMPARE(f.spy.size(), 0);
    QCOMPARE(f.clock.sleeps, QList<int>{500});

    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("no HID interface .*") +
                                            QRegularExpression::escape(id) + ".* after 11 tries"));
    f.clock.runAll();
    QCOMPARE(f.clock.sleeps, schedule);
    QCOMPARE(f.clock.now, 19250);
    QCOMPARE(f.system.calls.count(QStringLiteral("list ") + id + QStringLiteral("/if0")), 11);
    QCOMPARE(f.spy.size(), 1);
    const Message m = f.message(0);
    QCOMPARE(m.connectionState, 0);
    QCOMPARE(m.descriptor.vendorID, quint16(vendor));
    QCOMPARE(m.descriptor.productID, quint16(product));
    QCOMPARE(m.descriptor.hardwareLocationPath, QStringLiteral("PCIROOT(0)#USB(7)"));
    QCOMPARE(m.descriptor.productName, QString());
    QCOMPARE(m.descriptor.serialNumber, QString());
    QCOMPARE(m.descriptor.hidPath, QString());
}

// The removal of a device whose search waits ends the search: neither is announced, and nothing is
// left to run. The device back with its interface is announced at once, its removal after it.
template<typename Events, typename Message> void removalEndsTheSearch()
{
    Fixture<Events, Message> f;
    const QString id = addDevice(f.system, maker, 0x21, QStringLiteral("JU0007"), -1);
    QVERIFY(f.send(Platform::deviceArrival, id));
    f.system.setPresent(id, false);
    QVERIFY(f.send(Platform::deviceRemoveComplete, id));
    QCOMPARE(f.spy.size(), 0);
    QCOMPARE(f.clock.arrangedCount(), 0);

    f.system.setPresent(id, true);
    f.system.addInterface(id + QStringLiteral("/if0"),
                          {QStringLiteral("/dev/hidraw3"), quint16(0xFFFF), QStringLiteral("Juniper"),
                           QStringLiteral("JU0007"), 0});
    QVERIFY(f.send(Platform::deviceArrival, id));
    f.system.setPresent(id, false);
    QVERIFY(f.send(Platform::deviceRemoveComplete, id));
    QCOMPARE(f.spy.size(), 2);
    QCOMPARE(f.message(0).connectionState, 0);
    QCOMPARE(f.message(0).descriptor.hidPath, QStringLiteral("/dev/hidraw3"));
    QCOMPARE(f.message(1).connectionState, 1);
    QCOMPARE(f.message(1).descriptor.serialNumber, QStringLiteral("JU0007"));
    QCOMPARE(f.clock.arrangedCount(), 0);
}

// A HID node under the device wakes its search at once; one of another device, or one that does not
// qualify, leaves the schedule as it is.
template<typename Events, typename Message> void hidNodeWakesTheSearch()
{
    Fixture<Events, Message> f;
    const QString id = addDevice(f.system, maker, 0x21, QStringLiteral("JU0008"), -1);
    const QString other = addDevice(f.system, maker, 0x21, QStringLiteral("JU0009"), 0xFFFF,
                                    QStringLiteral("PCIROOT(0)#USB(8)"));
    QVERIFY(f.send(Platform::deviceArrival, id));
    QVERIFY(f.send(Platform::hidInterfaceArrival, other));
    f.system.addInterface(id + QStringLiteral("/if0"), {QStringLiteral("/dev/hidraw-cc"), quint16(0x000C),
                                                        QStringLiteral("Keys"), QStringLiteral("JU0008"), 0});
    QVERIFY(f.send(Platform::hidInterfaceArrival, id));
    QCOMPARE(f.spy.size(), 0);
    QCOMPARE(f.clock.arrangedCount(), 1);
    QVERIFY(f.system.hidNodeNotifications);

    f.system.addInterface(id + QStringLiteral("/if0"),
                          {QStringLiteral("/dev/hidraw4"), quint16(0xFFA0), QStringLiteral("Juniper"),
                           QStringLiteral("JU0008"), 0});
    QVERIFY(f.send(Platform::hidInterfaceArrival, id));
    QCOMPARE(f.spy.size(), 1);
    QCOMPARE(f.message(0).descriptor.hidPath, QStringLiteral("/dev/hidraw4"));
    QCOMPARE(f.message(0).descriptor.serialNumber, QStringLiteral("JU0008"));
    QCOMPARE(f.clock.sleeps, QList<int>{500});
    QCOMPARE(f.clock.arrangedCount(), 0);
    QVERIFY(!f.system.hidNodeNotifications);
}

// While one device's search waits, other devices arrive and leave at once, in their order; the
// waiting one is announced when its search ends.
template<typename Events, typename Message> void othersPassWhileOneWaits()
{
    Fixture<Events, Message> f;
    const QString waiting = addDevice(f.system, maker, 0x30, QStringLiteral("SPK2"), -1);
    const QString switcher = addDevice(f.system, maker, 0x21, QStringLiteral("JU0010"), 0xFFFF,
                                       QStringLiteral("PCIROOT(0)#USB(9)"));
    QVERIFY(f.send(Platform::deviceArrival, waiting));
    QVERIFY(f.send(Platform::deviceArrival, switcher));
    f.system.setPresent(switcher, false);
    QVERIFY(f.send(Platform::deviceRemoveComplete, switcher));
    QCOMPARE(f.spy.size(), 2);
    QCOMPARE(f.message(0).connectionState, 0);
    QCOMPARE(f.message(0).descriptor.serialNumber, QStringLiteral("JU0010"));
    QCOMPARE(f.message(1).connectionState, 1);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("no HID interface")));
    f.clock.runAll();
    QCOMPARE(f.spy.size(), 3);
    QCOMPARE(f.message(2).descriptor.productID, quint16(0x30));
}

// The start-up list holds what the first try finds; a device whose search must wait is announced as
// an arrival once the search ends.
template<typename Events, typename Message> void startUpListsWhatIsThere()
{
    Fixture<Events, Message> f;
    addDevice(f.system, maker, 0x21, QStringLiteral("JU0011"), 0xFFFF);
    const QString late =
        addDevice(f.system, maker, 0x21, QStringLiteral("JU0012"), -1, QStringLiteral("PCIROOT(0)#USB(10)"));
    const auto listed = f.events.enumerateAlreadyConnectedDevices();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().serialNumber, QStringLiteral("JU0011"));
    QCOMPARE(f.spy.size(), 0);

    f.system.addInterface(late + QStringLiteral("/if0"),
                          {QStringLiteral("/dev/hidraw5"), quint16(0xFFFF), QStringLiteral("Juniper"),
                           QStringLiteral("JU0012"), 0});
    f.clock.runNext();
    QCOMPARE(f.spy.size(), 1);
    const Message m = f.message(0);
    QCOMPARE(m.connectionState, 0);
    QCOMPARE(m.descriptor.serialNumber, QStringLiteral("JU0012"));
    QCOMPARE(m.descriptor.hidPath, QStringLiteral("/dev/hidraw5"));
    QCOMPARE(m.descriptor.hardwareLocationPath, QStringLiteral("PCIROOT(0)#USB(10)"));
}

} // namespace Kelvara::Testing::HidSearchScenarios

// The slots that run the scenarios over one library's event source and message.
#define KELVARA_HID_SEARCH_SCENARIOS(Events, Message)                                                        \
    void hidSearchWithoutQualifyingInterface_data()                                                          \
    {                                                                                                        \
        Kelvara::Testing::HidSearchScenarios::withoutQualifyingInterface_data();                             \
    }                                                                                                        \
    void hidSearchWithoutQualifyingInterface()                                                               \
    {                                                                                                        \
        Kelvara::Testing::HidSearchScenarios::withoutQualifyingInterface<Events, Message>();                 \
    }                                                                                                        \
    void hidSearchEndedByRemoval()                                                                           \
    {                                                                                                        \
        Kelvara::Testing::HidSearchScenarios::removalEndsTheSearch<Events, Message>();                       \
    }                                                                                                        \
    void hidSearchWokenByNode()                                                                              \
    {                                                                                                        \
        Kelvara::Testing::HidSearchScenarios::hidNodeWakesTheSearch<Events, Message>();                      \
    }                                                                                                        \
    void hidSearchHoldsNoOther()                                                                             \
    {                                                                                                        \
        Kelvara::Testing::HidSearchScenarios::othersPassWhileOneWaits<Events, Message>();                    \
    }                                                                                                        \
    void hidSearchAtStartUp()                                                                                \
    {                                                                                                        \
        Kelvara::Testing::HidSearchScenarios::startUpListsWhatIsThere<Events, Message>();                    \
    }
