#include "DeviceFactory.h"
#include "HIDDeviceBridge.h"
#include "JuniperFixture.h"
#include "PeltraxJuniper.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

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
