/*
 * Tests the application controller end to end against emulated room switchers. Each test fills the
 * fake connection events with descriptors, builds a device warehouse and a controller in start(),
 * then plugs devices in and out, selects rows and hands over commands. The controller's signals
 * and each watched device's deletion are written to one ordered log, so a test can compare the
 * exact sequence of list, selection, mode and deletion events. Emulators record the text commands
 * and reports they receive, which lets tests count STATUS reads and show which device a command
 * reached. The last two tests exercise the connected-devices model on its own.
 */
#include "ApplicationController.h"
#include "ConnectedDevicesModel.h"
#include "ControllerFixture.h"
#include "DeviceExchanges.h"
#include "EmulatedHidDevice.h"
#include "HIDDeviceBridge.h"
#include "Product.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using Peltrax::Devices::DeviceDescriptor;
using Peltrax::Devices::PeltraxDevice;

namespace {

// Counts how many recorded text commands equal "STATUS\r\n" exactly, which the tests use as the
// number of status reads a device has received. Commands that only start with STATUS are not
// counted.
int statusReads(const std::shared_ptr<KelvaraRig::JuniperEmulator> &emulator)
{
    // QStringList::count(value) returns a qsizetype; it is narrowed to int so it can be compared
    // with the int columns and counters in the tests.
    return static_cast<int>(emulator->receivedCommands().count(QStringLiteral("STATUS\r\n")));
}

// Waits until everything handed to the device so far is done.
[[nodiscard]] bool settled(PeltraxDevice *device)
{
    // Set by the callback and polled by qWaitFor. The function returns false if nothing reports
    // completion within 30 seconds, and callers wrap it in QVERIFY.
    bool done = false;
    // A local object passed as the callback's context, so the callback is tied to an object that
    // ends with this call.
    QObject context;
    DeviceExchanges::of(device)->whenDone(&context, [&done](bool) { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 30000);
}

// A room switcher whose text side falls silent from the first command that starts with the given
// text on: none of its UART reads (report 0x0B) gets a reply, until it answers again.
class FallingSilentJuniper : public KelvaraRig::JuniperEmulator
{
public:
    // The prefix is matched with startsWith against each command. An empty prefix never triggers
    // silence, which leaves the emulator's answers to whatever faults are injected on the device.
    explicit FallingSilentJuniper(QString from) : m_from(std::move(from)) {}

    // Atomic because tests poll it from the test thread while run() may set it on the emulator's
    // side.
    std::atomic<bool> silent{false};

    // Restores normal answers. Clearing the prefix stops the silence from re-triggering on a later
    // matching command, and clearing the device's faults removes the injected no-reply fault as
    // well.
    void answerAgain(KelvaraRig::EmulatedHidDevice &device)
    {
        // Takes the same mutex as run(), so a command being checked cannot set silent again
        // between these steps.
        std::lock_guard lock(m_mutex);
        m_from.clear();
        silent = false;
        device.clearFaults();
    }

protected:
    // Checks the trigger under the lock, then hands the command to the normal emulator outside it.
    // Once silent, every command gets an empty answer until answerAgain().
    QString run(KelvaraRig::EmulatedHidDevice &device, const QString &command) override
    {
        {
            std::lock_guard lock(m_mutex);
            // The trigger fires once: after silent is set, later commands skip this block, so the
            // fault is injected only once.
            if (!silent && !m_from.isEmpty() && command.startsWith(m_from)) {
                silent = true;
                // Injects a no-reply fault on the UART read report (0x0B), so the text side stops
                // answering at the report level as well as returning no text.
                device.injectFault(KelvaraRig::Fault::NoReply, 100000, 0, 0x0B);
            }
            if (silent)
                return {};
        }
        // Runs outside the lock so the base emulator's work is not serialised against
        // answerAgain().
        return JuniperEmulator::run(device, command);
    }

private:
    std::mutex m_mutex;
    QString m_from;
};

} // namespace

// The controller over the real warehouse and device objects on the emulated bus.
class tst_ApplicationController : public QObject
{
    Q_OBJECT

private:
    // The emulated switchers, by serial number: `devices` holds the emulated HID devices and
    // `emulators` their text personalities. Tests look both up with the serial given to add().
    EmulatedRoomSwitchers m_bus;
    // Descriptors listed in `present` are the devices the warehouse finds at start. plugIn and
    // plugOut announce later arrivals and departures.
    FakeConnectionEvents m_events;
    Peltrax::Devices::DeviceFactory m_factory;
    std::unique_ptr<Peltrax::Infrastructure::DeviceWarehouse> m_warehouse;
    std::unique_ptr<ApplicationController> m_controller;
    // Entries look like "list:N", "selected:ID" or "selected:none", "mode:0" or "mode:1", and
    // "deleted:ID".
    QStringList m_log;

    // Signals of the controller and deletions of devices, in order.
    void start()
    {
        // Built from whatever `present` holds at this moment, so tests set `present` (and any
        // misbehaving personality) before calling start().
        m_warehouse =
            std::make_unique<Peltrax::Infrastructure::DeviceWarehouse>(&m_events, &m_factory, false);
        m_controller = std::make_unique<ApplicationController>(m_warehouse.get());
        // Devices already present are watched before any signal is connected. Devices that arrive
        // later are not watched, so only their list and mode changes are logged, not their
        // deletion.
        for (PeltraxDevice *device : m_warehouse->connectedDevices())
            watch(device);
        // Logs the list size at the moment of the signal, so "list:1" shows the list after a
        // departure has already been applied.
        connect(m_controller.get(), &ApplicationController::connectedDevicesChanged, this,
                [this] { m_log << QStringLiteral("list:%1").arg(m_controller->connectedDevices().size()); });
        connect(m_controller.get(), &ApplicationController::selectedDeviceChanged, this, [this] {
            // Reads the selection while handling the signal. This means a selection still pointing
            // at a deleted device would be read here, which is why the tests check that
            // "selected:none" comes before "deleted:".
            m_log << QStringLiteral("selected:%1")
                         .arg(m_controller->selectedDevice() ? m_controller->selectedDevice()->uniqueID()
                                                             : "none");
        });
        connect(m_controller.get(), &ApplicationController::currentDeviceModeChanged, this,
                [this](bool inBootloader) { m_log << QStringLiteral("mode:%1").arg(inBootloader); });
    }

    // Captures the ID now because QObject::destroyed is emitted from the QObject destructor, after
    // the derived device's own parts are gone, so calling uniqueID() inside the lambda would not
    // be valid.
    void watch(PeltraxDevice *device)
    {
        const QString id = device->uniqueID();
        connect(device, &QObject::destroyed, this, [this, id] { m_log << "deleted:" + id; });
    }

    // Returns the file's URL as text, or an empty string if the file cannot be opened or fully
    // written. An empty result then reaches the controller as an empty URL.
    QString writeFile(const QTemporaryDir &folder, const QByteArray &content)
    {
        const QString path = folder.filePath("edid.bin");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return QUrl::fromLocalFile(path).toString();
    }

    // The second of two switchers, which stays busy, selected with "OPMODE 1" under way and
    // "REBOOT" waiting behind it.
    void queueBehindABusyCommand()
    {
        // Both switchers must be added before misbehavingSecond() looks JU0002 up in the bus maps.
        m_events.present = {m_bus.add("JU0001"), m_bus.add("JU0002")};
        // An empty prefix makes JU0002 answer every report busy, with no silence.
        misbehavingSecond(QString());
        start();
        // Selecting starts the background read of JU0002. The following wait makes sure that read
        // is under way before the commands queue behind it.
        m_controller->select(1);
        const auto busy = m_bus.devices["JU0002"];
        // Because this is a void helper, a failing QVERIFY here only returns from the helper.
        // Callers check QTest::currentTestFailed() afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(busy->receivedCount() > 0, 10000);
        QVERIFY(m_controller->sendUartCommand(QStringLiteral("OPMODE 1\r\n")));
        QVERIFY(m_controller->sendUartCommand(QStringLiteral("REBOOT\r\n")));
        // Waits until a UART write report (0x0A) has reached JU0002, meaning "OPMODE 1" is under
        // way and "REBOOT" is queued behind it.
        QTRY_VERIFY_WITH_TIMEOUT(busy->receivedCount(0x0A) > 0, 10000);
    }

private slots:
    void init()
    {
        m_log.clear();
        m_events.present.clear();
    }

    // The controller is destroyed before the warehouse it was given, and the bus is cleared last,
    // so no device object outlives its emulated node. The maps are also emptied so the next test's
    // add() starts fresh.
    void cleanup()
    {
        m_controller.reset();
        m_warehouse.reset();
        KelvaraRig::EmulatedBus::instance().clear();
        m_bus.emulators.clear();
        m_bus.devices.clear();
    }

    void listsOnlyRoomSwitchers()
    {
        // A descriptor built with a different second argument than the switchers. The tests expect
        // the controller never to list it, nor to log its arrival or departure.
        DeviceDescriptor capture = EmulatedRoomSwitchers::descriptor("AS0001", 0x04);
        m_events.present = {capture, m_bus.add("JU0001")};
        start();
        QCOMPARE(m_controller->connectedDevices().size(), 1);
        QCOMPARE(m_controller->connectedDevices().first()->uniqueID(), QString("JU0001"));

        m_events.plugIn(EmulatedRoomSwitchers::descriptor("AS0002", 0x04));
        m_events.plugOut(capture);
        QCOMPARE(m_log, QStringList());
        // JU0002 is added in the same form select_data calls "device in the maker's bootloader".
        // It is still listed, and it is the only event here that produces a log entry.
        m_events.plugIn(m_bus.add("JU0002", 0xFE, true));
        QCOMPARE(m_log, QStringList({"list:2"}));
        // With a switcher listed, the controller no longer reports the idle state.
        QVERIFY(!m_controller->isInIdleState());
    }

    void arrivalOfListedDeviceIsNotAppendedAgain()
    {
        m_events.present = {m_bus.add("JU0001"), m_bus.add("JU0002")};
        start();
        // A device that reconnects while its reboot is announced comes back as the same object.
        m_controller->select(1);
        // The reboot is announced for the selected JU0002, so its departure and return below must
        // keep the same object in the list.
        m_controller->rebootRequested();
        m_log.clear();
        m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0002"));
        m_events.plugIn(EmulatedRoomSwitchers::descriptor("JU0002"));
        QCOMPARE(m_controller->connectedDevices().size(), 2);
        // Only the mode is announced on return; there is no "list:" entry, since the row was
        // neither removed nor added again.
        QCOMPARE(m_log, QStringList({"mode:0"}));
    }

    void select_data()
    {
        // `reads` is the total number of STATUS reads the selection causes across both switchers.
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("reads");
        // A switcher running its firmware: its mode is announced before the selection, and it gets
        // one status read.
        QTest::newRow("normal device") << 0 << QStringList({"mode:0", "selected:JU0001"}) << 1;
        // The bootloader switcher gets no status read at all, and "mode:1" comes first.
        QTest::newRow("device in the maker's bootloader")
            << 1 << QStringList({"mode:1", "selected:JU0002"}) << 0;
        // An index outside the list changes nothing and announces nothing.
        QTest::newRow("index past the end") << 2 << QStringList() << 0;
        QTest::newRow("negative index") << -1 << QStringList() << 0;
    }

    void select()
    {
        QFETCH(int, index);
        QFETCH(QStringList, expected);
        QFETCH(int, reads);
        // JU0002 is added in the bootloader form, so index 1 is the bootloader row.
        m_events.present = {m_bus.add("JU0001"), m_bus.add("JU0002", 0xFE, true)};
        start();
        m_controller->select(index);
        QCOMPARE(m_log, expected);
        const auto allReads = [this] {
            return statusReads(m_bus.emulators["JU0001"]) + statusReads(m_bus.emulators["JU0002"]);
        };
        // Waits up to 10 seconds for the read count to reach `reads`. When `reads` is 0 this
        // passes at once, which is why the end of the test settles every device and counts again.
        QTRY_COMPARE_WITH_TIMEOUT(allReads(), reads, 10000);
        // Only index 1 puts the controller in the bootloader mode; out-of-range indexes leave it
        // as it was at start.
        QCOMPARE(m_controller->isDeviceOnPeltraxBootloaderMode(), index == 1);

        // Selecting the selected device again reads nothing and says nothing.
        m_log.clear();
        m_controller->select(index);
        QCOMPARE(m_log, QStringList());
        // Waits for every queued exchange to finish before the final count, so a late read caused
        // by the repeat selection would show up in it.
        for (PeltraxDevice *device : m_controller->connectedDevices())
            QVERIFY(settled(device));
        QCOMPARE(allReads(), reads);
    }

    void departureClearsSelectionBeforeDeletion()
    {
        m_events.present = {m_bus.add("JU0001")};
        start();
        m_controller->select(0);
        m_log.clear();
        m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0001"));
        // Order matters: the list shrinks, the selection is cleared, and only then is the device
        // deleted. This way the selection handler never sees a deleted device.
        QCOMPARE(m_log, QStringList({"list:0", "selected:none", "deleted:JU0001"}));
        // With nothing listed and nothing selected, the controller is idle again.
        QVERIFY(m_controller->isInIdleState());
        QCOMPARE(m_controller->selectedDevice(), nullptr);
    }

    void pendingRebootKeepsDeviceUntilItReturns()
    {
        m_events.present = {m_bus.add("JU0001")};
        start();
        m_controller->select(0);
        PeltraxDevice *device = m_controller->selectedDevice();
        // Announces a reboot for the selected device. Its departure must then neither shrink the
        // list nor clear the selection.
        m_controller->rebootRequested();
        m_log.clear();

        m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0001"));
        QCOMPARE(m_log, QStringList());
        QCOMPARE(m_controller->selectedDevice(), device);
        QCOMPARE(m_controller->connectedDevices().size(), 1);

        // Back in the maker's bootloader: still away as far as the pages are concerned.
        m_events.plugIn(EmulatedRoomSwitchers::descriptor("JU0001", 0xFE, true));
        // A return in the bootloader does not end the pending reboot, so nothing is announced and
        // the device is not read.
        QCOMPARE(m_log, QStringList());

        // Read count taken before the return in firmware, so the check below can show exactly one
        // new read: e.g. with 1 read before, the total must become 2 and stay 2 after settling.
        const int readsBefore = statusReads(m_bus.emulators["JU0001"]);
        m_events.plugIn(EmulatedRoomSwitchers::descriptor("JU0001"));
        // The return in firmware ends the pending reboot; only the mode changes, and the list and
        // selection stay as they were.
        QCOMPARE(m_log, QStringList({"mode:0"}));
        QVERIFY(!m_controller->isDeviceOnPeltraxBootloaderMode());
        // Read once, in the background.
        QTRY_VERIFY_WITH_TIMEOUT(statusReads(m_bus.emulators["JU0001"]) > readsBefore, 10000);
        QVERIFY(settled(device));
        QCOMPARE(statusReads(m_bus.emulators["JU0001"]), readsBefore + 1);

        // The reboot is over: the next departure removes the device.
        m_log.clear();
        m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0001"));
        // With the reboot over, a departure follows the normal path, ending in deletion.
        QCOMPARE(m_log, QStringList({"list:0", "selected:none", "deleted:JU0001"}));
    }

    void pendingRebootHoldsNoOtherDevice_data()
    {
        QTest::addColumn<bool>("intoFirmware");
        QTest::newRow("an update's reboot") << false;
        QTest::newRow("a reboot into the firmware") << true;
    }

    // The reboot is the selected device's own: another device that leaves meanwhile goes at once,
    // and one that comes back is listed anew.
    void pendingRebootHoldsNoOtherDevice()
    {
        QFETCH(bool, intoFirmware);
        m_events.present = {m_bus.add("JU0001"), m_bus.add("JU0002", 0xFE, true)};
        start();
        // Selects the bootloader switcher JU0002 and makes it the one the reboot belongs to.
        m_controller->select(1);
        PeltraxDevice *rebooting = m_controller->selectedDevice();
        if (intoFirmware)
            m_controller->rebootIntoFirmwareRequested();
        else
            m_controller->rebootRequested();
        // The rebooting device leaves first and is held, so the list still shows both devices
        // before the log is cleared.
        m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0002", 0xFE, true));
        m_log.clear();

        m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0001"));
        // The other device leaves at once: the list drops to 1 and it is deleted, but the
        // selection is untouched, so no "selected:" entry appears.
        QCOMPARE(m_log, QStringList({"list:1", "deleted:JU0001"}));
        QCOMPARE(m_controller->connectedDevices(), QList<PeltraxDevice *>({rebooting}));
        QCOMPARE(m_controller->selectedDevice(), rebooting);
        m_log.clear();
        m_events.plugIn(EmulatedRoomSwitchers::descriptor("JU0001"));
        // The returning JU0001 is a new object in a new row, so only the list grows; "mode:" is
        // not announced for a device that is not selected.
        QCOMPARE(m_log, QStringList({"list:2"}));

        // Still pending for the selected device, whose return ends it.
        m_log.clear();
        m_events.plugIn(EmulatedRoomSwitchers::descriptor("JU0002"));
        // JU0002's return in firmware ends its reboot: the mode switches to 0 and the selected
        // object is still the one held through the absence.
        QCOMPARE(m_log, QStringList({"mode:0"}));
        QCOMPARE(m_controller->selectedDevice(), rebooting);
    }

    void rebootIntoFirmwareEndsWithAnyReturn_data()
    {
        QTest::addColumn<bool>("backInBootloader");
        QTest::addColumn<QStringList>("expected");
        // A reboot into the firmware ends on the device's return whether it comes back in firmware
        // or in the bootloader. The expected mode matches the form it returns in.
        QTest::newRow("back in its firmware") << false << QStringList({"mode:0"});
        // As selecting it there would show it.
        QTest::newRow("back in its bootloader") << true << QStringList({"mode:1"});
    }

    // A reboot into the normal firmware that nothing else awaits keeps the device through its
    // absence, and ends with its return in whatever mode.
    void rebootIntoFirmwareEndsWithAnyReturn()
    {
        QFETCH(bool, backInBootloader);
        QFETCH(QStringList, expected);
        // The only switcher starts in the bootloader form, the case from which a reboot into the
        // firmware is asked.
        m_events.present = {m_bus.add("JU0001", 0xFE, true)};
        start();
        m_controller->select(0);
        PeltraxDevice *device = m_controller->selectedDevice();
        m_controller->rebootIntoFirmwareRequested();
        m_log.clear();
        m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0001", 0xFE, true));
        // The device is held while away: nothing is logged and it stays selected.
        QCOMPARE(m_log, QStringList());
        QCOMPARE(m_controller->selectedDevice(), device);

        m_events.plugIn(backInBootloader ? EmulatedRoomSwitchers::descriptor("JU0001", 0xFE, true)
                                         : EmulatedRoomSwitchers::descriptor("JU0001"));
        QCOMPARE(m_log, expected);
        // The controller's mode follows the form the device came back in, not the mode the reboot
        // was meant to reach.
        QCOMPARE(m_controller->isDeviceOnPeltraxBootloaderMode(), backInBootloader);

        // The reboot is over: the next departure removes the device.
        m_log.clear();
        m_events.plugOut(backInBootloader ? EmulatedRoomSwitchers::descriptor("JU0001", 0xFE, true)
                                          : EmulatedRoomSwitchers::descriptor("JU0001"));
        // The departure must use the same descriptor form the device returned with for the
        // warehouse to match it.
        QCOMPARE(m_log, QStringList({"list:0", "selected:none", "deleted:JU0001"}));
    }

    void backInTheBootloaderIsShownAsFoundThere_data()
    {
        QTest::addColumn<bool>("endedWhileAway");
        // The usual way: the reboot an update announced ends with the device back in its bootloader.
        QTest::newRow("reboot ended once back") << false;
        QTest::newRow("reboot ended while away") << true;
    }

    // The selected device back in its bootloader once no reboot is pending: the mode that selecting
    // it would give, and no text command for it from here.
    void backInTheBootloaderIsShownAsFoundThere()
    {
        QFETCH(bool, endedWhileAway);
        m_events.present = {m_bus.add("JU0001")};
        start();
        m_controller->select(0);
        m_controller->rebootRequested();
        m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0001"));
        // Ends the pending reboot while the device is still away, so its return is handled as an
        // ordinary return.
        if (endedWhileAway)
            m_controller->cancelReboot();
        m_log.clear();
        m_events.plugIn(EmulatedRoomSwitchers::descriptor("JU0001", 0xFE, true));
        if (!endedWhileAway) {
            // With the reboot still pending, a return in the bootloader announces nothing.
            // Cancelling afterwards is what announces the bootloader mode.
            QCOMPARE(m_log, QStringList());
            m_controller->cancelReboot();
        }
        QCOMPARE(m_log, QStringList({"mode:1"}));
        QVERIFY(m_controller->isDeviceOnPeltraxBootloaderMode());
        // A second cancel with no reboot pending announces nothing more, so the log still holds a
        // single "mode:1".
        m_controller->cancelReboot();
        QCOMPARE(m_log, QStringList({"mode:1"}));

        QVERIFY(settled(m_controller->selectedDevice()));
        auto device = m_bus.devices["JU0001"];
        // Clears the report log so the count below covers only the two refused commands.
        device->clearLog();
        // In the bootloader, a text command is refused outright.
        QVERIFY(!m_controller->sendUartCommand(QStringLiteral("STATUS\r\n")));
        QTemporaryDir folder;
        // The user EDID command is refused with 0, the same result as having no selected device,
        // even though the file is valid.
        QCOMPARE(m_controller->sendCustomEdidCommand(0, writeFile(folder, QByteArray(256, '\x11'))), 0);
        QVERIFY(settled(m_controller->selectedDevice()));
        // No report at all reached the device, so both commands were refused before anything was
        // queued for it.
        QCOMPARE(device->receivedCount(), 0);
    }

    // While the selected device is away for a reboot, another device may take its node: what the
    // window asks of the device (its name and serial number for the header, a page's command)
    // reaches no node.
    void awaySelectedDeviceReachesNoNode()
    {
        m_events.present = {m_bus.add("JU0001")};
        start();
        m_controller->select(0);
        PeltraxDevice *device = m_controller->selectedDevice();
        m_controller->rebootRequested();
        m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0001"));

        auto &bus = KelvaraRig::EmulatedBus::instance();
        // Copies the departed switcher's identity so the newcomer can be plugged at the same path,
        // differing only in serial number and product name.
        KelvaraRig::HidIdentity identity = m_bus.devices["JU0001"]->identity();
        bus.unplug(identity.path);
        identity.serialNumber = QStringLiteral("JU0002");
        identity.product = QStringLiteral("Another Room Switcher");
        // The newcomer gets a fresh plain emulator, so its open and report counters start at zero.
        const auto newcomer = bus.plug(identity, std::make_shared<KelvaraRig::JuniperEmulator>());

        QCOMPARE(m_controller->selectedDevice(), device);
        // Name and serial are still the departed device's own. Because the newcomer was never
        // opened, they cannot have been read from it.
        QCOMPARE(device->name(), "Juniper Room Switcher");
        QCOMPARE(device->serialNumber(), "JU0001");
        // The text command is refused while the selected device is away, rather than sent to
        // whatever now sits at its path.
        QVERIFY(!m_controller->sendUartCommand(QStringLiteral("OPMODE 2\r\n")));
        QCOMPARE(newcomer->openCount(), 0);
        QCOMPARE(newcomer->receivedCount(), 0);
    }

    void checkApplicationState_data()
    {
        QTest::addColumn<bool>("disconnected");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("rebootPending");
        QTest::addColumn<QStringList>("expected");
        // Each row decides whether the device left, whether the application is marked busy, and
        // whether the reboot is still pending. Only the row with none of the protections expects
        // the device to be removed.
        QTest::newRow("device connected") << false << false << false << QStringList();
        QTest::newRow("application busy") << true << true << false << QStringList();
        QTest::newRow("reboot pending") << true << false << true << QStringList();
        // Away, not busy, and no reboot pending: the check removes the device in the usual order
        // of list, selection, deletion.
        QTest::newRow("abandoned device")
            << true << false << false << QStringList({"list:0", "selected:none", "deleted:JU0001"});
    }

    void checkApplicationState()
    {
        QFETCH(bool, disconnected);
        QFETCH(bool, busy);
        QFETCH(bool, rebootPending);
        QFETCH(QStringList, expected);
        m_events.present = {m_bus.add("JU0001")};
        start();
        m_controller->select(0);
        // An update announced a reboot and the device did not come back.
        m_controller->rebootRequested();
        // The device leaves while the reboot is pending, so it is held in the list until the check
        // below.
        if (disconnected)
            m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0001"));
        if (!rebootPending)
            m_controller->cancelReboot();
        // Set in every row, so the busy flag is false everywhere except the "application busy"
        // row.
        m_controller->markApplicationAsBusy(busy);
        m_log.clear();
        // The log is cleared just before this call, so `expected` lists only what the check itself
        // announced.
        m_controller->checkApplicationState();
        QCOMPARE(m_log, expected);
    }

    void busyIsAnnouncedEveryTime()
    {
        // No devices are present here; the busy flag works with an empty list.
        start();
        QSignalSpy spy(m_controller.get(), &ApplicationController::applicationBusyStateChanged);
        m_controller->markApplicationAsBusy(true);
        m_controller->markApplicationAsBusy(true);
        m_controller->markApplicationAsBusy(false);
        // Three calls give three signals: a repeated true is announced again rather than filtered
        // out as unchanged.
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(1).at(0).toBool(), true);
        QCOMPARE(spy.at(2).at(0).toBool(), false);
    }

    void sendUartCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("sent");
        // A command is accepted with or without its closing CR LF. Any CR, LF or NUL elsewhere,
        // including a lone CR at the end, makes it refused.
        QTest::newRow("command with its line end") << "OPMODE 1\r\n" << true;
        QTest::newRow("command without a line end") << "OPMODE 1" << true;
        QTest::newRow("second command after CR LF") << "HOSTNAME a\r\nREBOOT\r\n" << false;
        QTest::newRow("line feed inside") << "HOSTNAME a\nREBOOT" << false;
        QTest::newRow("carriage return inside") << "HOSTNAME a\rb\r\n" << false;
        QTest::newRow("NUL inside") << QString("HOSTNAME a") + QChar(0) + "b\r\n" << false;
        QTest::newRow("bare carriage return at the end") << "OPMODE 1\r" << false;
    }

    void sendUartCommand()
    {
        QFETCH(QString, command);
        QFETCH(bool, sent);
        m_events.present = {m_bus.add("JU0001")};
        start();
        // Refused before any selection, whatever the command's text.
        QVERIFY(!m_controller->sendUartCommand(command)); // nothing selected yet
        m_controller->select(0);
        // Waits for the selection's own read to finish, so the cleared log below holds only this
        // command's reports.
        QVERIFY(settled(m_controller->selectedDevice()));
        auto device = m_bus.devices["JU0001"];
        device->clearLog();

        QCOMPARE(m_controller->sendUartCommand(command), sent);
        if (!sent) {
            QVERIFY(settled(m_controller->selectedDevice()));
            QCOMPARE(device->receivedCount(), 0);
            return;
        }
        // An accepted command arrives as exactly two reports.
        QTRY_COMPARE_WITH_TIMEOUT(device->receivedCount(), 2, 10000);
        // The emulator's last recorded text equals the command as passed in, both in the row with
        // the line end and in the row without it.
        QCOMPARE(m_bus.emulators["JU0001"]->receivedCommands().last(), command);
        // One UART write report with the text, then the empty one that closes it.
        const QList<QByteArray> reports = device->receivedReports();
        QCOMPARE(reports.size(), 2);
        // Byte 2 of each report holds the report number checked here: both reports are UART writes
        // (0x0A).
        QCOMPARE(quint8(reports.at(0).at(2)), quint8(0x0A));
        QVERIFY(reports.at(0).contains(command.toLatin1()));
        QCOMPARE(quint8(reports.at(1).at(2)), quint8(0x0A));
    }

    void sendCustomEdidCommand_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("size");
        // "-" in this column stands for an empty string argument.
        QTest::addColumn<QString>("url"); // empty: the written file's URL
        QTest::addColumn<bool>("selected");
        // 2: handed over, its write's result (1, written) follows by customEdidWritten.
        QTest::addColumn<int>("result");
        QTest::newRow("valid file, input 0") << 0 << 256 << "" << true << 2;
        QTest::newRow("valid file, input 2") << 2 << 256 << "" << true << 2;
        // Size is checked on the file's content: 255, 257 or 0 bytes all give -2, while the valid
        // inputs 0 and 2 with 256 bytes give 2.
        QTest::newRow("one byte short") << 1 << 255 << "" << true << -2;
        QTest::newRow("one byte long") << 1 << 257 << "" << true << -2;
        QTest::newRow("empty file") << 1 << 0 << "" << true << -2;
        QTest::newRow("missing file") << 1 << 256 << "file:///no/such/edid.bin" << true << -1;
        // Inputs 0 to 2 are accepted; 3 and -1 give -1 before the file is used.
        QTest::newRow("input 3") << 3 << 256 << "" << true << -1;
        QTest::newRow("input -1") << -1 << 256 << "" << true << -1;
        QTest::newRow("not a file URL") << 1 << 256 << "relative/edid.bin" << true << -1;
        QTest::newRow("empty text") << 1 << 256 << "-" << true << -1;
        QTest::newRow("no selected device") << 1 << 256 << "" << false << 0;
    }

    void sendCustomEdidCommand()
    {
        QFETCH(int, input);
        QFETCH(int, size);
        QFETCH(QString, url);
        QFETCH(bool, selected);
        QFETCH(int, result);
        m_events.present = {m_bus.add("JU0001")};
        start();
        if (selected)
            m_controller->select(0);
        QTemporaryDir folder;
        QByteArray content;
        for (int i = 0; i < size; ++i)
            content.append(char(i & 0xFF));
        const QString written = writeFile(folder, content);
        // An empty column means the written file's URL; "-" means an empty argument; anything else
        // is passed as it is.
        const QString argument = url.isEmpty() ? written : url == "-" ? QString() : url;
        auto emulator = m_bus.emulators["JU0001"];
        PeltraxDevice *device = m_controller->connectedDevices().first();
        // Settles the device before taking the baseline, so the selection's background read cannot
        // add commands after `before` is taken.
        QVERIFY(settled(device));
        const qsizetype before = emulator->receivedCommands().size();
        QSignalSpy writes(m_controller.get(), &ApplicationController::customEdidWritten);

        QCOMPARE(m_controller->sendCustomEdidCommand(input, argument), result);
        if (result != 2) {
            QVERIFY(settled(device));
            QCOMPARE(emulator->receivedCommands().size(), before);
            QCOMPARE(writes.size(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(writes.size(), 1, 10000);
        // The signal carries the device, the input, and 1 for a successful write.
        QCOMPARE(writes.first(), QVariantList({QVariant::fromValue(device), input, 1}));
        const QString command = emulator->receivedCommands().last();
        // "EDIDUSR " is 8 characters, the input digit and a space are 2, 256 bytes as hex are 512,
        // and CR LF is 2: 524 in all.
        QCOMPARE(command.size(), 8 + 2 + 512 + 2);
        QVERIFY(command.startsWith(QStringLiteral("EDIDUSR %1 000102").arg(input)));
        QVERIFY(command.endsWith(QStringLiteral("FDFEFF\r\n")));
        // Characters 10 to 521 are the file's bytes in upper-case hex, so the content arrives in
        // order and unchanged.
        QCOMPARE(command.mid(10, 512), QString::fromLatin1(content.toHex().toUpper()));
    }

    // A command begun for one device goes to it while it is the selected one, and to no device
    // once the selection has moved.
    void commandForADeviceReachesOnlyThatDevice_data()
    {
        QTest::addColumn<bool>("edid");
        QTest::addColumn<int>("addressed"); // the row it was begun for; -1 none
        QTest::addColumn<bool>("sent");
        QTest::newRow("text, to the selected device") << false << 1 << true;
        QTest::newRow("text, to another") << false << 0 << false;
        QTest::newRow("text, to none") << false << -1 << false;
        QTest::newRow("user EDID, to the selected device") << true << 1 << true;
        QTest::newRow("user EDID, to another") << true << 0 << false;
        QTest::newRow("user EDID, to none") << true << -1 << false;
    }

    void commandForADeviceReachesOnlyThatDevice()
    {
        QFETCH(bool, edid);
        QFETCH(int, addressed);
        QFETCH(bool, sent);
        m_events.present = {m_bus.add("JU0001"), m_bus.add("JU0002")};
        start();
        m_controller->select(1);
        const QList<PeltraxDevice *> devices = m_controller->connectedDevices();
        QVERIFY(settled(devices.at(1)));
        // Row -1 addresses no device at all (nullptr); rows 0 and 1 address the listed devices, of
        // which index 1 is selected.
        PeltraxDevice *device = addressed < 0 ? nullptr : devices.at(addressed);
        QTemporaryDir folder;
        const QString url = writeFile(folder, QByteArray(256, '\x11'));
        const auto first = m_bus.emulators["JU0001"];
        const auto second = m_bus.emulators["JU0002"];
        const qsizetype firstBefore = first->receivedCommands().size();
        const qsizetype secondBefore = second->receivedCommands().size();
        if (!sent)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no longer selected")));

        if (edid)
            QCOMPARE(m_controller->sendCustomEdidCommandTo(device, 0, url), sent ? 2 : 0);
        else
            QCOMPARE(m_controller->sendUartCommandTo(device, QStringLiteral("OPMODE 1\r\n")), sent);
        for (PeltraxDevice *listed : devices)
            QVERIFY(settled(listed));
        // The unselected JU0001 never gets a command in any row; JU0002 gets exactly one command
        // only when the command is sent.
        QCOMPARE(first->receivedCommands().size(), firstBefore);
        QCOMPARE(second->receivedCommands().size(), secondBefore + (sent ? 1 : 0));
    }

    // Every misbehaviour a read may meet: the text side silent at the first command or once STATUS
    // is answered, and a device that answers every report busy.
    static void misbehaviours()
    {
        // A non-empty value is the command prefix at which JU0002's text side falls silent.
        QTest::addColumn<QString>("silentFrom"); // empty: busy for ever
        QTest::newRow("silent from STATUS on") << "STATUS";
        QTest::newRow("silent from its port queries on") << "EDID";
        QTest::newRow("busy for ever") << "";
    }

    // JU0002 misbehaves as the row says, from the first command on.
    std::shared_ptr<FallingSilentJuniper> misbehavingSecond(const QString &silentFrom)
    {
        auto emulator = std::make_shared<FallingSilentJuniper>(silentFrom);
        // Replaces the personality of the already added device and its entry in the emulator map,
        // so that statusReads and other lookups see the misbehaving emulator.
        m_bus.devices["JU0002"]->setPersonality(emulator);
        m_bus.emulators["JU0002"] = emulator;
        if (silentFrom.isEmpty())
            m_bus.devices["JU0002"]->injectFault(KelvaraRig::Fault::Busy, 1 << 30);
        return emulator;
    }

    void selectionShowsTheDeviceAtOnce_data() { misbehaviours(); }

    // A selection returns before its device has answered anything, the device shown with what is
    // known of it (its operation mode unknown); a later selection ends that read at once, and the
    // read so ended applies nothing.
    void selectionShowsTheDeviceAtOnce()
    {
        QFETCH(QString, silentFrom);
        m_events.present = {m_bus.add("JU0001"), m_bus.add("JU0002")};
        const auto emulator = misbehavingSecond(silentFrom);
        start();
        // JU0002 is row 1, as it was added second to `present`.
        PeltraxDevice *misbehaving = m_controller->connectedDevices().at(1);
        auto *product = misbehaving->getDetails()->product();
        QList<int> modes;
        // Records every mode value the product announces, so the end of the test can show that the
        // ended read applied nothing.
        connect(product, &Peltrax::DeviceDetail::Product::operationModeChanged, this,
                [&] { modes << product->property("operationModeValue").toInt(); });
        // Well short of one reply's wait: no exchange runs here.
        const qint64 bound = Peltrax::HIDProtocol::HIDDeviceBridge::REPLY_TIMEOUT_MS;
        QElapsedTimer clock;
        clock.start();
        m_controller->select(1);
        qint64 elapsed = clock.elapsed();
        // Selection must return in less than one reply timeout, even though the device never
        // answers in time.
        QVERIFY2(elapsed < bound, qPrintable(QString::number(elapsed)));
        QCOMPARE(m_log, QStringList({"mode:0", "selected:JU0002"}));
        // -1 is the unknown operation mode shown before any read has answered.
        QCOMPARE(product->property("operationModeValue").toInt(), -1);
        // Waits until the read is actually under way: either silence has set in, or at least one
        // report has reached the busy device.
        QTRY_VERIFY_WITH_TIMEOUT(emulator->silent || m_bus.devices["JU0002"]->receivedCount() > 0, 10000);

        clock.restart();
        m_controller->select(0);
        elapsed = clock.elapsed();
        // Selecting the other row ends the stuck read without waiting for its timeout.
        QVERIFY2(elapsed < bound, qPrintable(QString::number(elapsed)));
        emulator->answerAgain(*m_bus.devices["JU0002"]);
        // A read handed over now answers in full: only its values are applied.
        emulator->setStatusValue(QStringLiteral("OPMODE"), QStringLiteral("2"));
        // Starts a new read by hand, which now gets full answers with OPMODE set to 2.
        DeviceExchanges::of(misbehaving)->read();
        QTRY_COMPARE_WITH_TIMEOUT(product->property("operationModeValue").toInt(), 2, 10000);
        // A single change to 2: the read that was ended announced no mode of its own.
        QCOMPARE(modes, QList<int>({2}));
    }

    void commandsDuringAReadEndItAndItIsMadeAgain_data()
    {
        QTest::addColumn<QString>("silentFrom");
        QTest::newRow("silent from STATUS on") << "STATUS";
        QTest::newRow("silent from its port queries on") << "EDID";
    }

    // Commands handed over while the selected device's read waits on it reach it at once, in the
    // order handed over; the read they ended is made again after them.
    void commandsDuringAReadEndItAndItIsMadeAgain()
    {
        QFETCH(QString, silentFrom);
        m_events.present = {m_bus.add("JU0001"), m_bus.add("JU0002")};
        const auto emulator = misbehavingSecond(silentFrom);
        start();
        m_controller->select(1);
        // Waits until the selected device's read is stuck on its silent text side before handing
        // over the commands.
        QTRY_VERIFY_WITH_TIMEOUT(emulator->silent, 10000);
        const qsizetype before = emulator->receivedCommands().size();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(m_controller->sendUartCommand(QStringLiteral("OPMODE 1\r\n")));
        QVERIFY(m_controller->sendUartCommand(QStringLiteral("REBOOT\r\n")));
        QTRY_VERIFY_WITH_TIMEOUT(emulator->receivedCommands().size() >= before + 3, 30000);
        const qint64 elapsed = clock.elapsed();
        // The two commands arrive in the order given, followed by a new STATUS that starts the
        // read again.
        QCOMPARE(emulator->receivedCommands().mid(before, 3),
                 QStringList({"OPMODE 1\r\n", "REBOOT\r\n", "STATUS\r\n"}));
        // Not after the read's reply deadline: within a slice of the read's wait.
        QVERIFY2(elapsed < PeltraxDevice::REPLY_TIME_LIMIT_MS / 2, qPrintable(QString::number(elapsed)));
    }

    // Commands for a device that leaves while they wait reach no other: the warehouse's deletion of
    // it waits for one resend at most, and the one not yet begun is dropped with a log line.
    void commandsForADeviceThatLeftReachNoOther()
    {
        queueBehindABusyCommand();
        if (QTest::currentTestFailed())
            return;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "Dropped a command for a device that left:.*REBOOT")));
        m_log.clear();
        QElapsedTimer clock;
        clock.start();
        m_events.plugOut(EmulatedRoomSwitchers::descriptor("JU0002"));
        const qint64 elapsed = clock.elapsed();
        // The departure deletes JU0002 right away, in the usual order, even with OPMODE still busy
        // on it.
        QCOMPARE(m_log, QStringList({"list:1", "selected:none", "deleted:JU0002"}));
        // Deletion must finish in less than half the busy resend limit, so it waits for at most
        // one resend of the command under way.
        QVERIFY2(elapsed < Peltrax::HIDProtocol::HIDDeviceBridge::BUSY_RESEND_LIMIT_MS / 2,
                 qPrintable(QString::number(elapsed)));

        m_controller->select(0);
        QVERIFY(settled(m_controller->selectedDevice()));
        const QStringList toFirst = m_bus.emulators["JU0001"]->receivedCommands();
        // Neither queued command was passed on to the remaining switcher once JU0001 is selected.
        QVERIFY2(!toFirst.contains("OPMODE 1\r\n") && !toFirst.contains("REBOOT\r\n"),
                 qPrintable(toFirst.join(' ')));
    }

    // Commands still waiting when the program closes are dropped for that, not for a departure of
    // a switcher that never left.
    void commandsDroppedAtTheCloseSaySo()
    {
        queueBehindABusyCommand();
        if (QTest::currentTestFailed())
            return;
        // Any warning that mentions a device that left fails the test, so commands dropped at
        // shutdown must not be reported as a departure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("device that left")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "Dropped a command as the program closes:.*REBOOT")));
        // Same order as in cleanup(): controller first, then warehouse. cleanup() then resets
        // empty pointers, which does nothing.
        m_controller.reset();
        m_warehouse.reset();
    }

    void edidWriteFailureGivesZero()
    {
        m_events.present = {m_bus.add("JU0001")};
        start();
        m_controller->select(0);
        QTemporaryDir folder;
        const QString url = writeFile(folder, QByteArray(256, '\x11'));
        QVERIFY(settled(m_controller->selectedDevice()));
        // Makes the next UART write report (0x0A) come back with an error status.
        m_bus.devices["JU0001"]->injectFault(KelvaraRig::Fault::ErrorStatus, 100, 2, 0x0A);
        QSignalSpy written(m_controller.get(), &ApplicationController::customEdidWritten);
        // The command is still handed over (2); the failure shows up only in the signal's result.
        QCOMPARE(m_controller->sendCustomEdidCommand(0, url), 2);
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 10000);
        // The third signal argument is 0 for a failed write, where a successful write gives 1.
        QCOMPARE(written.first().at(2).toInt(), 0);
    }

    void modelUpdatesRowByRow()
    {
        Peltrax::Devices::DeviceFactory factory;
        // Declared before the model, so the model is destroyed first and no device is deleted
        // while the model still lists it.
        std::vector<std::unique_ptr<PeltraxDevice>> owned;
        QList<PeltraxDevice *> devices;
        for (const char *serial : {"A", "B", "C", "D"}) {
            // The factory returns an owning raw pointer, which is taken into a unique_ptr here.
            owned.emplace_back(factory.create(EmulatedRoomSwitchers::descriptor(serial), nullptr));
            devices << owned.back().get();
        }
        ConnectedDevicesModel model;
        model.setSource({devices[0], devices[1], devices[2]});
        QStringList changes;
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex &, int first, int last) {
                    changes << QStringLiteral("-%1:%2").arg(first).arg(last);
                });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) {
                    changes << QStringLiteral("+%1:%2").arg(first).arg(last);
                });
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { changes << "reset"; });
        connect(&model, &QAbstractItemModel::dataChanged, this, [&] { changes << "data"; });

        model.setSource({devices[1], devices[3]});
        // Going from A B C to B D: C is removed at row 2, then A at row 0, leaving B; D is then
        // inserted at row 1. There is no reset or data change.
        QCOMPARE(changes, QStringList({"-2:2", "-0:0", "+1:1"}));
        QCOMPARE(model.source(), QList<PeltraxDevice *>({devices[1], devices[3]}));
        changes.clear();
        model.setSource({devices[1], devices[3]});
        // Setting an equal source emits nothing.
        QCOMPARE(changes, QStringList());

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0), ConnectedDevicesModel::FriendlyNameRole).toString(),
                 QString("Juniper"));
        // An index past the last row and the display role both give an invalid variant; only the
        // model's own roles are served.
        QVERIFY(!model.data(model.index(5), ConnectedDevicesModel::FriendlyNameRole).isValid());
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        // Role numbers are checked by value, since QML delegates use these names to look up the
        // roles.
        QCOMPARE(model.roleNames().value(257), QByteArray("friendlyName"));
        QCOMPARE(model.roleNames().value(258), QByteArray("ipAddress"));
        QCOMPARE(model.roleNames().value(259), QByteArray("firmwareVersion"));
    }

    // A device deleted while its source stays as it was (nothing told the model) leaves its row at
    // once; the other rows keep their places.
    void modelDropsTheRowOfADeletedDevice()
    {
        Peltrax::Devices::DeviceFactory factory;
        std::vector<std::unique_ptr<PeltraxDevice>> owned;
        for (const char *serial : {"A", "B", "C"})
            owned.emplace_back(factory.create(EmulatedRoomSwitchers::descriptor(serial), nullptr));
        ConnectedDevicesModel model;
        model.setSource({owned[0].get(), owned[1].get(), owned[2].get()});
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        // Deleting B through its owner, without telling the model, removes its row at once.
        owned[1].reset();
        QCOMPARE(removed.size(), 1);
        // rowsRemoved arguments are the parent, first row and last row: row 1 alone, B's row.
        QCOMPARE(removed.first().at(1).toInt(), 1);
        QCOMPARE(removed.first().at(2).toInt(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.source(), QList<PeltraxDevice *>({owned[0].get(), owned[2].get()}));
        // C has moved up to row 1 and still gives its data there.
        QCOMPARE(model.data(model.index(1), ConnectedDevicesModel::FriendlyNameRole).toString(),
                 QString("Juniper"));
    }
};

// Runs the tests under a QCoreApplication. The event loop it provides is what the waits in
// settled() and the QTRY_ macros process.
QTEST_GUILESS_MAIN(tst_ApplicationController)
#include "tst_applicationcontroller.moc"
