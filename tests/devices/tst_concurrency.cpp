#include "DeviceFactory.h"
#include "HIDDeviceBridge.h"
#include "JuniperFixture.h"
#include "PeltraxJuniper.h"
#include "Product.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Peltrax;

// The GUI thread sends setting commands while a poller thread reads the details of the same device.
class TestConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void textTransactionsNeverInterleave()
    {
        JuniperFixture rig;
        rig.emulator->setTransactionCheck(true);
        QStringList violations;
        std::mutex violationsMutex;
        rig.emulator->setViolationHook([&](const QString &what) {
            std::lock_guard lock(violationsMutex);
            violations << what;
        });
        Devices::DeviceFactory factory;
        std::unique_ptr<Devices::PeltraxDevice> device(factory.create(rig.descriptor, nullptr));
        auto *juniper = qobject_cast<Devices::PeltraxJuniper *>(device.get());
        QVERIFY(juniper);

        QAtomicInt stop = 0;
        QAtomicInt fetches = 0;
        QScopedPointer<QThread> poller(QThread::create([&] {
            while (!stop.loadRelaxed()) {
                juniper->fetchDetails();
                fetches.fetchAndAddRelaxed(1);
                // The poller pauses between readings; without it the GUI thread would wait long.
                QThread::usleep(500);
            }
        }));
        poller->start();

        int sent = 0;
        QDeadlineTimer deadline(30000);
        for (int i = 0; i < 200 || fetches.loadRelaxed() < 5; ++i) {
            QVERIFY(!deadline.hasExpired());
            QString command = QStringLiteral("OPMODE %1\r\n").arg(i % 3);
            QVERIFY(juniper->writeUARTCommand(&command));
            ++sent;
            // Queued applications of the poller's readings run here, as on the GUI thread; the pause
            // leaves the poller room between two commands, as a user's clicks do.
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        stop.storeRelaxed(1);
        QVERIFY(poller->wait(30000));
        QCoreApplication::processEvents();

        QCOMPARE(violations, QStringList());
        QCOMPARE(rig.emulator->transactionViolations(), 0);
        QVERIFY(fetches.loadRelaxed() >= 5);
        QCOMPARE(rig.emulator->receivedCommands().count(QStringLiteral("STATUS\r\n")), fetches.loadRelaxed());
        QCOMPARE(rig.emulator->receivedCommands().size(), sent + 7 * fetches.loadRelaxed());
        // Every command text arrived whole.
        for (const QString &text : rig.emulator->receivedCommands()) {
            QVERIFY2(text.endsWith(QLatin1String("\r\n")) && text.count(QLatin1String("\r\n")) == 1,
                     qPrintable(text));
        }
    }

    // A worker (poller, update) reads the device's state while the GUI thread's discovery changes it;
    // the ThreadSanitizer build reports any of these reads that is not synchronised.
    void stateReadOnWorkersWhileItChanges()
    {
        JuniperFixture rig;
        Devices::DeviceFactory factory;
        std::unique_ptr<Devices::PeltraxDevice> device(factory.create(rig.descriptor, nullptr));
        QVERIFY(device);
        DeviceDetail::Product *product = device->getDetails()->product();

        std::atomic_bool stop = false;
        std::atomic_int reads = 0;
        QScopedPointer<QThread> worker(QThread::create([&] {
            while (!stop) {
                const bool busy = device->isOnBootloaderMode() || device->isOnPeltraxBootloaderMode() ||
                                  !device->isConnected() || int(product->getCurrentUSBHost()) > 2;
                Q_UNUSED(busy)
                ++reads;
                QThread::usleep(50);
            }
        }));
        worker->start();
        for (int i = 0; i < 40 || reads < 20; ++i) {
            Devices::DeviceDescriptor descriptor = rig.descriptor;
            descriptor.isOnPeltraxBootloaderMode = i % 2 == 1;
            device->setConnectionState(Infrastructure::ConnectionState(1));
            device->updateDescriptor(descriptor);
            device->setConnectionState(Infrastructure::ConnectionState(0));
            product->setActifUSBHost(short(i % 4));
            QCoreApplication::processEvents();
        }
        stop = true;
        QVERIFY(worker->wait(10000));
        QVERIFY(device->isConnected());
    }

    // A worker inside its exchanges (the poller, an update) when the device goes away or moves to
    // another node reaches its old node no more once the change has returned, though another device
    // takes that node at once. Going away is the kernel's order: the node goes, another device has it,
    // and only then does the device hear of its removal; the newcomer receives nothing meanwhile.
    void workerLeavesTheOldNode_data()
    {
        QTest::addColumn<bool>("away");
        QTest::newRow("the device goes away") << true;
        QTest::newRow("the device moves to another node") << false;
    }
    void workerLeavesTheOldNode()
    {
        QFETCH(bool, away);
        JuniperFixture rig;
        auto &bus = KelvaraRig::EmulatedBus::instance();
        Devices::DeviceFactory factory;
        std::unique_ptr<Devices::PeltraxDevice> device(factory.create(rig.descriptor, nullptr));
        std::atomic_bool stop = false;
        std::atomic_int attempts = 0;
        QScopedPointer<QThread> worker(QThread::create([&] {
            while (!stop) {
                device->getUSBControllerRegister(Devices::DeviceRegisters(5));
                ++attempts;
                QThread::msleep(1);
            }
        }));
        const auto moreAttempts = [&](int count) {
            const int target = attempts + count;
            return QTest::qWaitFor([&] { return attempts >= target; }, 30000);
        };
        worker->start();
        QVERIFY(moreAttempts(5));

        KelvaraRig::HidIdentity identity = rig.device->identity();
        std::shared_ptr<KelvaraRig::EmulatedHidDevice> oldNode;
        std::shared_ptr<KelvaraRig::EmulatedHidDevice> newNode;
        if (away) {
            bus.unplug(identity.path);
            identity.serialNumber = QStringLiteral("NEWCOMER");
            oldNode = bus.plug(identity, std::make_shared<KelvaraRig::JuniperEmulator>());
            QVERIFY(moreAttempts(20));
            QCOMPARE(oldNode->receivedCount(), 0);
            device->setConnectionState(Infrastructure::ConnectionState(1));
        } else {
            oldNode = rig.device;
            identity.path = QStringLiteral("/dev/hidraw-juniper1");
            newNode = bus.plug(identity, std::make_shared<KelvaraRig::JuniperEmulator>());
            Devices::DeviceDescriptor moved = rig.descriptor;
            moved.hidPath = identity.path;
            device->updateDescriptor(moved);
        }
        const int opens = oldNode->openCount();
        const int reports = oldNode->receivedCount();
        const int newReports = newNode ? newNode->receivedCount() : 0;
        QVERIFY(moreAttempts(20));
        stop = true;
        QVERIFY(worker->wait(10000));
        QCOMPARE(oldNode->openCount(), opens);
        QCOMPARE(oldNode->receivedCount(), reports);
        if (newNode)
            QVERIFY(newNode->receivedCount() > newReports);
    }

    void theCheckSeesAnInterleave()
    {
        // Without the device's transaction lock two threads' texts would mix; the emulator must see it.
        JuniperFixture rig;
        rig.emulator->setTransactionCheck(true);
        auto shared = rig.shared();
        HIDProtocol::HIDDeviceBridge bridge(shared);
        bridge.setInterruptFlag(true);
        QVERIFY(bridge.clearUARTBuffer());
        QScopedPointer<QThread> other(QThread::create([&] {
            QString text = QStringLiteral("VOUT 1\r\n");
            bridge.UARTWrite(&text);
        }));
        other->start();
        QVERIFY(other->wait(5000));
        QVERIFY(rig.emulator->transactionViolations() > 0);
    }
};

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
