// A room switcher that leaves during an upload, over the real warehouse, application controller and
// system section controller: the device object is deleted on the GUI thread while the update worker
// sends blocks to it.
#include "ApplicationController.h"
#include "DeviceUpdaterFactory.h"
#include "DiscoveredSwitcher.h"
#include "SystemSectionController.h"
#include "UpdateRig.h"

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
    // The usual case: the hardware is gone, then discovery reports it.
    QTest::newRow("unplugged") << true;
    // Only the object goes: every refusal comes from the device object being deleted.
    QTest::newRow("object deleted, hardware still answering") << false;
}

void UpdateDepartureTest::departureDuringUpload()
{
    QFETCH(bool, leavesTheBus);
    const QFileInfo package = UpdateRig::writePackage(m_dir.path(), UpdateRig::image(40000));
    const QString upload = QStringLiteral("Uploading firmware into device...");

    for (int round = 0; round < 4; ++round) {
        FakeConnectionEvents events;
        Peltrax::Devices::DeviceFactory deviceFactory;
        Peltrax::Infrastructure::DeviceWarehouse warehouse(&events, &deviceFactory, false);
        ApplicationController application(&warehouse);
        DiscoveredSwitcher switcher(events, QStringLiteral("JNP%1").arg(round), true);
        switcher.bootloader->setLinkLatency(std::chrono::microseconds(100));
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

        // A few blocks in, the switcher leaves while the worker is between a write and a read.
        QObject::connect(&controller, &SystemSectionController::updateProgressionReady, &controller,
                         [&](const QString &step, int progression) {
                             if (step != upload || progression < 20 || !device)
                                 return;
                             if (leavesTheBus)
                                 KelvaraRig::EmulatedBus::instance().unplug(switcher.descriptor().hidPath);
                             events.plugOut(switcher.descriptor());
                         });
        QVERIFY(controller.updateDevice());
        QVERIFY(finished.wait(20000));
        QVERIFY(!device);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0].toBool(), false);
        QCOMPARE(errors.count(), 2);
        QCOMPARE(errors[0][0].toString(), upload);
        // Hardware that is gone fails the exchange under way: its write, or the read of a reply.
        const QStringList expected =
            leavesTheBus ? QStringList{"error while sending data", "device cannot accept command"}
                         : QStringList{"error while sending data"};
        QVERIFY2(expected.contains(errors[0][1].toString()), qPrintable(errors[0][1].toString()));
        QCOMPARE(errors[1], (QVariantList{upload + " Last chance reboot",
                                          "Reboot device : error when sending command"}));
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
