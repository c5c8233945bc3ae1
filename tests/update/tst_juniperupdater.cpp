/*
 * Tests the Juniper updater end to end against the emulated bootloader. Each Fixture plugs an
 * UpdateRig, writes a package of a chosen image and runs the updater on an UpdateRun worker. The
 * checks cover the reports the device received, the progress and error strings, and the emulator's
 * log of reboots, blocks and installed image. Scripted faults in the emulator or the HID link
 * cover device errors, cancels at each step, reboots that never return and package errors. Every
 * path that reached the bootloader is expected to end back in normal firmware.
 */
#include "JuniperUpdater.h"
#include "UpdateReport.h"
#include "UpdateRig.h"
#include "UpdateRun.h"

#include "DeviceFactory.h"
#include "EmulatedBus.h"
#include "EmulatedHidDevice.h"
#include "Fault.h"
#include "PrivateDataHomeMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using KelvaraRig::BootloaderEmulator;
using Phase = KelvaraRig::BootloaderEmulator::Phase;

namespace {
// Step texts as the updater announces them, used both to build expected progress entries and to
// pick a step for onAnnouncement.
const QString extraction = QStringLiteral("Firmware package extraction...");
const QString bootloaderReboot = QStringLiteral("Reboot device in Peltrax Bootloader Mode");
const QString preparing = QStringLiteral("Preparing device for update...");
const QString uploading = QStringLiteral("Uploading firmware into device...");
const QString installing = QStringLiteral("Installing update on device...");
const QString normalReboot = QStringLiteral("Reboot device in Peltrax Juniper Mode");

// Same format as UpdateRun's progress entries, so the two compare directly.
QString step(const QString &text, int progression, bool cancellable)
{
    return QStringLiteral("%1|%2|%3").arg(text).arg(progression).arg(cancellable);
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int v : values)
        data.append(char(v));
    return data;
}

QByteArray block(const QByteArray &image, int offset)
{
    // n is the block's payload: 56 bytes, or whatever is left at the end of the image.
    const int n = qMin(56, int(image.size()) - offset);
    // The offset fills three bytes, most significant first, after a zero at index 4; the report is
    // then padded with zeros to 64 bytes.
    QByteArray report =
        bytes({0x00, 0xBB, 0x02, n + 6, 0x00, (offset >> 16) & 0xFF, (offset >> 8) & 0xFF, offset & 0xFF});
    report += image.mid(offset, n);
    report.append(64 - report.size(), '\0');
    return report;
}

QList<int> uploadValues(const QStringList &progress)
{
    QList<int> values;
    for (const QString &entry : progress) {
        // Only the upload step's entries count, and the middle field is the progression value.
        if (entry.startsWith(uploading + QLatin1Char('|')))
            values << entry.section(QLatin1Char('|'), 1, 1).toInt();
    }
    return values;
}
} // namespace

class JuniperUpdaterTest : public QObject
{
    Q_OBJECT

private:
    // One emulated device, an updater for it on a worker thread and a package of the given image.
    struct Fixture
    {
        explicit Fixture(const QString &dir, const QByteArray &image, bool inBootloader = false)
            : rig(inBootloader), package(UpdateRig::writePackage(dir, image)), run(updater)
        {
            // A 5000 limit on the reboot wait keeps a failing test from hanging;
            // deviceThatNeverReturns lowers it.
            JuniperUpdater::Limits limits;
            limits.rebootWaitMs = 5000;
            updater->setLimits(limits);
            updater->setDevice(rig.device.get());
            updater->setPackage(&package);
            // Host 0 makes the updater send bootloader target 0x03, as
            // bootloaderTargetFollowsUSBHost shows.
            rig.device->getDetails()->product()->setActifUSBHost(0);
        }
        ~Fixture()
        {
            // The worker is joined before the updater is deleted, since the updater lives on that
            // thread.
            run.stop();
            delete updater;
        }
        // Runs action on the worker, between the given announcement of step (1 the first) and what
        // follows it.
        void onAnnouncement(const QString &step, int occurrence, std::function<void()> action)
        {
            // A direct connection runs action on the worker inside the emit, before the updater
            // goes past that announcement; seen counts only within this one connection.
            QObject::connect(
                updater, &IUpdater::progressionReady, updater,
                [step, occurrence, action, seen = 0](const QString &text) mutable {
                    if (text == step && ++seen == occurrence)
                        action();
                },
                Qt::DirectConnection);
        }
        // The device object is connected again and the emulator runs its normal firmware.
        bool backInNormalMode()
        {
            // The wait covers the emulator's return delay and the queued reconnect that UpdateRig
            // makes.
            return QTest::qWaitFor(
                [this] { return rig.device->isConnected() && !rig.bootloader->inBootloader(); }, 5000);
        }

        UpdateRig rig;
        QFileInfo package;
        JuniperUpdater *updater = new JuniperUpdater();
        // run must stay declared after updater, because its constructor takes updater and moves it
        // to the worker.
        UpdateRun run;
    };

    QTemporaryDir m_dir;

private slots:
    void initTestCase();
    void cleanup();
    void reportsOfAShortUpdate();
    void fullUpdate_data();
    void fullUpdate();
    void blockOffsets();
    void bootloaderTargetFollowsUSBHost_data();
    void bootloaderTargetFollowsUSBHost();
    void deviceAlreadyInBootloader();
    void deviceErrors_data();
    void deviceErrors();
    void slotPollWaitsForTheSlot();
    void cancel_data();
    void cancel();
    void failedLastChanceRebootAfterCancel();
    void blockWriteFailureEndsUpload();
    void imageThatCannotBeReopened();
    void deviceThatNeverReturns_data();
    void deviceThatNeverReturns();
    void packageErrorsSendNothing_data();
    void packageErrorsSendNothing();
    void setDeviceLetsGoOfThePreviousOne();
};

void JuniperUpdaterTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void JuniperUpdaterTest::cleanup()
{
    KelvaraRig::EmulatedBus::instance().unplug(QString::fromLatin1(UpdateRig::hidPath));
}

void JuniperUpdaterTest::reportsOfAShortUpdate()
{
    const QByteArray image = UpdateRig::image(57);
    Fixture f(m_dir.path(), image);
    QVERIFY(f.run.run());

    // The poll report, expected once after the prepare command and once after the install command.
    const QByteArray poll = bytes({0x00, 0xBB, 0x18, 0x0D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // For 57 bytes the order is: reboot into the bootloader with target 0x03, prepare, poll,
    // blocks at offsets 0 and 56, install, poll, and the reboot back with target 0x00.
    const QList<QByteArray> expected{bytes({0x00, 0xBB, 0x08, 0x02, 0x02, 0x03}),
                                     bytes({0x00, 0xBB, 0x08, 0x02, 0x29, 0x01}),
                                     poll,
                                     block(image, 0),
                                     block(image, 56),
                                     bytes({0x00, 0xBB, 0x08, 0x02, 0x2A, 0x01}),
                                     poll,
                                     bytes({0x00, 0xBB, 0x08, 0x02, 0x02, 0x00})};
    QCOMPARE(f.rig.updateReports(), expected);
    // The second block carries one byte, min(56, 57 - 56), so its length byte is 1 + 6 = 7.
    QCOMPARE(quint8(expected[4][3]), quint8(0x07));

    // Steps are cancellable through the upload and not from the install on; upload runs from 15 to
    // 75 over the two blocks.
    const QStringList steps{
        step(extraction, 0, true),   step(extraction, 5, true),     step(bootloaderReboot, 5, true),
        step(preparing, 10, true),   step(preparing, 15, true),     step(uploading, 15, true),
        step(uploading, 45, true),   step(uploading, 75, true),     step(installing, 75, false),
        step(installing, 99, false), step(normalReboot, 99, false), step(normalReboot, 100, false)};
    QCOMPARE(f.run.progress, steps);
    QCOMPARE(f.run.errors, QStringList());
    // Two reboots: into the bootloader and back.
    QCOMPARE(f.run.reboots, 2);
    QVERIFY(f.backInNormalMode());
}

void JuniperUpdaterTest::fullUpdate_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("uploadProgress");

    // uploadProgress is the exact list of upload values, and an empty list skips that check, as
    // for 1000 bytes.
    QTest::newRow("one full block") << 56 << QList<int>{15, 45};
    QTest::newRow("ten full blocks") << 560 << QList<int>{15, 20, 25, 31, 36, 42, 47, 53, 58, 64, 69};
    QTest::newRow("last block partial") << 1000 << QList<int>();
    // An empty image sends no blocks and announces only the upload's start at 15.
    QTest::newRow("empty image") << 0 << QList<int>{15};
}

void JuniperUpdaterTest::fullUpdate()
{
    QFETCH(int, size);
    QFETCH(QList<int>, uploadProgress);
    const QByteArray image = UpdateRig::image(size);
    Fixture f(m_dir.path(), image);
    QVERIFY(f.run.run());

    QCOMPARE(f.run.errors, QStringList());
    QCOMPARE(f.run.progress.last(), step(normalReboot, 100, false));
    QCOMPARE(f.rig.bootloader->receivedImage(), image);
    QCOMPARE(f.rig.bootloader->installedImage(), image);
    const QList<int> values = uploadValues(f.run.progress);
    if (!uploadProgress.isEmpty())
        QCOMPARE(values, uploadProgress);
    // One announcement per block and one at the end, never going back.
    QCOMPARE(values.size(), (size + 55) / 56 + 1);
    QVERIFY(std::is_sorted(values.begin(), values.end()));
    QVERIFY(f.backInNormalMode());
}

void JuniperUpdaterTest::blockOffsets()
{
    // 70000 is exactly 1250 blocks of 56, so the last block is full.
    const QByteArray image = UpdateRig::image(70000);
    Fixture f(m_dir.path(), image);
    QVERIFY(f.run.run());
    QCOMPARE(f.run.errors, QStringList());

    const QList<quint32> offsets = f.rig.bootloader->blockOffsets();
    QCOMPARE(offsets.size(), 1250);
    for (int i = 0; i < offsets.size(); ++i)
        QCOMPARE(offsets[i], quint32(56 * i));
    const QList<QByteArray> reports = f.rig.updateReports();
    // Index 3 skips the reboot, prepare and poll reports. Block 5 sits at offset 280, 0x000118,
    // and block 1249 at 69944, 0x011138, which gives the offset bytes 5 to 7 compared here.
    QCOMPARE(reports[3 + 5].mid(5, 3), bytes({0x00, 0x01, 0x18}));
    QCOMPARE(reports[3 + 1249].mid(5, 3), bytes({0x01, 0x11, 0x38}));
    QCOMPARE(f.rig.bootloader->installedImage(), image);
    QVERIFY(f.backInNormalMode());
}

void JuniperUpdaterTest::bootloaderTargetFollowsUSBHost_data()
{
    QTest::addColumn<int>("host");
    QTest::addColumn<int>("target");
    QTest::newRow("ROOMPC") << 0 << 0x03;
    QTest::newRow("LAPTOP_USBC") << 1 << 0x05;
    QTest::newRow("LAPTOP_USBB") << 2 << 0x04;
    QTest::newRow("OFF") << 3 << 0x00;
    // A host of -1 gives the same target as OFF.
    QTest::newRow("never read") << -1 << 0x00;
}

void JuniperUpdaterTest::bootloaderTargetFollowsUSBHost()
{
    QFETCH(int, host);
    QFETCH(int, target);
    Fixture f(m_dir.path(), UpdateRig::image(100));
    f.rig.device->getDetails()->product()->setActifUSBHost(short(host));
    QVERIFY(f.run.run());
    // The target is the last byte of the first report, the reboot into the bootloader.
    QCOMPARE(f.rig.updateReports().first(), bytes({0x00, 0xBB, 0x08, 0x02, 0x02, target}));
    QVERIFY(f.backInNormalMode());
}

void JuniperUpdaterTest::deviceAlreadyInBootloader()
{
    const QByteArray image = UpdateRig::image(200);
    Fixture f(m_dir.path(), image, true);
    QVERIFY(f.run.run());
    QCOMPARE(f.run.errors, QStringList());
    // Starting in the bootloader, the updater opens with the prepare command and reboots only
    // once, back to target 0x00.
    QCOMPARE(f.rig.updateReports().first(), bytes({0x00, 0xBB, 0x08, 0x02, 0x29, 0x01}));
    QVERIFY(!f.run.progress.join(QLatin1Char('\n')).contains(bootloaderReboot));
    QCOMPARE(f.run.reboots, 1);
    QCOMPARE(f.rig.bootloader->rebootTargets(), QList<quint8>{0x00});
    QCOMPARE(f.rig.bootloader->installedImage(), image);
    QVERIFY(f.backInNormalMode());
}

void JuniperUpdaterTest::deviceErrors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<int>("blocksSent");

    // 300 bytes: blocks 0 to 5.
    enum
    {
        PrepareStatus,
        PrepareSlotCode,
        BlockStatus,
        InstallStatus,
        InstallSlotCode
    };
    const QString notInit = QStringLiteral("Error while device preparating - cannot init device slot 1");
    const QString slotFailed =
        QStringLiteral("Error while preparing device - failed to configure slot device");

    QTest::newRow("prepare busy") << int(PrepareStatus) << 1 << QStringList{preparing + "|" + notInit} << 0;
    QTest::newRow("prepare error") << int(PrepareStatus) << 5 << QStringList{preparing + "|" + notInit} << 0;
    QTest::newRow("prepare slot error code")
        << int(PrepareSlotCode) << 5 << QStringList{preparing + "|" + slotFailed} << 0;
    // For block rows the value packs the block index in the high byte and the status in the low
    // byte, which deviceErrors splits again.
    QTest::newRow("first block busy")
        << int(BlockStatus) << (0 << 8 | 1) << QStringList{uploading + "|device not responding - busy"} << 2;
    // A failing block k leaves k + 2 blocks sent in this table: 2 for block 0, 5 for block 3.
    QTest::newRow("middle block busy")
        << int(BlockStatus) << (3 << 8 | 1) << QStringList{uploading + "|device not responding - busy"} << 5;
    QTest::newRow("middle block error")
        << int(BlockStatus) << (3 << 8 | 4) << QStringList{uploading + "|error while sending data"} << 5;
    // A status on the last block, block 5 of 0 to 5, gives no error, and the update completes.
    QTest::newRow("last block error is not fatal") << int(BlockStatus) << (5 << 8 | 4) << QStringList() << 6;
    QTest::newRow("install busy") << int(InstallStatus) << 1 << QStringList{installing + "|" + notInit} << 6;
    QTest::newRow("install slot error code")
        << int(InstallSlotCode) << 7 << QStringList{installing + "|" + slotFailed} << 6;
}

void JuniperUpdaterTest::deviceErrors()
{
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(QStringList, errors);
    QFETCH(int, blocksSent);

    const QByteArray image = UpdateRig::image(300);
    Fixture f(m_dir.path(), image);
    BootloaderEmulator &emulator = *f.rig.bootloader;
    // The cases follow the enum's numeric order, 0 for PrepareStatus up to 4 for InstallSlotCode,
    // so reordering the enum changes which fault a row scripts.
    switch (kind) {
    case 0:
        emulator.setCommandStatus(Phase::Prepare, value);
        break;
    case 1:
        emulator.scriptSlotAnswers(Phase::Prepare, {{0, quint32(value)}});
        break;
    case 2:
        emulator.scriptBlockStatus(value >> 8, value & 0xFF);
        break;
    case 3:
        emulator.setCommandStatus(Phase::Install, value);
        break;
    case 4:
        emulator.scriptSlotAnswers(Phase::Install, {{0, quint32(value)}});
        break;
    }
    QVERIFY(f.run.run());

    QCOMPARE(f.run.errors, errors);
    QCOMPARE(emulator.blockOffsets().size(), blocksSent);
    // Every ending brings the device back to its normal firmware.
    QCOMPARE(emulator.rebootTargets(), (QList<quint8>{0x03, 0x00}));
    QCOMPARE(f.run.reboots, 2);
    // The image is installed exactly when no error was reported.
    QCOMPARE(emulator.installedImage().isEmpty(), !errors.isEmpty());
    QVERIFY(f.backInNormalMode());
}

void JuniperUpdaterTest::slotPollWaitsForTheSlot()
{
    Fixture f(m_dir.path(), UpdateRig::image(100));
    // With these answers the prepare command takes three polls instead of one.
    f.rig.bootloader->scriptSlotAnswers(Phase::Prepare, {{0, 0}, {1, 0}});
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(f.run.run());
    QCOMPARE(f.run.errors, QStringList());
    // The time floor shows the polls were spaced out in time, not sent back to back.
    QVERIFY(elapsed.elapsed() >= 1900);
    // Three polls for the prepare command, one for the install.
    QCOMPARE(f.rig.bootloader->slotPolls(), 4);
    QVERIFY(f.backInNormalMode());
}

void JuniperUpdaterTest::cancel_data()
{
    QTest::addColumn<QString>("atStep");
    // Which announcement of that step: 1 the first.
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<QList<quint8>>("rebootTargets");
    QTest::addColumn<bool>("prepareSent");
    QTest::addColumn<int>("blocksSent");
    QTest::addColumn<int>("lastProgress");
    QTest::addColumn<QStringList>("errors");

    const QList<quint8> none;
    const QList<quint8> there{0x03};
    const QList<quint8> thereAndBack{0x03, 0x00};
    // A cancel during extraction ends before any reboot; 0 and 5 are the last progress values
    // announced.
    QTest::newRow("extraction start") << extraction << 1 << none << false << 0 << 0 << QStringList();
    QTest::newRow("extraction done") << extraction << 2 << none << false << 0 << 5 << QStringList();
    // The cancel ends the reboot wait at once, so the device is still away for the reboot back.
    QTest::newRow("bootloader reboot")
        << bootloaderReboot << 1 << there << false << 0 << 5
        << QStringList{"Cancelling Update... Last chance reboot|Reboot device : error when sending command"};
    // From the prepare step on, a cancel still ends with the reboot back to target 0x00.
    QTest::newRow("prepare") << preparing << 1 << thereAndBack << true << 0 << 10 << QStringList();
    QTest::newRow("upload start") << uploading << 1 << thereAndBack << true << 1 << 15 << QStringList();
    // At the third upload announcement three blocks have gone out, and the last value is 35.
    QTest::newRow("third block") << uploading << 3 << thereAndBack << true << 3 << 35 << QStringList();
    // The install step ignores the cancel: all six blocks are sent and the run reaches 100.
    QTest::newRow("install is not cancellable")
        << installing << 1 << thereAndBack << true << 6 << 100 << QStringList();
}

void JuniperUpdaterTest::cancel()
{
    QFETCH(QString, atStep);
    QFETCH(int, occurrence);
    QFETCH(QList<quint8>, rebootTargets);
    QFETCH(bool, prepareSent);
    QFETCH(int, blocksSent);
    QFETCH(int, lastProgress);
    QFETCH(QStringList, errors);

    Fixture f(m_dir.path(), UpdateRig::image(300));
    // Long enough that a device sent away is still away when the updater goes on.
    f.rig.bootloader->setReturnDelay(400);
    f.onAnnouncement(atStep, occurrence, [&f] { f.run.cancel(); });
    QVERIFY(f.run.run());

    QCOMPARE(f.run.errors, errors);
    QCOMPARE(f.rig.bootloader->rebootTargets(), rebootTargets);
    // Reboot and prepare reports both carry 0x08, as the short-update reports show, so a count
    // above the number of reboots means the prepare command went out.
    QCOMPARE(f.rig.hid->receivedCount(0x08) > rebootTargets.size(), prepareSent);
    QCOMPARE(f.rig.bootloader->blockOffsets().size(), blocksSent);
    QCOMPARE(f.run.progress.last().section(QLatin1Char('|'), 1, 1).toInt(), lastProgress);
    QCOMPARE(f.rig.bootloader->installedImage().isEmpty(), lastProgress < 100);
    // With one reboot target the device was left in the bootloader after the failed last-chance
    // reboot, so it is not expected back.
    if (rebootTargets.size() != 1)
        QVERIFY(f.backInNormalMode());
}

void JuniperUpdaterTest::failedLastChanceRebootAfterCancel()
{
    Fixture f(m_dir.path(), UpdateRig::image(300));
    f.onAnnouncement(uploading, 2, [&f] {
        // After this fault no more blocks reach the emulator, so only two are logged and the
        // reboot after the cancel fails.
        f.rig.hid->injectFault(KelvaraRig::Fault::UnplugAfter, 0);
        f.run.cancel();
    });
    QVERIFY(f.run.run());
    QCOMPARE(
        f.run.errors,
        QStringList{"Cancelling Update... Last chance reboot|Reboot device : error when sending command"});
    QCOMPARE(f.rig.bootloader->blockOffsets().size(), 2);
}

void JuniperUpdaterTest::blockWriteFailureEndsUpload()
{
    Fixture f(m_dir.path(), UpdateRig::image(300));
    f.onAnnouncement(uploading, 2, [&f] { f.rig.hid->injectFault(KelvaraRig::Fault::UnplugAfter, 0); });
    QVERIFY(f.run.run());
    // Without a cancel, the failed block is reported first, then the failed last-chance reboot.
    QCOMPARE(f.run.errors,
             (QStringList{uploading + "|error while sending data",
                          "Uploading firmware into device... Last chance reboot|Reboot device : error "
                          "when sending command"}));
    QCOMPARE(f.rig.bootloader->blockOffsets().size(), 2);
    QVERIFY(f.rig.bootloader->installedImage().isEmpty());
}

void JuniperUpdaterTest::imageThatCannotBeReopened()
{
    Fixture f(m_dir.path(), UpdateRig::image(300));
    connect(
        f.updater, &IUpdater::progressionReady, f.updater,
        [&](const QString &text, int value) {
            // The extracted image is removed after extraction and before the upload opens it.
            if (text == preparing && value == 10)
                QFile::remove(FirmwarePackage::extractionFolderFor(f.package) +
                              QStringLiteral("/firmware.bin"));
        },
        Qt::DirectConnection);
    QVERIFY(f.run.run());
    // The message keeps a space after the separator, as the updater sends it.
    QCOMPARE(f.run.errors, QStringList{uploading + "| invalid firmware file - cannot open file"});
    QCOMPARE(f.rig.bootloader->blockOffsets().size(), 0);
    // The upload failure still ends with a reboot to target 0x00.
    QCOMPARE(f.rig.bootloader->rebootTargets().last(), quint8(0x00));
    QVERIFY(f.backInNormalMode());
}

void JuniperUpdaterTest::deviceThatNeverReturns_data()
{
    QTest::addColumn<bool>("leaves");
    QTest::newRow("leaves and stays away") << true;
    QTest::newRow("never leaves") << false;
}

void JuniperUpdaterTest::deviceThatNeverReturns()
{
    QFETCH(bool, leaves);
    Fixture f(m_dir.path(), UpdateRig::image(100));
    JuniperUpdater::Limits limits;
    // A short wait keeps the run quick, since the device is never back in time.
    limits.rebootWaitMs = 300;
    f.updater->setLimits(limits);
    f.rig.bootloader->setLeavesOnReboot(leaves);
    f.rig.bootloader->setReturns(false);
    QVERIFY(f.run.run());
    QCOMPARE(f.run.errors, QStringList{bootloaderReboot + "|Reboot device : device did not reboot in time"});
    // No reboot back after a failed reboot into the bootloader.
    QCOMPARE(f.rig.bootloader->rebootTargets().size(), 1);

    if (leaves)
        return;
    // A late report of the first attempt's wait must not fail the next attempt.
    emit f.rig.device->deviceReconnectionFailed(f.rig.device->uniqueID());
    f.rig.bootloader->setLeavesOnReboot(true);
    f.rig.bootloader->setReturns(true);
    // The second run on the same updater and device must complete.
    QVERIFY(f.run.run());
    QCOMPARE(f.run.errors, QStringList());
    QCOMPARE(f.run.progress.last(), step(normalReboot, 100, false));
    QVERIFY(f.backInNormalMode());
}

void JuniperUpdaterTest::packageErrorsSendNothing_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QString>("error");
    // -1 stands for no package: an empty QFileInfo has an empty base name, so the message ends
    // after the colon.
    QTest::newRow("no package chosen") << -1 << "cannot open firmware package : ";
    QTest::newRow("image too large") << int(UpdateReport::maxImageSize + 1)
                                     << "invalid firmware file - image too large";
}

void JuniperUpdaterTest::packageErrorsSendNothing()
{
    QFETCH(int, imageSize);
    QFETCH(QString, error);
    // qMax keeps the no-package row from asking for a negative size.
    Fixture f(m_dir.path(), QByteArray(qMax(imageSize, 0), 'x'));
    QFileInfo none;
    if (imageSize < 0)
        f.updater->setPackage(&none);
    QVERIFY(f.run.run());
    QCOMPARE(f.run.errors, QStringList{extraction + "|" + error});
    QCOMPARE(f.rig.updateReports(), QList<QByteArray>());
    // Package errors come before any report or reboot.
    QCOMPARE(f.run.reboots, 0);
}

void JuniperUpdaterTest::setDeviceLetsGoOfThePreviousOne()
{
    UpdateRig rig;
    // A second device object to check that signals from a replaced device are not followed.
    std::unique_ptr<Peltrax::Devices::PeltraxDevice> other(
        Peltrax::Devices::DeviceFactory().create(rig.descriptor(0x21), nullptr));
    JuniperUpdater updater;
    QSignalSpy resumed(&updater, &JuniperUpdater::resume);
    updater.setDevice(other.get());
    updater.setDevice(rig.device.get());

    emit other->deviceConnected(QStringLiteral("other"));
    QCOMPARE(resumed.count(), 0);
    emit rig.device->deviceConnected(QStringLiteral("current"));
    QCOMPARE(resumed.count(), 1);
    // Setting no device detaches the current one as well.
    updater.setDevice(nullptr);
    emit rig.device->deviceConnected(QStringLiteral("dropped"));
    QCOMPARE(resumed.count(), 1);

    // A device object deleted under the updater is not used.
    updater.setDevice(rig.device.get());
    const QFileInfo package = UpdateRig::writePackage(m_dir.path(), UpdateRig::image(10));
    // setPackage takes a non-const pointer.
    updater.setPackage(const_cast<QFileInfo *>(&package));
    QSignalSpy errors(&updater, &IUpdater::errorOccurred);
    // The device object is deleted while still set, and update must then stop at the bootloader
    // reboot with one error instead of using it.
    rig.device.reset();
    // update runs here on the test's thread, with no UpdateRun.
    updater.update();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0], (QVariantList{bootloaderReboot, "Reboot device : error when sending command"}));
}

int main(int argc, char **argv)
{
    return execWithPrivateDataHome<JuniperUpdaterTest>(argc, argv);
}

#include "tst_juniperupdater.moc"
