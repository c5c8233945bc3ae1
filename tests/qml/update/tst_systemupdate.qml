import QtQuick
import QtQuick.Controls
import QtTest
import Kelvara

// The system page's firmware update and factory reset in the real window, over the real system
// section controller, updater registry, warehouse and application controller, with a room
// switcher and its bootloader on the emulated bus. Every case ends with no dialog left open.
Item {
    id: root

    TestCase {
        id: test
        name: "SystemUpdate"
        when: windowShown

        // How long a wait for one of the run's events may take: only a hang reaches it, also on a
        // machine that runs other builds beside the suite.
        readonly property int deadline: 60000
        property var window: null
        property var steps: []
        property var busy: []

        SignalSpy {
            id: busySpy
            target: ApplicationController
            signalName: "applicationBusyStateChanged"
        }

        function init() {
            updateRig.unplug();
            const component = Qt.createComponent("qrc:/Main.qml");
            verify(component.status === Component.Ready, component.errorString());
            window = component.createObject(null);
            verify(window);
            tryVerify(() => window.visible, deadline);
            steps = [];
            busySpy.clear();
        }

        function cleanup() {
            window.destroy();
            window = null;
            updateRig.unplug();
        }

        function item(name) {
            return findChild(window.contentItem, name);
        }

        function page() {
            return item("tabLoader").item;
        }

        function pageChild(name) {
            return findChild(page(), name);
        }

        function connect(inBootloader) {
            const device = updateRig.plug(inBootloader);
            tryCompare(window, "selectedDevice", device);
            if (inBootloader)
                tryVerify(() => findChild(window, "deviceNextActionChoiceDialog").visible, deadline);
            return device;
        }

        // The system page with its UPDATE menu open, and the page's controller watched. A switcher
        // in the bootloader is taken there by the window's own dialog.
        function openUpdateMenu() {
            const choice = findChild(window, "deviceNextActionChoiceDialog");
            if (choice.visible) {
                choice.secondChoiceBtnClicked();
                pageChild("firmwareDlg").close();
            } else {
                mouseClick(item("systemTab"));
                compare(String(item("tabLoader").source), "SystemSection.qml");
                mouseClick(pageChild("updateDropDownbutton"));
            }
            waitForUpdateMenu();
            watch();
        }

        // The drop-down clips its content, and so its clicks, until its height animation is over.
        function waitForUpdateMenu() {
            const dropDown = pageChild("dropDownUpdateControlArea");
            tryVerify(() => dropDown.visible && dropDown.height >= pageChild("contentUpdate").implicitHeight, deadline);
        }

        function watch() {
            pageChild("backend").updateProgressionReady.connect((step, progression, cancellable) => {
                steps.push({ step: step, progression: progression, cancellable: cancellable });
            });
        }

        // As a user picks a package: the dialog opens for the switcher selected, then accepts.
        function choose(url) {
            const dialog = pageChild("firmwareDlg");
            if (!dialog.visible)
                dialog.open();
            dialog.selectedFile = url;
            dialog.accepted();
            dialog.close();
        }

        // Scrolls the page so that the control is in view, then clicks it.
        function clickOnPage(control) {
            const flickable = pageChild("flickable");
            const top = control.mapToItem(flickable.contentItem, 0, 0).y;
            flickable.contentY = Math.max(0, Math.min(top - 20, flickable.contentHeight - flickable.height));
            waitForRendering(control);
            mouseClick(control);
        }

        function upload() {
            clickOnPage(pageChild("clickableArea"));
        }

        function lastStep() {
            return steps.length > 0 ? steps[steps.length - 1] : null;
        }

        function reached(step, progression) {
            return steps.some(s => s.step === step && s.progression === progression);
        }

        function dialogsClosed() {
            return ["uploadProgressionDialog", "uploadProgressionErrorDialog", "firmwareUpdateCancellationDlg",
                    "firmwareDlg"].every(name => !pageChild(name) || !pageChild(name).visible);
        }

        function errorHeader() {
            return findChild(pageChild("errorMsgDlg"), "contentDialog").header;
        }

        function errorText() {
            return findChild(pageChild("errorMsgDlg"), "contentDialog").contentText;
        }

        function clickInError(name) {
            mouseClick(findChild(pageChild("errorMsgDlg"), name));
        }

        function test_wholeUpdate() {
            connect(false);
            openUpdateMenu();
            const fileName = pageChild("txtFileName");
            compare(fileName.text, "<FIRMWARE VERSION NAME>");
            verify(!pageChild("uploadBtn").enabled);
            upload();
            verify(!pageChild("uploadProgressionDialog").visible);

            choose(updateRig.packageUrl(3000, "release.final.zip"));
            compare(fileName.text, "release.final.zip");
            verify(pageChild("uploadBtn").enabled);
            compare(pageChild("firmwareDlg").nameFilters, ["Zip files (*.zip)"]);

            upload();
            verify(pageChild("uploadProgressionDialog").visible);
            tryVerify(() => reached("Reboot device in Peltrax Juniper Mode", 100), deadline);
            // The completed picture shows for a moment, then the dialog closes and the window is
            // usable again.
            verify(pageChild("uploadProgressionDialog").visible);
            verify(findChild(pageChild("uploadProgressDlg"), "progress").visible);
            tryVerify(dialogsClosed, deadline);
            tryVerify(() => updateRig.installed(3000), deadline, "installed");
            compare(steps[0].progression, 0);
            // Cancel is offered up to the upload, never from the installation on.
            verify(steps.filter(s => s.step === "Installing update on device...").every(s => !s.cancellable));
            verify(steps.filter(s => s.step === "Uploading firmware into device...").every(s => s.cancellable));
            compare(busySpy.signalArguments[busySpy.count - 1][0], false);
            const targets = updateRig.rebootTargets();
            compare(targets.length, 2);
            compare(targets[1], 0);
            // The package stays chosen for another run.
            compare(fileName.text, "release.final.zip");
            verify(pageChild("uploadBtn").enabled);
        }

        // The package dialog belongs to the switcher it was opened for: a package accepted once
        // that one is no longer selected (a platform dialog that did not close when asked) is
        // chosen for none, which the page says, and Upload starts nothing.
        function test_aPackageAcceptedAfterTheMoveIsNobodys_data() {
            return [
                { tag: "another switcher selected", leaves: false },
                { tag: "the switcher gone", leaves: true }
            ];
        }

        function test_aPackageAcceptedAfterTheMoveIsNobodys(data) {
            const device = connect(false);
            const other = rig.plugAnother("JNP00088", "Second Room", {});
            openUpdateMenu();
            const dialog = pageChild("firmwareDlg");
            dialog.open();
            if (data.leaves)
                updateRig.leave();
            else
                ApplicationController.select(1);
            compare(ApplicationController.selectedDevice, data.leaves ? null : other);
            dialog.selectedFile = updateRig.packageUrl(1000);
            dialog.accepted();
            dialog.close();
            compare(pageChild("txtFileName").text, "<FIRMWARE VERSION NAME>");
            verify(!pageChild("uploadBtn").enabled);
            if (!data.leaves) {
                upload();
                verify(!pageChild("uploadProgressionDialog").visible);
            }
            compare(updateRig.rebootTargets(), []);
            verify(dialogsClosed());
            // The user is told why the package chosen shows nowhere; the message only closes.
            const dropped = pageChild("packageDroppedDialog");
            verify(dropped.visible);
            const message = findChild(dropped, "packageDroppedMessage");
            compare(findChild(message, "contentDialog").header, "Error: Package not taken");
            verify(!findChild(message, "retryBtn").visible);
            mouseClick(findChild(message, "cancelBtn"));
            verify(!dropped.visible);
        }

        // The bootloader dialog's "Update" opens the page on the update with the file dialog, once.
        function test_deviceInBootloaderUpdatesWithoutFirstReboot() {
            connect(true);
            findChild(window, "deviceNextActionChoiceDialog").secondChoiceBtnClicked();
            compare(window.selectedTab, 3);
            verify(pageChild("dropDownUpdateControlArea").visible);
            verify(!pageChild("dropDownSecurityControlArea").visible);
            const dialog = pageChild("firmwareDlg");
            verify(dialog.visible);
            compare(page().runManualUpdate, false);
            choose(updateRig.packageUrl(2000));
            dialog.close();
            waitForUpdateMenu();
            watch();

            upload();
            tryVerify(() => reached("Reboot device in Peltrax Juniper Mode", 100), deadline);
            tryVerify(dialogsClosed, deadline);
            verify(!steps.some(s => s.step === "Reboot device in Peltrax Bootloader Mode"));
            compare(updateRig.rebootTargets(), [0]);
            tryVerify(() => updateRig.installed(2000), deadline, "installed");
            verify(!updateRig.inBootloader());
        }

        function test_systemTabClickKeepsThePage() {
            connect(false);
            openUpdateMenu();
            const shown = page();
            mouseClick(item("systemTab"));
            compare(page(), shown);
            verify(pageChild("dropDownUpdateControlArea").visible);
            // Another tab and back: a new page, every menu closed, no file chosen.
            mouseClick(item("statusTab"));
            mouseClick(item("systemTab"));
            verify(page() !== shown);
            verify(!pageChild("dropDownUpdateControlArea").visible);
            compare(pageChild("txtFileName").text, "<FIRMWARE VERSION NAME>");
            verify(dialogsClosed());
        }

        // A bad package is reported; with a good one chosen, Retry runs the update to its end,
        // once: the first failure restarts nothing when the device returns during the retried run.
        function test_retryAfterAnError() {
            connect(false);
            openUpdateMenu();
            updateRig.setLinkLatency(400);
            updateRig.setReturnDelay(200);
            choose(updateRig.brokenPackageUrl());
            upload();
            tryVerify(() => pageChild("uploadProgressionErrorDialog").visible, deadline);
            verify(!pageChild("uploadProgressionDialog").visible);
            compare(errorHeader(), "Error: Firmware package extraction...");
            compare(updateRig.rebootTargets(), []);
            // The failed run's worker may still be ending when its error shows, and a Retry in that
            // moment is refused with a message of its own; a user retries a moment later.
            tryVerify(() => pageChild("backend").getRetryPreventingError() === "", deadline,
                      "the failed run has ended");

            choose(updateRig.packageUrl(20000));
            clickInError("retryBtn");
            verify(!pageChild("uploadProgressionErrorDialog").visible);
            verify(pageChild("uploadProgressionDialog").visible);
            // Nothing closes the progress dialog before the end, and no error comes up.
            const done = () => reached("Reboot device in Peltrax Juniper Mode", 100);
            let errorShown = false;
            let progressClosedEarly = false;
            const errorDialog = pageChild("uploadProgressionErrorDialog");
            const progressDialog = pageChild("uploadProgressionDialog");
            const markError = () => { errorShown = errorShown || errorDialog.visible; };
            const markClose = () => {
                progressClosedEarly = progressClosedEarly || (!progressDialog.visible && !done());
            };
            errorDialog.visibleChanged.connect(markError);
            progressDialog.visibleChanged.connect(markClose);
            tryVerify(done, deadline);
            tryVerify(dialogsClosed, deadline);
            // Longer than the restart delay: a late restart would show by now.
            wait(600);
            errorDialog.visibleChanged.disconnect(markError);
            progressDialog.visibleChanged.disconnect(markClose);
            verify(!errorShown);
            verify(!progressClosedEarly);
            verify(dialogsClosed());
            compare(updateRig.rebootTargets(), [3, 0]);
            compare(steps.filter(s => s.progression === 0).length, 2);
            verify(updateRig.installed(20000));
            verify(!window.isApplicationBusy);
        }

        // Back in the bootloader after the installation: an error, and the device is no longer kept
        // listed through a reboot, so that it goes when it is unplugged.
        function test_returnInBootloaderAfterInstall() {
            connect(false);
            openUpdateMenu();
            updateRig.setBackInBootloader(true);
            choose(updateRig.packageUrl(1000));
            upload();
            tryVerify(() => pageChild("uploadProgressionErrorDialog").visible, deadline);
            verify(!pageChild("uploadProgressionDialog").visible);
            compare(errorHeader(), "Error: Reboot device in Peltrax Juniper Mode");
            compare(errorText(), "The device restarted in its bootloader: the update was not installed.");
            verify(!reached("Reboot device in Peltrax Juniper Mode", 100));
            compare(updateRig.rebootTargets(), [3, 0]);
            tryVerify(() => updateRig.connected() && updateRig.inBootloader(), deadline);
            // With another switcher listed the page stays while the updated one is unplugged.
            rig.plug();
            tryCompare(ApplicationController.connectedDevices, "length", 2);
            updateRig.leave();
            tryCompare(window, "selectedDevice", null);
            compare(ApplicationController.connectedDevices.length, 1);
            // The failure was not answered: the error now says that the switcher left, and the
            // attempt is given up.
            verify(pageChild("uploadProgressionErrorDialog").visible);
            compare(errorHeader(), "Error: Device disconnected");
            compare(errorText(), "The device was disconnected: the update was not installed.");
            verify(!window.isApplicationBusy);
            clickInError("retryBtn");
            compare(errorText(), "Device is not connected.<br/>Please check the device connectivity and retry.");
            clickInError("cancelBtn");
            verify(dialogsClosed());
            verify(!window.isApplicationBusy);
        }

        function test_departureTakenForTheRebootsIsSaid_data() {
            return [{ tag: "another switcher listed", others: 1 }, { tag: "the only switcher", others: 0 }];
        }

        // The switcher leaves during its upload just after the window was told of a reboot, so the
        // window keeps it listed, taking the departure for the reboot's; the reboot cannot be sent.
        // The window then lets go of it, selecting the other switcher listed, and the error says
        // that it left: the page's, or, where the window goes idle with it, the window's own.
        function test_departureTakenForTheRebootsIsSaid(data) {
            const updated = connect(true);
            openUpdateMenu();
            updateRig.setLinkLatency(400);
            choose(updateRig.packageUrl(40000));
            upload();
            tryVerify(() => updateRig.blocksReceived() > 20, deadline);
            if (data.others > 0)
                rig.plug();
            tryCompare(ApplicationController.connectedDevices, "length", 1 + data.others);
            ApplicationController.rebootRequested();
            updateRig.leave();
            compare(ApplicationController.connectedDevices.length, 1 + data.others);
            tryVerify(() => ApplicationController.connectedDevices.length === data.others &&
                      window.selectedDevice === (data.others > 0 ? ApplicationController.connectedDevices[0] : null));
            verify(window.selectedDevice !== updated);
            verify(!window.isApplicationBusy);
            if (data.others > 0) {
                verify(pageChild("uploadProgressionErrorDialog").visible);
                verify(!pageChild("uploadProgressionDialog").visible);
                compare(errorHeader(), "Error: Device disconnected");
                compare(errorText(), "The device was disconnected: the update was not installed.");
                clickInError("cancelBtn");
                verify(dialogsClosed());
            } else {
                const lost = findChild(window, "updateLostDialog");
                tryVerify(() => lost.visible, deadline);
                compare(findChild(findChild(window, "updateLostMessage"), "contentDialog").contentText,
                        "The device was disconnected: the update was not installed.");
            }
        }

        // Back in the bootloader after the installation, the error given up: the window is where
        // selecting a switcher in its bootloader puts it, with the update offered, and nothing sends
        // the bootloader a text command, which it would never answer.
        function test_backInBootloaderIsShownAsFoundThere() {
            // Not a warning either: no text command is even refused.
            failOnWarning(/.?/);
            connect(false);
            openUpdateMenu();
            updateRig.setBackInBootloader(true);
            choose(updateRig.packageUrl(1000));
            upload();
            tryVerify(() => pageChild("uploadProgressionErrorDialog").visible, deadline);
            tryVerify(() => updateRig.connected() && updateRig.inBootloader(), deadline);
            clickInError("cancelBtn");
            verify(dialogsClosed());
            verify(!window.isApplicationBusy);
            verify(ApplicationController.isDeviceOnPeltraxBootloaderMode);
            tryVerify(() => findChild(window, "deviceNextActionChoiceDialog").opened, deadline);

            // The poller is not started for it, and nothing else sends it text for a while.
            const reports = updateRig.textReportCount();
            const start = Date.now();
            while (Date.now() - start < 5000) {
                verify(!rig.polling(window));
                compare(updateRig.textReportCount(), reports);
                wait(100);
            }
            verify(ApplicationController.isDeviceOnPeltraxBootloaderMode);
            verify(findChild(window, "deviceNextActionChoiceDialog").visible);
        }

        // The choice's "Reboot" into a device that comes back in its bootloader again: the return
        // ends the wait, and the choice offers the update again, saying where the device restarted.
        function test_rebootChoiceBackInBootloader_data() {
            return [
                { tag: "found there", afterUpdate: false },
                { tag: "back there after an update", afterUpdate: true }
            ];
        }

        function test_rebootChoiceBackInBootloader(data) {
            const choice = findChild(window, "deviceNextActionChoiceDialog");
            const wait = findChild(window, "bootloaderDeviceFoundDialog");
            const failed = findChild(window, "rebootFailedDialog");
            connect(!data.afterUpdate);
            if (data.afterUpdate) {
                openUpdateMenu();
                updateRig.setBackInBootloader(true);
                choose(updateRig.packageUrl(1000));
                upload();
                tryVerify(() => pageChild("uploadProgressionErrorDialog").visible, deadline);
                tryVerify(() => updateRig.connected() && updateRig.inBootloader(), deadline);
                clickInError("cancelBtn");
            }
            updateRig.setBackInBootloader(true);
            tryVerify(() => choice.opened, deadline);
            compare(choice.choice, "The connected device is not in proper mode. <br/>What would you do?:<br/> Reboot to current firmware or perform a firmware update. ");
            // The device takes a while to restart, as a real one does.
            updateRig.setReturnDelay(2000);
            const reboots = updateRig.rebootTargets().length;
            let returned = 0;
            const onReturn = () => { returned = Date.now(); };
            window.selectedDevice.deviceConnected.connect(onReturn);
            mouseClick(findChild(choice.contentItem, "firstChoiceBtn"));
            verify(wait.visible);
            verify(!choice.visible);
            verify(window.isApplicationBusy);

            tryVerify(() => returned > 0, deadline, "the device is back");
            window.selectedDevice.deviceConnected.disconnect(onReturn);
            verify(updateRig.inBootloader());
            tryVerify(() => !wait.visible && choice.opened, 5000 - (Date.now() - returned));
            compare(choice.choice, "The device restarted in its bootloader, not in its firmware. <br/>What would you do?:<br/> Reboot to current firmware or perform a firmware update. ");
            compare(updateRig.rebootTargets().slice(reboots), [0]);
            verify(!window.isApplicationBusy);
            verify(ApplicationController.isDeviceOnPeltraxBootloaderMode);
            verify(!rig.polling(window));
            // Nothing is left that would say the device did not come back.
            verify(!failed.visible);
            verify(!findChild(window, "rebootWait").running);
        }

        // A device that fails at the same block every time: one press is restarted once when the
        // device comes back, and the restarted run's failure stays on screen until the user acts.
        function test_sameFailureRestartsOnce_data() {
            return [
                { tag: "back in its firmware", inBootloader: false, reboots: [3, 0, 3, 0],
                  header: "Error: Uploading firmware into device...", text: "error while sending data" },
                // The last chance reboot's end is awaited, so the run tells where the device restarted.
                { tag: "stuck in its bootloader", inBootloader: true, reboots: [0, 0],
                  header: "Error: Uploading firmware into device... Last chance reboot",
                  text: "The device restarted in its bootloader: the update was not installed." }
            ];
        }

        function test_sameFailureRestartsOnce(data) {
            connect(data.inBootloader);
            openUpdateMenu();
            updateRig.setBackInBootloader(data.inBootloader);
            updateRig.setBlockStatus(4, 2);
            choose(updateRig.packageUrl(1000));
            const pressed = Date.now();
            upload();
            tryVerify(() => updateRig.preparations() === 2, deadline, "the automatic restart");
            // The loop as reproduced took 3.2 s a cycle, 19 cycles in 60 s; this rig's device
            // restarts at once, so 60 s are here the time of 19 of its own cycles.
            const cycle = Date.now() - pressed;
            const span = Math.min(60000, Math.max(3000, 19 * cycle));
            tryVerify(() => pageChild("backend").getRetryPreventingError() === "", deadline,
                      "the restarted run has ended with the device back");
            while (Date.now() - pressed < span) {
                compare(updateRig.preparations(), 2);
                wait(100);
            }
            compare(updateRig.preparations(), 2);
            compare(updateRig.rebootTargets(), data.reboots);
            compare(steps.filter(s => s.progression === 0).length, 2);
            verify(pageChild("uploadProgressionErrorDialog").visible);
            verify(!pageChild("uploadProgressionDialog").visible);
            compare(errorHeader(), data.header);
            compare(errorText(), data.text);
            clickInError("cancelBtn");
            verify(dialogsClosed());
            verify(!window.isApplicationBusy);
        }

        // An upload error after the bootloader: the last chance reboot takes the device away, Retry
        // is refused until it is back, and its return restarts the update by itself.
        function test_errorRetryRefusedThenRestart() {
            connect(true);
            openUpdateMenu();
            updateRig.setReturnDelay(3000);
            updateRig.setBlockStatus(3, 2);
            choose(updateRig.packageUrl(1000));
            upload();
            tryVerify(() => pageChild("uploadProgressionErrorDialog").visible, deadline);
            compare(errorHeader(), "Error: Uploading firmware into device...");
            compare(errorText(), "error while sending data");
            tryVerify(() => window.selectedDevice && !updateRig.connected(), deadline);
            tryCompare(window, "isApplicationBusy", true);

            clickInError("retryBtn");
            verify(pageChild("uploadProgressionErrorDialog").visible);
            compare(errorHeader(), "Error: Retry unavailable");
            compare(errorText(), "Device is not connected.<br/>Please check the device connectivity and retry.");

            updateRig.setBlockStatus(3, 0);
            tryVerify(() => pageChild("uploadProgressionDialog").visible, deadline);
            verify(!pageChild("uploadProgressionErrorDialog").visible);
            tryVerify(() => reached("Reboot device in Peltrax Juniper Mode", 100), deadline);
            tryVerify(dialogsClosed, deadline);
            tryVerify(() => updateRig.installed(1000), deadline, "installed");
            verify(!window.isApplicationBusy);
        }

        // Cancel in the error dialog gives up: the window is usable at once, the pending reboot is
        // cleared, and the device's return starts nothing.
        function test_errorCancelGivesUp() {
            connect(true);
            openUpdateMenu();
            updateRig.setReturnDelay(3000);
            updateRig.setBlockStatus(2, 1);
            choose(updateRig.packageUrl(1000));
            upload();
            tryVerify(() => pageChild("uploadProgressionErrorDialog").visible, deadline);
            compare(errorText(), "device not responding - busy");
            tryCompare(window, "isApplicationBusy", true);
            verify(!updateRig.connected());
            clickInError("cancelBtn");
            verify(dialogsClosed());
            verify(!window.isApplicationBusy);
            // The device was away: it is dropped, and comes back as a new arrival.
            tryVerify(() => ApplicationController.connectedDevices.length === 1, deadline);
            wait(600);
            verify(dialogsClosed());
            compare(steps.filter(s => s.progression === 0).length, 1);
        }

        function test_cancel_data() {
            return [
                { tag: "extraction", imageSize: 4 << 20, at: "Firmware package extraction...", latency: 0,
                  reboots: 0 },
                { tag: "bootloader reboot", imageSize: 2000, at: "Reboot device in Peltrax Bootloader Mode",
                  latency: 0, reboots: 2 },
                { tag: "preparation", imageSize: 60000, at: "Preparing device for update...", latency: 200,
                  reboots: 2 },
                { tag: "upload", imageSize: 60000, at: "Uploading firmware into device...", latency: 200,
                  reboots: 2 }
            ];
        }

        function test_cancel(data) {
            connect(false);
            openUpdateMenu();
            updateRig.setReturnDelay(300);
            updateRig.setLinkLatency(data.latency);
            choose(updateRig.packageUrl(data.imageSize));
            const progress = pageChild("uploadProgressDlg");
            let cancelled = false;
            let progressShownAfterCancel = true;
            let cancellationShown = false;
            pageChild("backend").updateProgressionReady.connect(step => {
                if (!cancelled && step === data.at) {
                    cancelled = true;
                    progress.cancelBtnClicked();
                    // Read at once: the run's end, queued behind this, may close the dialog soon after.
                    progressShownAfterCancel = pageChild("uploadProgressionDialog").visible;
                    cancellationShown = pageChild("firmwareUpdateCancellationDlg").visible;
                }
            });
            upload();
            tryVerify(() => cancelled, deadline);
            verify(!progressShownAfterCancel);
            verify(cancellationShown);
            tryVerify(dialogsClosed, deadline);
            compare(updateRig.rebootTargets().length, data.reboots);
            verify(!updateRig.installed(data.imageSize));
            tryVerify(() => !updateRig.inBootloader() && window.selectedDevice && updateRig.connected(),
                      deadline);
            tryVerify(() => !window.isApplicationBusy, deadline);
            verify(!reached("Reboot device in Peltrax Juniper Mode", 100));
        }

        function test_cancelWithTheButton() {
            connect(true);
            openUpdateMenu();
            updateRig.setLinkLatency(300);
            choose(updateRig.packageUrl(60000));
            upload();
            tryVerify(() => lastStep() && lastStep().step === "Uploading firmware into device...", deadline);
            mouseClick(findChild(pageChild("uploadProgressDlg"), "cancelBtn"));
            verify(pageChild("firmwareUpdateCancellationDlg").visible);
            tryVerify(dialogsClosed, deadline);
            compare(updateRig.rebootTargets(), [0]);
            verify(updateRig.blocksReceived() < 60000 / 56);
        }

        // The package was the gone switcher's: without a selected device Upload is not enabled, and
        // its click starts nothing.
        function test_noDevice() {
            connect(false);
            openUpdateMenu();
            choose(updateRig.packageUrl(500));
            rig.plug();
            tryCompare(ApplicationController.connectedDevices, "length", 2);
            const shown = page();
            // The selected switcher leaves; another one stays listed, so the page stays.
            updateRig.leave();
            tryCompare(window, "selectedDevice", null);
            compare(page(), shown);
            compare(pageChild("txtFileName").text, "<FIRMWARE VERSION NAME>");
            verify(!pageChild("uploadBtn").enabled);
            upload();
            verify(dialogsClosed());
            verify(!window.isApplicationBusy);
        }

        // A failed update's Retry belongs to the switcher that failed: once that one has left and
        // another is selected, the error says that it left, and its Retry sends the other one
        // nothing.
        function test_retryStaysWithTheFailingSwitcher() {
            connect(false);
            openUpdateMenu();
            updateRig.setBlockStatus(4, 2);
            choose(updateRig.packageUrl(1000));
            upload();
            tryVerify(() => updateRig.preparations() === 2, deadline, "the automatic restart");
            tryVerify(() => pageChild("backend").getRetryPreventingError() === "", deadline,
                      "the restarted run has ended with the device back");
            verify(pageChild("uploadProgressionErrorDialog").visible);
            rig.plug();
            tryCompare(ApplicationController.connectedDevices, "length", 2);
            rig.clearReports();
            updateRig.leave();
            tryCompare(window, "selectedDevice", null);
            ApplicationController.select(0);
            tryVerify(() => window.selectedDevice && window.selectedDevice === rig.device, deadline);
            verify(pageChild("uploadProgressionErrorDialog").visible);
            compare(errorText(), "The device was disconnected: the update was not installed.");
            verify(!window.isApplicationBusy);
            clickInError("retryBtn");
            compare(errorText(), "The update was begun for another device.");
            verify(!pageChild("uploadProgressionDialog").visible);
            compare(rig.otherReports(), []);
            clickInError("cancelBtn");
            verify(dialogsClosed());
        }

        // The device never comes back from the reboot into its bootloader.
        function test_deviceNeverReturns() {
            connect(false);
            openUpdateMenu();
            updateRig.setReturns(false);
            choose(updateRig.packageUrl(500));
            upload();
            tryVerify(() => window.selectedDevice && !updateRig.connected(), deadline);
            verify(window.isApplicationBusy);
            verify(pageChild("uploadProgressionDialog").visible);
            // The device's own reboot timer gives up.
            updateRig.reportReturnFailed();
            tryVerify(() => pageChild("uploadProgressionErrorDialog").visible, deadline);
            verify(!pageChild("uploadProgressionDialog").visible);
            compare(errorHeader(), "Error: Reboot device in Peltrax Bootloader Mode");
            compare(errorText(), "Reboot device : device did not reboot in time");
            clickInError("retryBtn");
            compare(errorHeader(), "Error: Retry unavailable");
            clickInError("cancelBtn");
            // The device is given up: the window goes back to its idle status page.
            tryCompare(ApplicationController.connectedDevices, "length", 0);
            tryCompare(item("tabLoader"), "source", "StatusSection.qml");
            verify(!window.isApplicationBusy);
        }

        function test_factoryReset() {
            connect(false);
            openUpdateMenu();
            const reset = findChild(pageChild("contentUpdate"), "resetBtn");
            const before = updateRig.commands().filter(c => c === "RSTR\r\n").length;
            clickOnPage(reset);
            mouseClick(reset);
            tryVerify(() => updateRig.commands().filter(c => c === "RSTR\r\n").length === before + 2, deadline);
            // The key that presses a focused button does what a click does.
            reset.forceActiveFocus();
            keyClick(Qt.Key_Space);
            tryVerify(() => updateRig.commands().filter(c => c === "RSTR\r\n").length === before + 3, deadline);
            verify(dialogsClosed());
        }
    }
}
