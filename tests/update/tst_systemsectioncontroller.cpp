#include "DeviceUpdaterFactory.h"
#include "JuniperUpdater.h"
#include "SystemSectionController.h"
#include "UpdateRig.h"

#include "DeviceFactory.h"
#include "EmulatedBus.h"
#include "JuniperEmulator.h"
#include "PrivateDataHomeMain.h"
#include "ThreadNames.h"
#include "ZipMaker.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using KelvaraRig::BootloaderEmulator;
using Peltrax::Devices::PeltraxPID;
using Peltrax::Infrastructure::ConnectionState;

namespace {
// Knows no product at all.
class EmptyFactory : public IUpdaterFactory
{
public:
    IUpdater *createUpdater(PeltraxPID) override
    {
        ++requests;
        return nullptr;
    }
    void registerUpdater(PeltraxPID, Creator) override {}
    int requests = 0;
};

// The registry's updaters, remembered so that a test can watch the worker they run on.
class RecordingFactory : public DeviceUpdaterFactory
{
public:
    IUpdater *createUpdater(PeltraxPID productID) override
    {
        last = DeviceUpdaterFactory::createUpdater(productID);
        made += last ? 1 : 0;
        return last;
    }
    IUpdater *last = nullptr;
    int made = 0;
};

QString fileUrl(const QFileInfo &file)
{
    return QUrl::fromLocalFile(file.absoluteFilePath()).toString();
}

// A second room switcher on the emulated bus, which no update is meant for.
struct OtherSwitcher
{
    static constexpr const char *path = "/dev/hidraw-other";

    explicit OtherSwitcher(const UpdateRig &rig)
    {
        KelvaraRig::HidIdentity identity;
        identity.path = QString::fromLatin1(path);
        identity.vendorId = 0x2B89;
        identity.productId = BootloaderEmulator::normalProductId;
        identity.serialNumber = QStringLiteral("JNP654321");
        identity.product = QStringLiteral("Juniper");
        hid = KelvaraRig::EmulatedBus::instance().plug(
            identity, std::make_shared<BootloaderEmulator>(std::make_shared<KelvaraRig::JuniperEmulator>()));
        Peltrax::Devices::DeviceDescriptor d = rig.descriptor(BootloaderEmulator::normalProductId);
        d.hidPath = identity.path;
        d.serialNumber = identity.serialNumber;
        d.hardwareLocationPath = QStringLiteral("pci-0000:00:14.0-usb-0:3:1.0");
        device.reset(Peltrax::Devices::DeviceFactory().create(d, nullptr));
        device->setConnectionState(ConnectionState(0));
    }
    ~OtherSwitcher()
    {
        device.reset();
        KelvaraRig::EmulatedBus::instance().unplug(QString::fromLatin1(path));
    }
    int updateReports() const
    {
        int count = 0;
        for (const QByteArray &report : hid->receivedReports())
            count += report.size() > 1 && quint8(report[1]) == 0xBB ? 1 : 0;
        return count;
    }

    std::shared_ptr<KelvaraRig::EmulatedHidDevice> hid;
    std::unique_ptr<Peltrax::Devices::PeltraxDevice, Peltrax::Devices::PeltraxDevice::Deleter> device;
};

// A controller that a test destroys while it runs.
std::unique_ptr<SystemSectionController> controllerFor(IUpdaterFactory *factory, UpdateRig &rig,
                                                       const QFileInfo &package)
{
    auto controller = std::make_unique<SystemSectionController>();
    controller->setUpdaterFactory(factory);
    controller->setDevice(rig.device.get());
    controller->selectFile(fileUrl(package));
    return controller;
}
} // namespace

class SystemSectionControllerTest : public QObject
{
    Q_OBJECT

private:
    struct Fixture
    {
        explicit Fixture(const QString &dir, int imageSize = 300, bool inBootloader = false)
            : rig(inBootloader), package(UpdateRig::writePackage(dir, UpdateRig::image(imageSize)))
        {
            rig.device->getDetails()->product()->setActifUSBHost(0);
            controller.setUpdaterFactory(&factory);
            controller.setDevice(rig.device.get());
            controller.selectFile(fileUrl(package));
            QObject::connect(&controller, &SystemSectionController::updateProgressionReady,
                             [this](const QString &, int value) { progress << value; });
        }
        // The run has ended and the worker has stopped.
        bool finished(int lastProgress)
        {
            return QTest::qWaitFor(
                [&] { return !progress.isEmpty() && progress.last() == lastProgress && !workerRuns(); },
                20000);
        }
        bool workerRuns() const { return factory.last && factory.last->thread()->isRunning(); }
        bool backInNormalMode()
        {
            return QTest::qWaitFor(
                [this] { return rig.device->isConnected() && !rig.bootloader->inBootloader(); }, 5000);
        }

        UpdateRig rig;
        QFileInfo package;
        RecordingFactory factory;
        SystemSectionController controller;
        QList<int> progress;
    };

    QTemporaryDir m_dir;

private slots:
    void cleanup();
    void registry_data();
    void registry();
    void registrationReplacesTheEarlierOne();
    void selectFile_data();
    void selectFile();
    void successfulUpdate();
    void doubleStartRunsOnce();
    void cleanThenUpdateAgain();
    void noPackageFailsAtExtraction();
    void restartAfterAnError();
    void retryWithTheRightPackage();
    void restartWaitsForTheRunsEnd();
    void oneRestartPerUserAction_data();
    void oneRestartPerUserAction();
    void givingUpEndsTheFailedRun();
    void returnInTheBootloader_data();
    void returnInTheBootloader();
    void cancelBeforeTheRunBegins();
    void retryPreventingError();
    void cancelDuringUpload();
    void cancelWithoutUpdater();
    void nothingStartsWithoutUpdaterOrDevice();
    void deviceChangeReachesTheUpdater();
    void packageBelongsToItsDevice_data();
    void packageBelongsToItsDevice();
    void retryBelongsToTheFailingDevice_data();
    void retryBelongsToTheFailingDevice();
    void departureDuringTheRunIsSaid_data();
    void departureDuringTheRunIsSaid();
    void destructionWaitsForTheWorker();
    void workerIsNamedAfterItsDevice();
    void everyRunEndsOnce_data();
    void everyRunEndsOnce();
    void destructionCancelsFirst_data();
    void destructionCancelsFirst();
};

void SystemSectionControllerTest::cleanup()
{
    KelvaraRig::EmulatedBus::instance().unplug(QString::fromLatin1(UpdateRig::hidPath));
}

void SystemSectionControllerTest::registry_data()
{
    QTest::addColumn<int>("productId");
    QTest::addColumn<bool>("hasUpdater");
    QTest::newRow("room switcher") << 0x21 << true;
    QTest::newRow("room switcher in the bootloader") << 0xFE << true;
    QTest::newRow("capture model") << 0x04 << false;
    QTest::newRow("unknown") << 0x33 << false;
}

void SystemSectionControllerTest::registry()
{
    QFETCH(int, productId);
    QFETCH(bool, hasUpdater);
    DeviceUpdaterFactory factory;
    std::unique_ptr<IUpdater> first(factory.createUpdater(PeltraxPID(productId)));
    std::unique_ptr<IUpdater> second(DeviceUpdaterFactory().createUpdater(PeltraxPID(productId)));
    QCOMPARE(bool(qobject_cast<JuniperUpdater *>(first.get())), hasUpdater);
    if (hasUpdater) {
        QVERIFY(first != second);
        QCOMPARE(first->parent(), nullptr);
    }
}

void SystemSectionControllerTest::registrationReplacesTheEarlierOne()
{
    DeviceUpdaterFactory factory;
    int made = 0;
    factory.registerUpdater(PeltraxPID(0x77), [&made] {
        ++made;
        return new JuniperUpdater();
    });
    // Every factory shares the registry.
    delete DeviceUpdaterFactory().createUpdater(PeltraxPID(0x77));
    factory.registerUpdater(PeltraxPID(0x77), [] { return nullptr; });
    QCOMPARE(factory.createUpdater(PeltraxPID(0x77)), nullptr);
    QCOMPARE(made, 1);
}

void SystemSectionControllerTest::selectFile_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("drive path") << "file:///C:/fw/update.zip"
                                << "update.zip";
    QTest::newRow("local path") << "file:///home/user/fw/update.final.zip"
                                << "update.final.zip";
    QTest::newRow("escaped characters") << "file:///tmp/fw%20v2/new%20update.zip"
                                        << "new update.zip";
}

void SystemSectionControllerTest::selectFile()
{
    QFETCH(QString, url);
    QFETCH(QString, fileName);
    SystemSectionController controller;
    QCOMPARE(controller.parsedSelectedFileName(), QString());
    QSignalSpy changed(&controller, &SystemSectionController::parsedFileNameChanged);
    controller.selectFile(url);
    QCOMPARE(controller.parsedSelectedFileName(), fileName);
    QCOMPARE(controller.property("parsedSelectedFileName").toString(), fileName);
    QCOMPARE(changed.count(), 1);
}

void SystemSectionControllerTest::successfulUpdate()
{
    Fixture f(m_dir.path(), 1000);
    QSignalSpy reboots(&f.controller, &SystemSectionController::rebootRequested);
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    f.controller.updateDevice();
    QVERIFY(f.workerRuns());
    QVERIFY(f.finished(100));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(reboots.count(), 2);
    QCOMPARE(f.progress.first(), 0);
    QCOMPARE(f.rig.bootloader->installedImage(), UpdateRig::image(1000));
    QVERIFY(f.backInNormalMode());
}

void SystemSectionControllerTest::doubleStartRunsOnce()
{
    Fixture f(m_dir.path());
    f.controller.updateDevice();
    f.controller.updateDevice();
    QVERIFY(f.finished(100));
    QCOMPARE(f.progress.count(0), 1);
    QCOMPARE(f.rig.bootloader->rebootTargets(), (QList<quint8>{0x03, 0x00}));
    QVERIFY(f.backInNormalMode());
}

void SystemSectionControllerTest::cleanThenUpdateAgain()
{
    Fixture f(m_dir.path());
    f.controller.updateDevice();
    QVERIFY(f.finished(100));
    QVERIFY(f.backInNormalMode());

    f.controller.clean();
    f.progress.clear();
    f.controller.updateDevice();
    QVERIFY(f.finished(100));
    QCOMPARE(f.progress.first(), 0);
    QCOMPARE(f.rig.bootloader->rebootTargets().size(), 4);
    QCOMPARE(f.factory.made, 1);
    QVERIFY(f.backInNormalMode());
}

void SystemSectionControllerTest::noPackageFailsAtExtraction()
{
    UpdateRig rig;
    DeviceUpdaterFactory factory;
    SystemSectionController controller;
    controller.setUpdaterFactory(&factory);
    controller.setDevice(rig.device.get());
    QSignalSpy errors(&controller, &SystemSectionController::errorOccurred);
    controller.updateDevice();
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors[0], (QVariantList{"Firmware package extraction...", "cannot open firmware package : "}));
    QCOMPARE(rig.updateReports(), QList<QByteArray>());
}

void SystemSectionControllerTest::restartAfterAnError()
{
    Fixture f(m_dir.path());
    f.rig.bootloader->scriptBlockStatus(2, 1);
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    QSignalSpy restart(&f.controller, &SystemSectionController::updateShouldBeRestarted);
    f.controller.updateDevice();
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors[0][0].toString(), QStringLiteral("Uploading firmware into device..."));
    QTRY_VERIFY(!f.workerRuns());

    // The last chance reboot brings the device back: one restart request, and no second.
    QTRY_COMPARE(restart.count(), 1);
    QVERIFY(f.backInNormalMode());
    emit f.rig.device->deviceConnected(f.rig.device->uniqueID());
    QCOMPARE(restart.count(), 1);

    // A successful run asks for nothing when the device comes back.
    f.rig.bootloader->scriptBlockStatus(2, 0);
    f.controller.updateDevice();
    QVERIFY(f.finished(100));
    QVERIFY(f.backInNormalMode());
    QCOMPARE(restart.count(), 1);
}

// A wrong package fails before any reboot; Retry with the right one is one whole update, and the
// first run's failure asks for no restart when the device comes back during the retried run.
void SystemSectionControllerTest::retryWithTheRightPackage()
{
    Fixture f(m_dir.path(), 3000);
    const QFileInfo wrong(m_dir.filePath(QStringLiteral("wrong.zip")));
    QList<ZipMaker::Entry> entries = ZipMaker::package(UpdateRig::image(3000));
    entries[0].content = ZipMaker::ini("firmware.bin", ZipMaker::sha256Hex("another image"));
    QVERIFY(ZipMaker::write(wrong.filePath(), entries));
    f.controller.selectFile(fileUrl(wrong));
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    QSignalSpy finished(&f.controller, &SystemSectionController::finished);
    QSignalSpy restart(&f.controller, &SystemSectionController::updateShouldBeRestarted);
    QVERIFY(f.controller.updateDevice());
    QVERIFY(finished.wait());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0][1].toString(), QStringLiteral("invalid firmware file - integrity checksum failed"));
    QCOMPARE(f.rig.bootloader->rebootTargets(), QList<quint8>());

    f.controller.selectFile(fileUrl(f.package));
    bool restartDuringTheRun = false;
    QObject::connect(&f.controller, &SystemSectionController::updateShouldBeRestarted, &f.controller,
                     [&] { restartDuringTheRun = restartDuringTheRun || f.workerRuns(); });
    QVERIFY(f.controller.updateDevice());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished[1][0].toBool(), true);
    QVERIFY(f.backInNormalMode());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(restart.count(), 0);
    QVERIFY(!restartDuringTheRun);
    QCOMPARE(f.rig.bootloader->rebootTargets(), (QList<quint8>{0x03, 0x00}));
    QCOMPARE(f.rig.bootloader->receivedImage(), UpdateRig::image(3000));
    QCOMPARE(f.rig.bootloader->installedImage(), UpdateRig::image(3000));
}

// A return of the device while a failed run is still finishing is answered once that run is over.
void SystemSectionControllerTest::restartWaitsForTheRunsEnd()
{
    Fixture f(m_dir.path());
    f.controller.selectFile(QString());
    QStringList events;
    QObject::connect(&f.controller, &SystemSectionController::errorOccurred, &f.controller, [&] {
        events << QStringLiteral("error");
        emit f.rig.device->deviceConnected(f.rig.device->uniqueID());
    });
    QObject::connect(&f.controller, &SystemSectionController::finished, &f.controller,
                     [&] { events << QStringLiteral("finished"); });
    QObject::connect(&f.controller, &SystemSectionController::updateShouldBeRestarted, &f.controller,
                     [&] { events << QStringLiteral("restart"); });
    QVERIFY(f.controller.updateDevice());
    QTRY_COMPARE(events, (QStringList{"error", "finished", "restart"}));
}

void SystemSectionControllerTest::oneRestartPerUserAction_data()
{
    QTest::addColumn<bool>("stuckInBootloader");
    QTest::addColumn<QList<quint8>>("reboots");
    QTest::addColumn<QStringList>("errorTitles");
    const QString upload = QStringLiteral("Uploading firmware into device...");
    const QString lastChance = QStringLiteral("Uploading firmware into device... Last chance reboot");
    QTest::newRow("back in its firmware")
        << false << QList<quint8>{0x03, 0x00, 0x03, 0x00} << QStringList{upload, upload};
    // Every reboot ends in the bootloader: each run's end tells so, after its last chance reboot.
    QTest::newRow("stuck in its bootloader")
        << true << QList<quint8>{0x00, 0x00} << QStringList{upload, lastChance, upload, lastChance};
}

// A device that fails at the same block every time: the user's run is restarted once when the
// device comes back, and the restarted run's failure restarts nothing. Each run ends once its last
// chance reboot is over.
void SystemSectionControllerTest::oneRestartPerUserAction()
{
    QFETCH(bool, stuckInBootloader);
    QFETCH(QList<quint8>, reboots);
    QFETCH(QStringList, errorTitles);
    Fixture f(m_dir.path(), 1000, stuckInBootloader);
    f.rig.bootloader->setBackInBootloader(stuckInBootloader);
    f.rig.bootloader->scriptBlockStatus(4, 2);
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    QSignalSpy finished(&f.controller, &SystemSectionController::finished);
    QSignalSpy restart(&f.controller, &SystemSectionController::updateShouldBeRestarted);
    // As the page answers it.
    QObject::connect(
        &f.controller, &SystemSectionController::updateShouldBeRestarted, &f.controller,
        [&] { QVERIFY(f.controller.restartUpdate()); }, Qt::QueuedConnection);
    QVERIFY(f.controller.updateDevice());
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 2, 60000);
    // The restarted run ended with the device back: no return is left to answer.
    QVERIFY(f.rig.device->isConnected());
    QTest::qWait(100);
    QCOMPARE(finished.count(), 2);
    QCOMPARE(restart.count(), 1);
    QCOMPARE(f.rig.bootloader->preparations(), 2);
    QCOMPARE(f.rig.bootloader->rebootTargets(), reboots);
    QStringList titles;
    for (const QList<QVariant> &error : std::as_const(errors))
        titles << error[0].toString();
    QCOMPARE(titles, errorTitles);
    if (stuckInBootloader)
        QCOMPARE(errors.last()[1].toString(),
                 QStringLiteral("The device restarted in its bootloader: the update was not installed."));
    QVERIFY(!f.workerRuns());
}

// Given up while the failed run awaits its last chance reboot: the run ends without waiting for a
// device that stays away, tells nothing more, and no return restarts it.
void SystemSectionControllerTest::givingUpEndsTheFailedRun()
{
    Fixture f(m_dir.path(), 1000);
    f.rig.bootloader->scriptBlockStatus(4, 2);
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    QSignalSpy finished(&f.controller, &SystemSectionController::finished);
    QSignalSpy restart(&f.controller, &SystemSectionController::updateShouldBeRestarted);
    QObject::connect(&f.controller, &SystemSectionController::errorOccurred, &f.controller, [&] {
        f.rig.bootloader->setReturns(false);
        f.controller.clean();
    });
    QVERIFY(f.controller.updateDevice());
    // Far sooner than the reboot wait's own bound, boot delay and margin.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished[0][0].toBool(), false);
    QCOMPARE(f.rig.bootloader->rebootTargets(), (QList<quint8>{0x03, 0x00}));
    emit f.rig.device->deviceConnected(f.rig.device->uniqueID());
    QTest::qWait(50);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(restart.count(), 0);
    QVERIFY(!f.workerRuns());
}

void SystemSectionControllerTest::returnInTheBootloader_data()
{
    QTest::addColumn<QString>("cancelAt");
    QTest::addColumn<QString>("title");
    QTest::newRow("after the installation") << QString() << "Reboot device in Peltrax Juniper Mode";
    QTest::newRow("after a cancel") << "Uploading firmware into device..."
                                    << "Cancelling Update... Last chance reboot";
}

// Coming back in the bootloader from the reboot into the normal firmware is no success: an error
// of its own, the end of the awaited reboot, and no restart.
void SystemSectionControllerTest::returnInTheBootloader()
{
    QFETCH(QString, cancelAt);
    QFETCH(QString, title);
    Fixture f(m_dir.path(), 20000);
    f.rig.bootloader->setLinkLatency(std::chrono::microseconds(200));
    f.rig.bootloader->setBackInBootloader(true);
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    QSignalSpy finished(&f.controller, &SystemSectionController::finished);
    QSignalSpy rebootOver(&f.controller, &SystemSectionController::cancelReboot);
    QSignalSpy restart(&f.controller, &SystemSectionController::updateShouldBeRestarted);
    QObject::connect(&f.controller, &SystemSectionController::updateProgressionReady, &f.controller,
                     [&](const QString &step) {
                         if (step == cancelAt)
                             f.controller.cancelUpdate();
                     });
    QVERIFY(f.controller.updateDevice());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished[0][0].toBool(), false);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0],
             (QVariantList{title, "The device restarted in its bootloader: the update was not installed."}));
    QVERIFY(!f.progress.contains(100));
    QCOMPARE(rebootOver.count(), 1);
    QCOMPARE(f.rig.bootloader->rebootTargets(), (QList<quint8>{0x03, 0x00}));
    QVERIFY(f.rig.device->isConnected());
    QVERIFY(f.rig.device->isOnPeltraxBootloaderMode());
    QTest::qWait(50);
    QCOMPARE(restart.count(), 0);
    QVERIFY(!f.workerRuns());
}

// A cancel between updateDevice and the run's start on the worker ends that run at once; the next
// run starts clean. The first run's package is large, so that a cancel that a busy machine delays
// still comes before the package has been extracted and checked.
void SystemSectionControllerTest::cancelBeforeTheRunBegins()
{
    Fixture f(m_dir.path());
    const QFileInfo large =
        UpdateRig::writePackage(m_dir.path(), UpdateRig::image(8 << 20), QStringLiteral("large.zip"));
    f.controller.selectFile(fileUrl(large));
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    QSignalSpy finished(&f.controller, &SystemSectionController::finished);
    QVERIFY(f.controller.updateDevice());
    f.controller.cancelUpdate();
    QVERIFY(finished.wait());
    QCOMPARE(finished[0][0].toBool(), false);
    QCOMPARE(errors.count(), 0);
    QVERIFY(!f.progress.contains(5));
    QCOMPARE(f.rig.updateReports(), QList<QByteArray>());

    f.controller.selectFile(fileUrl(f.package));
    QVERIFY(f.controller.updateDevice());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished[1][0].toBool(), true);
    QCOMPARE(f.rig.bootloader->installedImage(), UpdateRig::image(300));
    QVERIFY(f.backInNormalMode());
}

void SystemSectionControllerTest::retryPreventingError()
{
    const QString notConnected =
        QStringLiteral("Device is not connected.<br/>Please check the device connectivity and retry.");
    SystemSectionController controller;
    QCOMPARE(controller.getRetryPreventingError(), notConnected);

    UpdateRig rig;
    controller.setDevice(rig.device.get());
    QCOMPARE(controller.getRetryPreventingError(),
             QStringLiteral("This device cannot be updated with a firmware package."));
    DeviceUpdaterFactory factory;
    controller.setUpdaterFactory(&factory);
    QCOMPARE(controller.getRetryPreventingError(), QString());
    rig.device->setConnectionState(ConnectionState(1));
    QCOMPARE(controller.getRetryPreventingError(), notConnected);
    rig.device.reset();
    QCOMPARE(controller.getRetryPreventingError(), notConnected);
}

// The update's worker says whose it is, as much of the end of the serial number as fits in the 15
// characters Linux keeps: here while it waits for the switcher, which never comes back.
void SystemSectionControllerTest::workerIsNamedAfterItsDevice()
{
    UpdateRig rig;
    rig.device->getDetails()->product()->setActifUSBHost(0);
    rig.bootloader->setReturns(false);
    const QFileInfo package = UpdateRig::writePackage(m_dir.path(), UpdateRig::image(100));
    DeviceUpdaterFactory factory;
    auto controller = controllerFor(&factory, rig, package);
    QSignalSpy reboot(controller.get(), &SystemSectionController::rebootRequested);
    QVERIFY(controller->updateDevice());
    QVERIFY(reboot.wait());
    const QStringList names = KelvaraRig::threadNames();
    QVERIFY2(names.contains(QStringLiteral("update NP123456")), qPrintable(names.join(QLatin1Char(','))));
    // Its destruction ends the wait and joins the worker.
    controller.reset();
}

void SystemSectionControllerTest::cancelDuringUpload()
{
    Fixture f(m_dir.path(), 20000);
    // Slow enough that the upload is still under way when the first announcement reaches this thread.
    f.rig.bootloader->setLinkLatency(std::chrono::milliseconds(1));
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    QObject::connect(&f.controller, &SystemSectionController::updateProgressionReady, &f.controller,
                     [&](const QString &step) {
                         if (step == QLatin1String("Uploading firmware into device..."))
                             f.controller.cancelUpdate();
                     });
    f.controller.updateDevice();
    QTRY_VERIFY(f.rig.bootloader->rebootTargets().size() == 2);
    QTRY_VERIFY(!f.workerRuns());
    QCOMPARE(errors.count(), 0);
    // The cancel reaches the worker while it sends: the upload stops well before the end.
    QVERIFY(f.rig.bootloader->blockOffsets().size() < 20000 / 56);
    QVERIFY(f.rig.bootloader->installedImage().isEmpty());
    QVERIFY(f.backInNormalMode());
}

void SystemSectionControllerTest::cancelWithoutUpdater()
{
    SystemSectionController controller;
    QSignalSpy cancel(&controller, &SystemSectionController::cancel);
    controller.cancelUpdate();
    QCOMPARE(cancel.count(), 0);
}

void SystemSectionControllerTest::nothingStartsWithoutUpdaterOrDevice()
{
    UpdateRig rig;
    EmptyFactory empty;
    SystemSectionController controller;
    QSignalSpy progress(&controller, &SystemSectionController::updateProgressionReady);

    // No factory, then no device, then no updater for the product.
    controller.setDevice(rig.device.get());
    controller.updateDevice();
    controller.setUpdaterFactory(&empty);
    controller.setDevice(nullptr);
    controller.updateDevice();
    QCOMPARE(empty.requests, 0);
    controller.setDevice(rig.device.get());
    controller.updateDevice();
    QCOMPARE(empty.requests, 1);

    QTest::qWait(50);
    QCOMPARE(progress.count(), 0);
}

void SystemSectionControllerTest::deviceChangeReachesTheUpdater()
{
    Fixture f(m_dir.path());
    f.controller.updateDevice();
    QVERIFY(f.finished(100));
    QVERIFY(f.backInNormalMode());

    // The device object the updater was made with goes away; a new one takes its place.
    f.rig.device.reset(Peltrax::Devices::DeviceFactory().create(f.rig.descriptor(0x21), nullptr));
    f.rig.device->getDetails()->product()->setActifUSBHost(0);
    f.controller.setDevice(f.rig.device.get());
    f.controller.clean();
    // The package was the gone device's own.
    QCOMPARE(f.controller.parsedSelectedFileName(), QString());
    f.controller.selectFile(fileUrl(f.package));
    f.progress.clear();
    f.controller.updateDevice();
    QVERIFY(f.finished(100));
    QCOMPARE(f.rig.bootloader->rebootTargets().size(), 4);
    QCOMPARE(f.factory.made, 1);
    QVERIFY(f.backInNormalMode());
}

void SystemSectionControllerTest::packageBelongsToItsDevice_data()
{
    QTest::addColumn<QString>("moveTo");
    QTest::addColumn<bool>("kept");
    QTest::newRow("another device") << "other" << false;
    QTest::newRow("no device") << "none" << false;
    QTest::newRow("another device and back") << "other and back" << false;
    QTest::newRow("the same device again") << "same" << true;
}

// A package chosen for one device is gone once another one is selected: nothing shows it, and an
// Upload, for whichever device is selected then, runs without it and sends the device nothing.
void SystemSectionControllerTest::packageBelongsToItsDevice()
{
    QFETCH(QString, moveTo);
    QFETCH(bool, kept);
    Fixture f(m_dir.path());
    OtherSwitcher other(f.rig);
    QSignalSpy named(&f.controller, &SystemSectionController::parsedFileNameChanged);
    QSignalSpy ended(&f.controller, &SystemSectionController::attemptEnded);
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    if (moveTo == QLatin1String("same"))
        f.controller.setDevice(f.rig.device.get());
    else
        f.controller.setDevice(moveTo == QLatin1String("none") ? nullptr : other.device.get());
    if (moveTo == QLatin1String("other and back"))
        f.controller.setDevice(f.rig.device.get());
    QCOMPARE(f.controller.parsedSelectedFileName(), kept ? f.package.fileName() : QString());
    QCOMPARE(named.count(), kept ? 0 : 1);
    QCOMPARE(ended.isEmpty(), kept);
    if (kept)
        return;

    QSignalSpy finished(&f.controller, &SystemSectionController::finished);
    f.controller.setDevice(other.device.get());
    QVERIFY(f.controller.updateDevice());
    QVERIFY(finished.wait());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0][1].toString(), QStringLiteral("cannot open firmware package : "));
    QCOMPARE(other.updateReports(), 0);
    QCOMPARE(f.rig.updateReports(), QList<QByteArray>());
}

void SystemSectionControllerTest::retryBelongsToTheFailingDevice_data()
{
    QTest::addColumn<QString>("movedAt");
    QTest::addColumn<QString>("moveTo");
    for (const char *at : {"error", "end"}) {
        for (const char *to : {"other", "none", "other and back"})
            QTest::addRow("at the run's %s, to %s", at, to) << at << to;
    }
}

// A run fails on one device; another one is selected, during the run (at its error) or after it.
// Neither the failing device's return nor the page's Retry or automatic restart starts a run, for
// the device selected then or for the failing one: no update report reaches any device.
void SystemSectionControllerTest::retryBelongsToTheFailingDevice()
{
    QFETCH(QString, movedAt);
    QFETCH(QString, moveTo);
    Fixture f(m_dir.path());
    OtherSwitcher other(f.rig);
    f.rig.bootloader->scriptBlockStatus(2, 1);
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    QSignalSpy finished(&f.controller, &SystemSectionController::finished);
    QSignalSpy restart(&f.controller, &SystemSectionController::updateShouldBeRestarted);
    QSignalSpy reboots(&f.controller, &SystemSectionController::rebootRequested);
    const auto move = [&] {
        f.controller.setDevice(moveTo == QLatin1String("none") ? nullptr : other.device.get());
        if (moveTo == QLatin1String("other and back"))
            f.controller.setDevice(f.rig.device.get());
    };
    // At the run's end the device is back from its last chance reboot, and a restart is asked for:
    // the page would start it 300 ms later.
    if (movedAt == QLatin1String("error"))
        QObject::connect(&f.controller, &SystemSectionController::errorOccurred, &f.controller, move);
    else
        QObject::connect(&f.controller, &SystemSectionController::updateShouldBeRestarted, &f.controller,
                         move);
    QVERIFY(f.controller.updateDevice());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished[0][0].toBool(), false);
    QVERIFY(f.backInNormalMode());
    QCOMPARE(restart.count(), movedAt == QLatin1String("end") ? 1 : 0);
    const qsizetype reportsOfTheRun = f.rig.updateReports().size();
    const qsizetype rebootsOfTheRun = reboots.count();

    // The failing device back once more, then the page's Retry and its automatic restart.
    emit f.rig.device->deviceConnected(f.rig.device->uniqueID());
    QTest::qWait(100);
    QCOMPARE(restart.count(), movedAt == QLatin1String("end") ? 1 : 0);
    QVERIFY(!f.controller.retryUpdate());
    QVERIFY(!f.controller.restartUpdate());
    if (moveTo == QLatin1String("other"))
        QCOMPARE(f.controller.getRetryPreventingError(),
                 QStringLiteral("The update was begun for another device."));
    QVERIFY(!f.workerRuns());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(reboots.count(), rebootsOfTheRun);
    QCOMPARE(other.updateReports(), 0);
    QCOMPARE(f.rig.updateReports().size(), reportsOfTheRun);
    QCOMPARE(f.controller.parsedSelectedFileName(), QString());
}

void SystemSectionControllerTest::departureDuringTheRunIsSaid_data()
{
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<bool>("selectionMoves");
    QTest::addColumn<bool>("toOther");
    QTest::addColumn<bool>("said");
    QTest::newRow("device gone, nothing selected") << true << true << false << true;
    QTest::newRow("device gone, another selected") << true << true << true << true;
    QTest::newRow("another selected, device still there") << false << true << true << false;
    // The window takes the departure for that of the last chance reboot announced after the
    // upload's failure, whose report then cannot be sent.
    QTest::newRow("device gone, kept selected through the reboot") << true << false << false << true;
}

// A run started in the bootloader, where nothing keeps the device listed through a reboot: once its
// device has left, the selection that follows ends the run with an error that says so, or, where
// the window kept the device through a reboot announced meanwhile, the end of that reboot does. Only
// a selection the user made, with the device still there, ends it without a word.
void SystemSectionControllerTest::departureDuringTheRunIsSaid()
{
    QFETCH(bool, leaves);
    QFETCH(bool, selectionMoves);
    QFETCH(bool, toOther);
    QFETCH(bool, said);
    Fixture f(m_dir.path(), 40000, true);
    OtherSwitcher other(f.rig);
    f.rig.bootloader->setLinkLatency(std::chrono::microseconds(400));
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    QSignalSpy lost(&f.controller, &SystemSectionController::attemptLost);
    QSignalSpy finished(&f.controller, &SystemSectionController::finished);
    QStringList reboots;
    QObject::connect(&f.controller, &SystemSectionController::rebootRequested,
                     [&] { reboots << "requested"; });
    QObject::connect(&f.controller, &SystemSectionController::cancelReboot, [&] { reboots << "cancelled"; });
    QVERIFY(f.controller.updateDevice());
    QVERIFY(QTest::qWaitFor([&] { return f.rig.bootloader->blockOffsets().size() > 20; }, 20000));
    if (leaves) {
        KelvaraRig::EmulatedBus::instance().unplug(QString::fromLatin1(UpdateRig::hidPath));
        f.rig.device->setConnectionState(ConnectionState(1));
    }
    if (selectionMoves)
        f.controller.setDevice(toOther ? other.device.get() : nullptr);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished[0][0].toBool(), false);
    if (selectionMoves) {
        // The run's own failure, which the departure caused, is not told on top.
        QCOMPARE(errors.count(), 0);
    } else {
        // Told before the departure was known, and nothing after it: the announced reboot is off.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors[0][0].toString(), QStringLiteral("Uploading firmware into device..."));
        QCOMPARE(reboots, QStringList({"requested", "cancelled"}));
    }
    if (said) {
        QCOMPARE(lost.count(), 1);
        QCOMPARE(lost[0], (QVariantList{"Device disconnected",
                                        "The device was disconnected: the update was not installed."}));
    } else {
        QCOMPARE(lost.count(), 0);
    }
    QVERIFY(f.rig.bootloader->installedImage().isEmpty());
    QCOMPARE(other.updateReports(), 0);
}

void SystemSectionControllerTest::destructionWaitsForTheWorker()
{
    UpdateRig rig;
    rig.device->getDetails()->product()->setActifUSBHost(0);
    rig.bootloader->setReturnDelay(200);
    const QFileInfo package = UpdateRig::writePackage(m_dir.path(), UpdateRig::image(100));
    DeviceUpdaterFactory factory;
    auto controller = controllerFor(&factory, rig, package);
    QSignalSpy reboot(controller.get(), &SystemSectionController::rebootRequested);
    controller->updateDevice();
    QVERIFY(reboot.wait());
    // Mid-run: the worker waits for the device; destruction ends the wait and joins the worker.
    controller.reset();
    QVERIFY(QTest::qWaitFor([&] { return rig.device->isConnected(); }, 5000));
}

void SystemSectionControllerTest::everyRunEndsOnce_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QString>("cancelAt");
    QTest::addColumn<bool>("returnsAfterCancel");
    QTest::addColumn<int>("failingBlock");
    // Slot polls before the prepared slot reports ready.
    QTest::addColumn<int>("slotPolls");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("errorTitles");
    QTest::addColumn<QList<quint8>>("reboots");
    // Large enough that extraction, or the upload, is still under way when its first announcement
    // reaches this thread.
    QTest::newRow("success") << 2000 << QString() << true << -1 << 0 << true << QStringList()
                             << QList<quint8>{0x03, 0x00};
    QTest::newRow("error") << 2000 << QString() << true << 2 << 0 << false
                           << QStringList{"Uploading firmware into device..."} << QList<quint8>{0x03, 0x00};
    QTest::newRow("cancel before the first reboot") << (4 << 20) << "Firmware package extraction..." << true
                                                    << -1 << 0 << false << QStringList() << QList<quint8>();
    // The slot is never ready within the poll's deadline: the cancel ends the poll's wait.
    QTest::newRow("cancel during the slot poll")
        << 2000 << "Preparing device for update..." << true << -1 << 100000 << false << QStringList()
        << QList<quint8>{0x03, 0x00};
    QTest::newRow("cancel during the upload") << 100000 << "Uploading firmware into device..." << true << -1
                                              << 0 << false << QStringList() << QList<quint8>{0x03, 0x00};
    QTest::newRow("cancel, and the device does not come back")
        << 100000 << "Uploading firmware into device..." << false << -1 << 0 << false
        << QStringList{"Cancelling Update... Last chance reboot"} << QList<quint8>{0x03, 0x00};
}

void SystemSectionControllerTest::everyRunEndsOnce()
{
    QFETCH(int, imageSize);
    QFETCH(QString, cancelAt);
    QFETCH(bool, returnsAfterCancel);
    QFETCH(int, failingBlock);
    QFETCH(int, slotPolls);
    QFETCH(bool, ok);
    QFETCH(QStringList, errorTitles);
    QFETCH(QList<quint8>, reboots);
    Fixture f(m_dir.path(), imageSize);
    f.rig.bootloader->setLinkLatency(std::chrono::microseconds(200));
    if (failingBlock >= 0)
        f.rig.bootloader->scriptBlockStatus(failingBlock, 2);
    f.rig.bootloader->scriptSlotAnswers(BootloaderEmulator::Phase::Prepare,
                                        QList<BootloaderEmulator::SlotAnswer>(slotPolls, {0, 0}));
    QSignalSpy errors(&f.controller, &SystemSectionController::errorOccurred);
    QSignalSpy finished(&f.controller, &SystemSectionController::finished);
    bool cancelled = false;
    QObject::connect(&f.controller, &SystemSectionController::updateProgressionReady, &f.controller,
                     [&](const QString &step) {
                         if (cancelled || step != cancelAt)
                             return;
                         cancelled = true;
                         if (!returnsAfterCancel)
                             f.rig.bootloader->setReturns(false);
                         f.controller.cancelUpdate();
                         // Until the run has ended, no other one starts.
                         QVERIFY(!f.controller.updateDevice());
                         QVERIFY(!f.controller.getRetryPreventingError().isEmpty());
                     });
    QObject::connect(&f.controller, &SystemSectionController::rebootRequested, &f.controller, [&] {
        // The device's own reboot timer gives up on a device that stays away.
        if (!returnsAfterCancel && cancelled)
            QTimer::singleShot(50, f.rig.device.get(), [&] {
                emit f.rig.device->deviceReconnectionFailed(f.rig.device->uniqueID());
            });
    });
    QVERIFY(f.controller.updateDevice());
    QVERIFY(finished.wait(60000));
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished[0][0].toBool(), ok);
    QStringList titles;
    for (const QList<QVariant> &error : std::as_const(errors))
        titles << error[0].toString();
    QCOMPARE(titles.mid(0, errorTitles.size()), errorTitles);
    QCOMPARE(f.rig.bootloader->rebootTargets(), reboots);
    // A cancelled run ends once the device is back.
    if (returnsAfterCancel && !reboots.isEmpty())
        QVERIFY(f.rig.device->isConnected());
    QVERIFY(!f.workerRuns());
}

void SystemSectionControllerTest::destructionCancelsFirst_data()
{
    QTest::addColumn<QString>("during");
    QTest::addColumn<QList<quint8>>("reboots");
    // The device is sent back to its normal firmware.
    QTest::newRow("the upload") << "upload" << QList<quint8>{0x03, 0x00};
    // The slot is never ready: the poll would wait for its whole deadline.
    QTest::newRow("the slot poll") << "prepare" << QList<quint8>{0x03, 0x00};
    // Nothing more is sent to a device that is installing.
    QTest::newRow("the installation's slot poll") << "install" << QList<quint8>{0x03};
    // A failed upload's reboot back into the normal firmware, which the run awaits.
    QTest::newRow("the last chance reboot") << "last chance" << QList<quint8>{0x03, 0x00};
}

// Closing the page mid-run returns at once, wherever the run waits.
void SystemSectionControllerTest::destructionCancelsFirst()
{
    QFETCH(QString, during);
    QFETCH(QList<quint8>, reboots);
    using Phase = BootloaderEmulator::Phase;
    UpdateRig rig;
    rig.device->getDetails()->product()->setActifUSBHost(0);
    int imageSize = 1000;
    if (during == QLatin1String("last chance")) {
        rig.bootloader->scriptBlockStatus(4, 2);
    } else if (during == QLatin1String("upload")) {
        rig.bootloader->setLinkLatency(std::chrono::microseconds(500));
        // About ten seconds of upload at this latency.
        imageSize = 600000;
    } else {
        rig.bootloader->scriptSlotAnswers(during == QLatin1String("prepare") ? Phase::Prepare
                                                                             : Phase::Install,
                                          QList<BootloaderEmulator::SlotAnswer>(100000, {0, 0}));
    }
    const QFileInfo package = UpdateRig::writePackage(m_dir.path(), UpdateRig::image(imageSize));
    DeviceUpdaterFactory factory;
    auto controller = controllerFor(&factory, rig, package);
    QSignalSpy progress(controller.get(), &SystemSectionController::updateProgressionReady);
    // The device does not come back from the reboot that follows the error.
    QObject::connect(controller.get(), &SystemSectionController::errorOccurred, controller.get(),
                     [&] { rig.bootloader->setReturns(false); });
    controller->updateDevice();
    // Under way: some blocks sent, or the poll waiting after a few answers (the prepared slot
    // answers the installation's first).
    const int polls = during == QLatin1String("install") ? 3 : 2;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (during == QLatin1String("last chance"))
                return rig.bootloader->rebootTargets().size() == 2 && !rig.device->isConnected();
            return during == QLatin1String("upload") ? !progress.isEmpty() && progress.last()[1].toInt() > 15
                                                     : rig.bootloader->slotPolls() >= polls;
        },
        20000));
    QElapsedTimer closing;
    closing.start();
    controller.reset();
    QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
    QCOMPARE(rig.bootloader->rebootTargets(), reboots);
    QVERIFY(rig.bootloader->installedImage().isEmpty());
}

int main(int argc, char **argv)
{
    return execWithPrivateDataHome<SystemSectionControllerTest>(argc, argv);
}

#include "tst_systemsectioncontroller.moc"
