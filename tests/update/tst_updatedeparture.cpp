// A room switcher that leaves during an upload, over the real warehouse, application controller and
// system section controller: the device object is deleted on the GUI thread while the update worker
// sends blocks to it.
#include "ApplicationController.h"
#include "DeviceUpdaterFactory.h"
#include "DiscoveredSwitcher.h"
#include "HIDDeviceBridge.h"
#include "PrivateDataHomeMain.h"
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
    // How long the window may wait. One exchange with a device that answers takes about a
    // millisecond here, and at most one slice of the wait for a reply with one that does not; a hold
    // across a poll's 1 s sleep, or across a whole read (RAW_READ_LIMIT_MS), is far beyond either.
    QTest::addColumn<int>("windowWaitBound");
    using Peltrax::HIDProtocol::HIDDeviceBridge;
    // One exchange is given a whole reply slice, twice over for a machine busy with other builds: a
    // hold across the poll's sleep still goes beyond it.
    const int oneExchange = 2 * HIDDeviceBridge::REPLY_TIMEOUT_MS;
    const int silentReadBound = 4 * HIDDeviceBridge::REPLY_TIMEOUT_MS;
    static_assert(4 * 4 * HIDDeviceBridge::REPLY_TIMEOUT_MS <= HIDDeviceBridge::RAW_READ_LIMIT_MS);
    const QString upload = QStringLiteral("Uploading firmware into device...");
    const QString prepare = QStringLiteral("Preparing device for update...");
    // The usual case: the hardware is gone, then discovery reports it.
    QTest::newRow("unplugged") << true << upload << 20 << -1 << 0
                               << QStringList{"error while sending data", "device cannot accept command"}
                               << oneExchange;
    // Only the object goes. A device that is away does no I/O, so an exchange between its departure
    // and its deletion fails as one with gone hardware does.
    QTest::newRow("object deleted, hardware still answering")
        << false << upload << 20 << -1 << 0
        << QStringList{"error while sending data", "device cannot accept command"} << oneExchange;
    // The worker waits for a reply that does not come: the read ends within its current slice.
    QTest::newRow("object deleted during a read without reply")
        << false << upload << 20 << 60 << 0
        << QStringList{"error while sending data", "device cannot accept command"} << silentReadBound;
    // The worker sleeps between slot polls, holding nothing.
    QTest::newRow("object deleted during the slot poll")
        << false << prepare << 10 << -1 << 3
        << QStringList{"Error while preparing device - cannot write to device",
                       "Error while preparing device - wrong response from device"}
        << oneExchange;
}

void UpdateDepartureTest::departureDuringUpload()
{
    QFETCH(bool, leavesTheBus);
    QFETCH(QString, step);
    QFETCH(int, atProgression);
    QFETCH(int, silentBlock);
    QFETCH(int, pollsBeforeReady);
    QFETCH(QStringList, messages);
    QFETCH(int, windowWaitBound);
    const QFileInfo package = UpdateRig::writePackage(m_dir.path(), UpdateRig::image(40000));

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
        bool removing = false;
        QObject::connect(&controller, &SystemSectionController::updateProgressionReady, &controller,
                         [&](const QString &announced, int progression) {
                             if (announced != step || progression < atProgression || !device || removing)
                                 return;
                             removing = true;
                             // The worker is then waiting for the silent reply, or sleeping after the
                             // first slot poll. A slower worker is only taken away earlier, which the
                             // bound allows as well.
                             if (silentBlock >= 0 || pollsBeforeReady > 0) {
                                 QVERIFY(QTest::qWaitFor([&] {
                                     return silentBlock >= 0
                                                ? switcher.bootloader->blockOffsets().size() > silentBlock + 1
                                                : switcher.bootloader->slotPolls() > 0;
                                 }));
                                 QTest::qWait(100);
                             }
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
    return execWithPrivateDataHome<UpdateDepartureTest>(argc, argv);
}

#include "tst_updatedeparture.moc"
