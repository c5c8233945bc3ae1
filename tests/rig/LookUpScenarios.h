#pragma once

#include "EmulatedBus.h"
#include "JuniperEmulator.h"

#include <QDeadlineTimer>
#include <QScopedPointer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

// Look-ups of a warehouse's devices over the emulated bus, written once for both device libraries.
// Harness is a test's own set-up of one library's warehouse with its real factory: member warehouse,
// plugIn and plugOut (a connection message for a descriptor), and the type Descriptor. Device is that
// library's device base class.
namespace KelvaraRig::LookUpScenarios {

template<typename Descriptor> Descriptor juniper(const QString &serial, int node, quint16 productId = 0x21)
{
    Descriptor d;
    d.hardwareLocationPath = QStringLiteral("LOC-%1").arg(node);
    d.vendorID = 0x2F8A;
    d.productID = productId;
    d.productName = QStringLiteral("Juniper");
    d.serialNumber = serial;
    d.hidPath = QStringLiteral("/dev/hidraw-lookup-%1").arg(node);
    d.isOnPeltraxBootloaderMode = productId == 0xFE;
    return d;
}

// The room switcher onto the bus under its descriptor's HID path, then its arrival.
template<typename Harness, typename Descriptor>
std::shared_ptr<EmulatedHidDevice> plug(Harness &h, const Descriptor &d)
{
    auto hid = EmulatedBus::instance().plug(
        HidIdentity{d.hidPath, d.vendorID, d.productID, d.serialNumber, d.productName, QString(), 0},
        std::make_shared<JuniperEmulator>());
    h.plugIn(d);
    return hid;
}

// Off the bus, then its removal, which names no HID path.
template<typename Harness, typename Descriptor> void unplug(Harness &h, Descriptor d)
{
    EmulatedBus::instance().unplug(d.hidPath);
    d.hidPath.clear();
    h.plugOut(d);
}

// A device asked for by name is one that can talk when one by that name can: a connected one before
// one that is away, in the table's order among equals.
template<typename Harness, typename Device> void byNameAConnectedDeviceFirst()
{
    using Descriptor = typename Harness::Descriptor;
    Harness h;
    const auto firstSwitcher = juniper<Descriptor>(QStringLiteral("JU0070"), 0);
    const auto secondSwitcher = juniper<Descriptor>(QStringLiteral("JU0071"), 1);
    plug(h, firstSwitcher);
    const auto secondOnTheBus = plug(h, secondSwitcher);
    Device *first = h.warehouse.getDeviceByID(QStringLiteral("JU0070"));
    Device *second = h.warehouse.getDeviceByID(QStringLiteral("JU0071"));
    QVERIFY(first && second);
    QCOMPARE(h.warehouse.getDeviceByName(QStringLiteral("Juniper")), first);

    unplug(h, firstSwitcher);
    QVERIFY(!first->isConnected());
    Device *named = h.warehouse.getDeviceByName(QStringLiteral("Juniper"));
    QCOMPARE(named, second);
    const int reports = secondOnTheBus->receivedCount();
    QString command = QStringLiteral("OPMODE 2\r\n");
    QVERIFY(named->writeUARTCommand(&command));
    QVERIFY(secondOnTheBus->receivedCount() > reports);

    // Both away: the first again.
    unplug(h, secondSwitcher);
    QCOMPARE(h.warehouse.getDeviceByName(QStringLiteral("Juniper")), first);
    QCOMPARE(h.warehouse.getDeviceByName(QStringLiteral("Aspen")), nullptr);
}

// Another thread (a poller, an update, a host's worker) looks the devices up by name and by
// identity and uses them, reading their name and serial number and sending a command, while the
// warehouse's thread plugs them in and out, moves them to other nodes and through the maker's
// bootloader. The ThreadSanitizer build reports any access that the two threads do not order.
template<typename Harness, typename Device> void usedFromAnotherThread()
{
    using Descriptor = typename Harness::Descriptor;
    Harness h;
    const QStringList serials{QStringLiteral("JU0080"), QStringLiteral("JU0081")};
    std::atomic_bool stop = false;
    std::atomic_int used = 0;
    std::atomic_int sent = 0;
    QScopedPointer<QThread> worker(QThread::create([&] {
        for (int i = 0; !stop; ++i) {
            Device *device = i % 2 ? h.warehouse.getDeviceByName(QStringLiteral("Juniper"))
                                   : h.warehouse.getDeviceByID(serials.at(i / 2 % serials.size()));
            // What a host shows of the device, then a command while it can take one (in the maker's
            // bootloader it takes none).
            if (device && device->name() == QLatin1String("Juniper") &&
                serials.contains(device->serialNumber()) && device->isConnected()) {
                ++used;
                QString command = QStringLiteral("OPMODE 2\r\n");
                if (!device->isOnPeltraxBootloaderMode() && device->writeUARTCommand(&command))
                    ++sent;
            }
        }
    }));
    worker->start();
    const QDeadlineTimer deadline(120000);
    // After each arrival the worker uses the device that came, with nothing else on this thread
    // between.
    const auto letWorkerRun = [&] {
        const int done = used;
        while (used < done + 2 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
    };
    for (int round = 0; round < 10 && !deadline.hasExpired(); ++round) {
        for (int i = 0; i < serials.size(); ++i) {
            const QString &serial = serials.at(i);
            const int node = round * 10 + i * 4;
            plug(h, juniper<Descriptor>(serial, node));
            letWorkerRun();
            unplug(h, juniper<Descriptor>(serial, node));
            plug(h, juniper<Descriptor>(serial, node + 1, 0xFE));
            letWorkerRun();
            unplug(h, juniper<Descriptor>(serial, node + 1, 0xFE));
            plug(h, juniper<Descriptor>(serial, node + 2));
            letWorkerRun();
            unplug(h, juniper<Descriptor>(serial, node + 2));
        }
    }
    stop = true;
    QVERIFY(worker->wait(30000));
    QVERIFY(!deadline.hasExpired());
    QVERIFY(sent > 0);
    QCOMPARE(h.warehouse.connectedDevices().size(), serials.size());
}

} // namespace KelvaraRig::LookUpScenarios
