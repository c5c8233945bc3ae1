#include "ControllerFixture.h"
#include "DetailsPoller.h"
#include "DeviceExchanges.h"
#include "EmulatedHidDevice.h"
#include "HIDDeviceBridge.h"
#include "JuniperController.h"
#include "Product.h"
#include "ThreadNames.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using Peltrax::Devices::PeltraxDevice;

// A room switcher that takes its time over every text command.
class SlowJuniper : public KelvaraRig::JuniperEmulator
{
public:
    std::atomic<int> delayMs{0};
    std::atomic<int> commandsBegun{0};

protected:
    QString run(KelvaraRig::EmulatedHidDevice &device, const QString &command) override
    {
        ++commandsBegun;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return JuniperEmulator::run(device, command);
    }
};

// A room switcher that hangs: from the first text command that starts with the given text on, none
// of its UART reads (report 0x0B) gets a reply.
class HangingJuniper : public KelvaraRig::JuniperEmulator
{
public:
    explicit HangingJuniper(QString from) : m_from(std::move(from)) {}

    std::atomic<bool> hanging{false};

protected:
    QString run(KelvaraRig::EmulatedHidDevice &device, const QString &command) override
    {
        if (!hanging && command.startsWith(m_from)) {
            hanging = true;
            device.injectFault(KelvaraRig::Fault::NoReply, 100000, 0, 0x0B);
        }
        return hanging ? QString() : JuniperEmulator::run(device, command);
    }

private:
    const QString m_from;
};

// The poller and the room-switcher controller over device objects on the emulated bus.
class tst_DetailsPoller : public QObject
{
    Q_OBJECT

private:
    EmulatedRoomSwitchers m_bus;
    Peltrax::Devices::DeviceFactory m_factory;
    // Deleted as their owner deletes them: once no thread is inside an exchange with them.
    std::vector<std::unique_ptr<PeltraxDevice, PeltraxDevice::Deleter>> m_devices;

    PeltraxDevice *device(const QString &serial, bool inMakersBootloader = false)
    {
        m_devices.emplace_back(m_factory.create(
            m_bus.add(serial, inMakersBootloader ? 0xFE : 0x21, inMakersBootloader), nullptr));
        return m_devices.back().get();
    }

    int statusReads(const QString &serial) const
    {
        return static_cast<int>(
            m_bus.emulators[serial]->receivedCommands().count(QStringLiteral("STATUS\r\n")));
    }

    // Waits until what was handed to the device so far is done.
    [[nodiscard]] static bool settled(PeltraxDevice *device)
    {
        bool done = false;
        QObject context;
        DeviceExchanges::of(device)->whenDone(&context, [&done](bool) { done = true; });
        return QTest::qWaitFor([&done] { return done; }, 30000);
    }

private slots:
    void cleanup()
    {
        m_devices.clear();
        KelvaraRig::EmulatedBus::instance().clear();
        m_bus.emulators.clear();
        m_bus.devices.clear();
    }

    // Each device's exchange thread says whose it is: the end of the serial number, as much as fits
    // in the 15 characters Linux keeps.
    void exchangeThreadIsNamedAfterItsDevice()
    {
        PeltraxDevice *longSerial = device(QStringLiteral("JNP20240917001"));
        PeltraxDevice *shortSerial = device(QStringLiteral("JNP7"));
        DeviceExchanges::of(longSerial);
        DeviceExchanges::of(shortSerial);
        const QStringList names = KelvaraRig::threadNames();
        QVERIFY2(names.contains(QStringLiteral("xchg 0240917001")), qPrintable(names.join(QLatin1Char(','))));
        QVERIFY2(names.contains(QStringLiteral("xchg JNP7")), qPrintable(names.join(QLatin1Char(','))));
    }

    void readsAboutOncePerSecond()
    {
        DetailsPoller poller;
        QElapsedTimer clock;
        clock.start();
        poller.setDevice(device("JU1"));
        QTRY_COMPARE_WITH_TIMEOUT(statusReads("JU1"), 1, 10000);
        // Pauses never end early, so these bounds hold however slow the machine is.
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(statusReads("JU1"), 2, 10000);
        QVERIFY(clock.elapsed() >= 2000);
        poller.stop();
        QVERIFY(!poller.isPolling());
    }

    void stopRightAfterStartReadsNothing()
    {
        DetailsPoller poller;
        PeltraxDevice *switcher = device("JU1");
        poller.setDevice(switcher);
        poller.stop();
        QVERIFY(!poller.isPolling());
        poller.start();
        poller.stop();
        QVERIFY(!poller.isPolling());
        QVERIFY(settled(switcher));
        QCOMPARE(statusReads("JU1"), 0);
    }

    void startWithoutDeviceOnlyPauses()
    {
        DetailsPoller poller;
        poller.start();
        QVERIFY(poller.isPolling());
        poller.stop();
        QVERIFY(!poller.isPolling());
    }

    void stopDuringSlowReadReturnsAfterOneExchange()
    {
        // STATUS and six queries: a whole read takes at least seven delays, one exchange one delay.
        constexpr int delayMs = 300;
        PeltraxDevice *switcher = device("JU1");
        auto slow = std::make_shared<SlowJuniper>();
        slow->delayMs = delayMs;
        m_bus.devices["JU1"]->setPersonality(slow);
        m_bus.emulators["JU1"] = slow;
        QSignalSpy opMode(switcher->getDetails()->product(),
                          &Peltrax::DeviceDetail::Product::operationModeChanged);

        DetailsPoller poller;
        poller.setDevice(switcher);
        QTRY_COMPARE_WITH_TIMEOUT(slow->commandsBegun.load(), 1, 10000);
        QElapsedTimer clock;
        clock.start();
        poller.stop();
        QVERIFY(!poller.isPolling());
        // The stopped read ends with its exchange in progress: a command handed over now goes
        // out once that one is done, well before a whole read would be.
        bool sent = false;
        DeviceExchanges::of(switcher)->send(QStringLiteral("VOUT 1\r\n"), this,
                                            [&sent](bool) { sent = true; });
        QTRY_VERIFY_WITH_TIMEOUT(sent, 10000);
        QVERIFY2(clock.elapsed() < 5 * delayMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(slow->receivedCommands(), QStringList({"STATUS\r\n", "VOUT 1\r\n"}));
        QCoreApplication::processEvents();
        QCOMPARE(opMode.count(), 0);

        // A new start reads again: that read runs to its end and is applied.
        slow->delayMs = 0;
        poller.start();
        QTRY_COMPARE_WITH_TIMEOUT(opMode.count(), 1, 10000);
        QCOMPARE(switcher->getDetails()->product()->getOperationMode(), QStringLiteral("RoomPC with BYOD"));
        poller.stop();
    }

    void qmlStartAndStopReachThePoller()
    {
        qmlRegisterType<DetailsPoller>("PollerTest", 1, 0, "DetailsPoller");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import PollerTest\nDetailsPoller { function go() { start() } function halt() { stop() } }",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *poller = qobject_cast<DetailsPoller *>(object.get());
        poller->setDevice(device("JU1"));
        poller->stop();
        QMetaObject::invokeMethod(object.get(), "go");
        QTRY_COMPARE_WITH_TIMEOUT(statusReads("JU1"), 1, 10000);
        QVERIFY(poller->isPolling());
        QMetaObject::invokeMethod(object.get(), "halt");
        QVERIFY(!poller->isPolling());
    }

    void setDevice_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<int>("deviceChanges");
        // Whether start() then polls: it only pauses while the device is away or unset, and never
        // polls a device in the maker's bootloader, which answers no text command.
        QTest::addColumn<bool>("pollingAfterStart");
        QTest::newRow("another normal device") << "other" << true << 1 << true;
        QTest::newRow("the same device again") << "same" << true << 0 << true;
        QTest::newRow("device in the maker's bootloader") << "bootloader" << false << 1 << false;
        QTest::newRow("disconnected device") << "disconnected" << false << 1 << true;
        QTest::newRow("no device") << "none" << false << 1 << true;
    }

    void setDevice()
    {
        QFETCH(QString, next);
        QFETCH(bool, polling);
        QFETCH(int, deviceChanges);
        QFETCH(bool, pollingAfterStart);
        DetailsPoller poller;
        PeltraxDevice *first = device("JU1");
        poller.setDevice(first);
        QVERIFY(poller.isPolling());
        QSignalSpy changes(&poller, &DetailsPoller::deviceChanged);

        PeltraxDevice *replacement = nullptr;
        if (next == "other") {
            replacement = device("JU2");
        } else if (next == "same") {
            replacement = first;
        } else if (next == "bootloader") {
            replacement = device("JU2", true);
        } else if (next == "disconnected") {
            replacement = device("JU2");
            replacement->setConnectionState(Peltrax::Infrastructure::ConnectionState(1));
        }
        poller.setDevice(replacement);
        QCOMPARE(poller.device(), replacement);
        QCOMPARE(poller.isPolling(), polling);
        QCOMPARE(changes.size(), deviceChanges);
        poller.stop();
        poller.start();
        QCOMPARE(poller.isPolling(), pollingAfterStart);
    }

    void runOnceInBackground_data()
    {
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("inMakersBootloader");
        QTest::addColumn<int>("reads");
        QTest::newRow("connected device") << true << true << false << 1;
        QTest::newRow("disconnected device") << true << false << false << 0;
        QTest::newRow("device in the maker's bootloader") << true << true << true << 0;
        QTest::newRow("no device") << false << false << false << 0;
    }

    void runOnceInBackground()
    {
        QFETCH(bool, withDevice);
        QFETCH(bool, connected);
        QFETCH(bool, inMakersBootloader);
        QFETCH(int, reads);
        PeltraxDevice *switcher = device("JU1", inMakersBootloader);
        if (!connected)
            switcher->setConnectionState(Peltrax::Infrastructure::ConnectionState(1));
        {
            DetailsPoller poller;
            if (withDevice)
                poller.setDevice(switcher);
            poller.stop();
            poller.runOnceInBackground();
            // Destroying the poller ends the background read: it must have read by then.
            if (reads > 0)
                QTRY_COMPARE_WITH_TIMEOUT(statusReads("JU1"), reads, 10000);
        }
        QVERIFY(settled(switcher));
        QCOMPARE(statusReads("JU1"), reads);
    }

    void backgroundReadEndsAtOnce_data()
    {
        QTest::addColumn<QString>("hangsOn");
        QTest::addColumn<QString>("end");
        for (const char *hangsOn : {"STATUS", "EDID"}) {
            for (const char *end :
                 {"another device", "no device", "stop", "destructor", "the device deleted"}) {
                QTest::addRow("%s unanswered, %s", hangsOn, end)
                    << QString::fromLatin1(hangsOn) << QString::fromLatin1(end);
            }
        }
    }

    // A background read waits on a switcher that stops answering, at its first command or once
    // STATUS is answered: whatever ends it returns at once, and the read is over within a step of
    // its waits, not the reply's deadline: a command handed over then goes out at once, and the
    // owner's deletion of the device waits no longer. The read applies nothing.
    void backgroundReadEndsAtOnce()
    {
        QFETCH(QString, hangsOn);
        QFETCH(QString, end);
        // Not even the reply's wait in progress holds it: that wait began at most one poll of the
        // wait for the hang before the clock started, so a wait left to run out overruns the bound
        // on every try; a machine busy elsewhere can only add time, so there are up to three tries.
        const qint64 bound = Peltrax::HIDProtocol::HIDDeviceBridge::REPLY_TIMEOUT_MS * 3 / 4;
        PeltraxDevice *other = device("JU2");
        qint64 elapsed = 0;
        for (int tries = 0; tries < 3 && (tries == 0 || elapsed >= bound); ++tries) {
            const QString serial = QStringLiteral("JU1%1").arg(tries);
            PeltraxDevice *switcher = device(serial);
            QSignalSpy opMode(switcher->getDetails()->product(),
                              &Peltrax::DeviceDetail::Product::operationModeChanged);
            auto hanging = std::make_shared<HangingJuniper>(hangsOn);
            m_bus.devices[serial]->setPersonality(hanging);
            m_bus.emulators[serial] = hanging;
            auto poller = std::make_unique<DetailsPoller>();
            poller->setDevice(switcher);
            poller->stop();
            poller->runOnceInBackground();
            QTRY_VERIFY_WITH_TIMEOUT(hanging->hanging, 10000);
            QElapsedTimer clock;
            clock.start();
            if (end == "another device") {
                poller->setDevice(other);
            } else if (end == "no device") {
                poller->setDevice(nullptr);
            } else if (end == "stop") {
                poller->stop();
            } else if (end == "destructor") {
                poller.reset();
            } else {
                m_devices.erase(
                    std::find_if(m_devices.begin(), m_devices.end(),
                                 [switcher](const auto &owned) { return owned.get() == switcher; }));
                elapsed = clock.elapsed();
                continue;
            }
            QVERIFY(clock.elapsed() < bound);
            bool sent = false;
            DeviceExchanges::of(switcher)->send(QStringLiteral("VOUT 1\r\n"), this,
                                                [&sent](bool) { sent = true; });
            QTRY_VERIFY_WITH_TIMEOUT(sent, 10000);
            elapsed = clock.elapsed();
            QCoreApplication::processEvents();
            QCOMPARE(opMode.count(), 0);
        }
        QVERIFY2(elapsed < bound, qPrintable(QString::number(elapsed)));
    }

    void rebootReportOfTheRoomSwitcherController()
    {
        JuniperController controller;
        controller.reboot(); // without a device: nothing
        PeltraxDevice *switcher = device("JU1", true);
        controller.setDevice(switcher);
        QCOMPARE(controller.device(), switcher);
        auto emulated = m_bus.devices["JU1"];
        emulated->clearLog();
        controller.reboot();
        QTRY_COMPARE_WITH_TIMEOUT(emulated->receivedCount(), 1, 10000);
        const QList<QByteArray> reports = emulated->receivedReports();
        QCOMPARE(reports.first().left(6), QByteArray("\x00\xBB\x08\x02\x02\x00", 6));
    }

    void controllerLetsGoOfDeletedDevice()
    {
        JuniperController controller;
        controller.setDevice(device("JU1"));
        m_devices.clear();
        QCOMPARE(controller.device(), nullptr);
        controller.reboot();
    }
};

QTEST_GUILESS_MAIN(tst_DetailsPoller)
#include "tst_detailspoller.moc"
