// A room switcher that leaves during an upload, over the real warehouse, application controller and
// system section controller: the device object is deleted on the GUI thread while the update worker
// sends blocks to it.
#include "ApplicationController.h"
#include "DeviceUpdaterFactory.h"
#include "DiscoveredSwitcher.h"
#include "HIDDeviceBridge.h"
#include "SystemSectionController.h"
#include "UpdateRig.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Peltrax::Devices::PeltraxDevice;

class UpdateDepartureTest : public QObject
{
    Q_OBJECT

private slots:
    void departureDuringUpload_data();
    void departureDuringUpload();

private:
    QTemporaryDir m_dir;
};

void UpdateDepartureTest::departureDuringUpload_data()
{
    QTest::addColumn<bool>("leavesTheBus");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("atProgression");
    QTest::addColumn<int>("silentBlock");
    QTest::addColumn<int>("pollsBeforeReady");
    QTest::addColumn<QStringList>("messages");
    const QString upload = QStringLiteral("Uploading firmware into device...");
    const QString prepare = QStringLiteral("Preparing device for update...");
    // The usual case: the hardware is gone, then discovery reports it.
    QTest::newRow("unplugged") << true << upload << 20 << -1 << 0
                               << QStringList{"error while sending data", "device cannot accept command"};
    // Only the object goes: every refusal comes from the device object being deleted.
    QTest::newRow("object deleted, hardware still answering")
        << false << upload << 20 << -1 << 0 << QStringList{"error while sending data"};
    // The worker waits for a reply that does not come: the read ends at the revoke.
    QTest::newRow("object deleted during a read without reply")
        << false << upload << 20 << 60 << 0 << QStringList{"error while sending data"};
    // The worker sleeps between slot polls, holding nothing.
    QTest::newRow("object deleted during the slot poll")
        << false << prepare << 10 << -1 << 3
        << QStringList{"Error while preparing device - cannot write to device",
                       "Error while preparing device - wrong response from device"};
}

void UpdateDepartureTest::departureDuringUpload()
{
    QFETCH(bool, leavesTheBus);
    QFETCH(QString, step);
    QFETCH(int, atProgression);
    QFETCH(int, silentBlock);
    QFETCH(int, pollsBeforeReady);
    QFETCH(QStringList, messages);
    const QFileInfo package = UpdateRig::writePackage(m_dir.path(), UpdateRig::image(40000));
    // The window waits for one exchange at most: a report, and one slice of the wait for its reply.
    // A hold across a whole read (up to RAW_READ_LIMIT_MS) or a poll's 1 s sleep is far beyond this.
    const qint64 windowWaitBound = 4 * Peltrax::HIDProtocol::HIDDeviceBridge::REPLY_TIMEOUT_MS;
    static_assert(4 * Peltrax::HIDProtocol::HIDDeviceBridge::REPLY_TIMEOUT_MS * 4 <=
                  Peltrax::HIDProtocol::HIDDeviceBridge::RAW_READ_LIMIT_MS);

    for (int round = 0; round < 4; ++round) {
        FakeConnectionEvents events;
        Peltrax::Devices::DeviceFactory deviceFactory;
        Peltrax::Infrastructure::DeviceWarehouse warehouse(&events, &deviceFactory, false);
        ApplicationController application(&warehouse);
        DiscoveredSwitcher switcher(events, QStringLiteral("JNP%1").arg(round), true);
        switcher.bootloader->setLinkLatency(std::chrono::microseconds(400));
        if (silentBlock >= 0)
            switcher.bootloader->dropBlockReply(silentBlock);
        switcher.bootloader->scriptSlotAnswers(
            KelvaraRig::BootloaderEmulator::Phase::Prepare,
            QList<KelvaraRig::BootloaderEmulator::SlotAnswer>(pollsBeforeReady, {0, 0}));
        events.plugIn(switcher.descriptor());
        application.select(0);
        QPointer<PeltraxDevice> device = application.selectedDevice();
        QVERIFY(device);

        DeviceUpdaterFactory updaters;
        SystemSectionController controller;
        controller.setUpdaterFactory(&updaters);
        controller.setDevice(device);
        controller.selectFile(QUrl::fromLocalFile(package.absoluteFilePath()).toString());
        QSignalSpy errors(&controller, &SystemSectionController::errorOccurred);
        QSignalSpy finished(&controller, &SystemSectionController::finished);

        // Under way (for the upload, a few blocks in, where the silent reply is awaited), the
        // switcher leaves while the worker is inside an exchange, a read or a sleep.
        qint64 windowWait = -1;
        QObject::connect(&controller, &SystemSectionController::updateProgressionReady, &controller,
                         [&](const QString &announced, int progression) {
                             if (announced != step || progression < atProgression || !device)
                                 return;
                             QElapsedTimer removal;
                             removal.start();
                             if (leavesTheBus)
                                 KelvaraRig::EmulatedBus::instance().unplug(switcher.descriptor().hidPath);
                             events.plugOut(switcher.descriptor());
                             windowWait = removal.elapsed();
                         });
        QVERIFY(controller.updateDevice());
        QVERIFY(finished.wait(20000));
        QVERIFY(!device);
        QVERIFY2(windowWait >= 0 && windowWait < windowWaitBound, qPrintable(QString::number(windowWait)));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0].toBool(), false);
        QCOMPARE(errors.count(), 2);
        QCOMPARE(errors[0][0].toString(), step);
        // Hardware that is gone fails the exchange under way: its write, or the read of a reply.
        QVERIFY2(messages.contains(errors[0][1].toString()), qPrintable(errors[0][1].toString()));
        QCOMPARE(errors[1],
                 (QVariantList{step + " Last chance reboot", "Reboot device : error when sending command"}));
        QVERIFY(switcher.bootloader->installedImage().isEmpty());
        QCOMPARE(application.connectedDevices().size(), 0);
    }
}

int main(int argc, char **argv)
{
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QCoreApplication app(argc, argv);
    UpdateDepartureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updatedeparture.moc"
