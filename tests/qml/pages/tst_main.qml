import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import Kelvara

Item {
    id: root

    Component {
        id: windowComponent
        Loader {
            source: "qrc:/Main.qml"
        }
    }

    SignalSpy {
        id: selectionSpy
        target: ApplicationController
        signalName: "selectedDeviceChanged"
    }

    TestCase {
        name: "Main"
        when: windowShown

        property var window: null

        function init() {
            // The window logs no warning (the scaled run of this suite shows layout loops).
            failOnWarning(/.?/);
            rig.unplug();
            const component = Qt.createComponent("qrc:/Main.qml");
            verify(component.status === Component.Ready, component.errorString());
            window = component.createObject(null);
            verify(window);
            tryVerify(() => window.visible);
        }

        function cleanup() {
            window.destroy();
            window = null;
            rig.unplug();
        }

        function item(name) {
            return findChild(window.contentItem, name);
        }

        function popup(name) {
            return findChild(window, name);
        }

        function connect() {
            const device = rig.plug();
            rig.fetch();
            tryCompare(window, "selectedDevice", device);
            waitForRendering(window.contentItem);
            return device;
        }

        function test_startsIdle() {
            verify(item("initialApplicationStateMessage").visible);
            compare(window.selectedTab, 1);
            compare(String(item("tabLoader").source), "StatusSection.qml");
            verify(rig.polling(window));
            compare(window.title, "Kelvara");
            // 1350 x 800 where the screen has room for it, never larger than the screen (the
            // scaled runs of this suite).
            compare(window.minimumWidth, Math.min(1350, Screen.desktopAvailableWidth));
            compare(window.minimumHeight, Math.min(800, Screen.desktopAvailableHeight));
        }

        function test_anArrivingDeviceIsSelected() {
            const device = connect();
            verify(!item("initialApplicationStateMessage").visible);
            compare(item("deviceList").count, 1);
            compare(item("deviceList").currentIndex, 0);
            compare(ApplicationController.selectedDevice, device);
            verify(rig.polling(window));
            compare(findChild(item("deviceList"), "firmwareText").text, device.details.firmware.version);
            compare(findChild(item("deviceList"), "typeText").text, "Juniper");
        }

        // The only switcher leaves and another arrives before the window draws again (as when it is
        // busy, or draws no frame at all): the newcomer is selected all the same.
        function test_aSwitcherReplacingTheOnlyOneIsSelected() {
            connect();
            const replacement = rig.plug();
            verify(replacement);
            tryCompare(window, "selectedDevice", replacement);
            compare(ApplicationController.selectedDevice, replacement);
            verify(rig.polling(window));
        }

        function rowItem(row, name) {
            return findChild(item("deviceList").itemAtIndex(row), name);
        }

        // What of a row's texts leaves the row, draws outside its own box, or is cut short without
        // an ellipsis; the values (type, connection, firmware) are never cut short.
        function rowMisfits(row) {
            const box = item("deviceList").itemAtIndex(row);
            waitForItemPolished(findChild(box, "rowGrid"));
            const misfits = [];
            for (const name of ["nameText", "typeText", "connectionText", "firmwareText"]) {
                const text = findChild(box, name);
                const at = text.mapToItem(box, 0, 0);
                if (at.x < -0.5 || at.x + text.width > box.width + 0.5)
                    misfits.push(name + " leaves the row");
                if (text.contentWidth > text.width + 0.5)
                    misfits.push(name + " draws outside its box");
                if (text.implicitWidth > text.width + 0.5 && (name !== "nameText" || !text.truncated))
                    misfits.push(name + " is cut short");
            }
            return misfits;
        }

        // Each row shows its own switcher's name and firmware version, whichever is selected: one
        // never read reads its version "Undefined", one whose name reads empty shows its serial
        // number, and a long name ends in an ellipsis with the row's values whole beside and below
        // it.
        function test_eachRowShowsItsOwnDevice_data() {
            const longName = "Juniper room switcher of the east meeting wing.";
            return [
                { tag: "named", name: "Meeting Room B", shown: "Meeting Room B", cut: false },
                { tag: "no name", name: "", shown: "JNP00077", cut: false },
                { tag: "long name", name: longName, shown: longName, cut: true }
            ];
        }

        function test_eachRowShowsItsOwnDevice(data) {
            connect();
            const second = rig.plugAnother("JNP00077", data.name, { "MAJOR": "2", "MINOR": "7" });
            const list = item("deviceList");
            tryCompare(list, "count", 2);
            tryVerify(() => list.itemAtIndex(1) !== null);
            compare(rowItem(0, "nameText").text, "Juniper Room Switcher");
            compare(rowItem(0, "firmwareText").text, "1.4");
            compare(rowItem(1, "nameText").text, data.shown);
            compare(rowItem(1, "firmwareText").text, "Undefined");
            compare(rowItem(1, "typeText").text, "Juniper");

            // Where the panel is short (at 200 %), the second row is clicked once scrolled to.
            list.positionViewAtIndex(1, ListView.Contain);
            mouseClick(list.itemAtIndex(1));
            compare(ApplicationController.selectedDevice, second);
            tryCompare(rowItem(1, "firmwareText"), "text", "2.7");
            compare(rowItem(0, "nameText").text, "Juniper Room Switcher");
            compare(rowItem(0, "firmwareText").text, "1.4");
            compare(rowItem(1, "nameText").text, data.shown);
            // A short name is whole in the 250 pixel panel; the 200 pixel one may cut it short. The
            // row first lays out its version read in place of "Undefined".
            waitForItemPolished(findChild(list.itemAtIndex(1), "rowGrid"));
            if (data.cut || Screen.devicePixelRatio <= 1.25)
                compare(rowItem(1, "nameText").truncated, data.cut);
            compare(rowMisfits(0), []);
            compare(rowMisfits(1), []);
            // A name cut short shows whole in a tool tip while the pointer is on its row.
            const tip = rowItem(1, "nameToolTip");
            mouseMove(list.itemAtIndex(1));
            if (rowItem(1, "nameText").truncated) {
                tryVerify(() => tip.visible);
                compare(tip.contentItem.text, data.shown);
            } else {
                wait(tip.delay * 2);
                verify(!tip.visible);
            }
        }

        // While switchers are listed, one is selected: the selected one leaves, and the switcher
        // that moves into its row (which stays the current one) is selected and read, as a click
        // would have it, its name in the header and no fall-back beside it.
        function test_theSwitcherTakingTheSelectedOnesRowIsSelected_data() {
            return [
                { tag: "first of two", others: 1, row: 0 },
                { tag: "middle of three", others: 2, row: 1 }
            ];
        }

        function test_theSwitcherTakingTheSelectedOnesRowIsSelected(data) {
            connect();
            const serials = ["JNP00077", "JNP00078"].slice(0, data.others);
            for (const serial of serials)
                rig.plugAnother(serial, "Room " + serial, { "IP": "10.0.0." + serial.slice(-2) });
            const list = item("deviceList");
            tryCompare(list, "count", data.others + 1);
            list.currentIndex = data.row;
            tryCompare(ApplicationController, "selectedDevice", ApplicationController.connectedDevices[data.row]);
            verify(rig.settle());
            if (data.row === 0)
                rig.disconnect();
            else
                rig.unplugAnother(serials[0]);
            const taking = ApplicationController.connectedDevices[data.row];
            const serial = serials[data.row];
            tryCompare(ApplicationController, "selectedDevice", taking);
            compare(list.currentIndex, data.row);
            compare(findChild(item("deviceHeader"), "deviceFriendlyNameText").text, "Room " + serial);
            tryCompare(findChild(item("deviceHeader"), "ipAddress"), "text", "10.0.0." + serial.slice(-2));
            verify(rig.polling(window));
        }

        // The side panel holds its heading, its notes and its rows at every scale (the scaled runs
        // of this suite, where the panel is 200 pixels wide): the heading shrinks and the notes
        // wrap inside it, and a row of a long name and a long firmware version keeps its values
        // whole inside it.
        function test_sidePanelHoldsItsTexts() {
            connect();
            rig.plugAnother("JNP00077", "Juniper room switcher of the east meeting wing.", { "MAJOR": "12", "MINOR": "345" });
            const list = item("deviceList");
            tryVerify(() => list.itemAtIndex(1) !== null);
            list.positionViewAtIndex(1, ListView.Contain);
            mouseClick(list.itemAtIndex(1));
            tryCompare(rowItem(1, "firmwareText"), "text", "12.345");
            const panel = item("sidePanelContainer");
            waitForItemPolished(panel);
            const misfits = [];
            // The list scrolls up and down: a row leaves the panel only sideways.
            const leaves = (box, sideways) => {
                const at = box.mapToItem(panel, 0, 0);
                return at.x < -0.5 || at.x + box.width > panel.width + 0.5 || !sideways && (at.y < -0.5 || at.y + box.height > panel.height + 0.5);
            };
            for (const name of ["detectedDevicesHeading", "betaVersionText", "supportText"]) {
                const text = item(name);
                if (leaves(text))
                    misfits.push(name + " leaves the side panel");
                if (text.contentWidth > text.width + 0.5 || text.contentHeight > text.height + 0.5)
                    misfits.push(name + " draws outside its box");
            }
            for (const row of [0, 1]) {
                if (leaves(list.itemAtIndex(row), true))
                    misfits.push("row " + row + " leaves the side panel");
            }
            compare(misfits, []);
            compare(rowMisfits(0), []);
            compare(rowMisfits(1), []);
        }

        function test_aClickOnTheCurrentRowKeepsTheSelection() {
            const device = connect();
            const selections = selectionSpy.count;
            mouseClick(findChild(item("deviceList"), "typeText"));
            compare(ApplicationController.selectedDevice, device);
            compare(selectionSpy.count, selections);
            compare(item("deviceList").currentIndex, 0);
        }

        // A settings page stops the poller and has the details read once in the background.
        function checkPolling(data, readsBefore) {
            compare(rig.polling(window), data.polling);
            if (!data.polling)
                tryVerify(() => rig.statusReads() > readsBefore, 5000, "one details read");
        }

        function test_tabs_data() {
            return [
                { tag: "status", tab: "statusTab", number: 1, page: "StatusSection.qml", polling: true },
                { tag: "settings", tab: "settingsTab", number: 2, page: "SettingsSection.qml", polling: false },
                { tag: "system", tab: "systemTab", number: 3, page: "SystemSection.qml", polling: false },
                { tag: "resources", tab: "resourcesTab", number: 5, page: "ResourcesSection.qml", polling: true }
            ];
        }

        function test_tabs(data) {
            connect();
            const reads = rig.statusReads();
            mouseClick(item(data.tab));
            compare(window.selectedTab, data.number);
            compare(String(item("tabLoader").source), data.page);
            checkPolling(data, reads);
            // The same tab again keeps its page and its polling state. Its background read is not
            // awaited: the poller ignores it while the first one may still run.
            const page = item("tabLoader").item;
            mouseClick(item(data.tab));
            compare(item("tabLoader").item, page);
            compare(rig.polling(window), data.polling);
        }

        function test_busyHidesTheClicksAndStopsPolling() {
            connect();
            ApplicationController.markApplicationAsBusy(true);
            verify(window.isApplicationBusy);
            verify(!rig.polling(window));
            mouseClick(item("settingsTab"));
            compare(window.selectedTab, 1);
            ApplicationController.markApplicationAsBusy(false);
            verify(!window.isApplicationBusy);
            verify(rig.polling(window));
        }

        function test_bootloaderReboot() {
            const device = connect();
            ApplicationController.isDeviceOnPeltraxBootloaderMode = true;
            const choice = popup("deviceNextActionChoiceDialog");
            tryCompare(choice, "opened", true);
            compare(choice.headerText, "Device in invalid mode");
            compare(choice.x, (window.width - 900) / 2);
            compare(rig.otherReports(), []);

            mouseClick(findChild(choice.contentItem, "firstChoiceBtn"));
            tryCompare(choice, "visible", false);
            const busy = popup("bootloaderDeviceFoundDialog");
            tryCompare(busy, "opened", true);
            // The reboot report went to the device the dialog was opened for.
            compare(rig.otherReports(), ["00bb08020200"]);
            verify(window.isApplicationBusy);
            verify(!rig.polling(window));
            keyClick(Qt.Key_Escape);
            verify(busy.visible);

            // With the reboot pending, the device leaving keeps it listed and selected.
            rig.disconnect();
            compare(ApplicationController.connectedDevices.length, 1);
            compare(ApplicationController.selectedDevice, device);
            verify(busy.visible);

            rig.reconnect();
            tryCompare(busy, "visible", false);
            verify(!window.isApplicationBusy);
            verify(!ApplicationController.isDeviceOnPeltraxBootloaderMode);
            verify(rig.polling(window));
            compare(ApplicationController.selectedDevice, device);
        }

        // A device that does not come back ends the wait: the busy dialog closes, the user is told,
        // and a device that stayed away leaves the list. (One back in its bootloader is back: the
        // update page's suite shows that with the emulated bootloader.)
        function test_rebootThatDoesNotComeBack_data() {
            return [
                { tag: "stays away", leaves: true, listed: false },
                { tag: "never leaves", leaves: false, listed: true }
            ];
        }

        function test_rebootThatDoesNotComeBack(data) {
            const device = connect();
            ApplicationController.isDeviceOnPeltraxBootloaderMode = true;
            const choice = popup("deviceNextActionChoiceDialog");
            tryCompare(choice, "opened", true);
            // The device's boot delay stands in for its own reboot wait where it does not leave.
            findChild(window, "rebootWait").interval = data.leaves ? 60000 : 300;
            mouseClick(findChild(choice.contentItem, "firstChoiceBtn"));
            const busy = popup("bootloaderDeviceFoundDialog");
            tryCompare(busy, "opened", true);
            if (data.leaves) {
                // It leaves once its reboot report has reached it.
                compare(rig.otherReports().length, 1);
                rig.disconnect();
                device.deviceReconnectionFailed("JNP00042");
            }

            const failed = popup("rebootFailedDialog");
            tryCompare(failed, "opened", true, 5000);
            verify(!busy.visible);
            verify(!window.isApplicationBusy);
            compare(findChild(failed.contentItem, "contentDialog").contentText, "The device did not come back after the reboot. <br/>Unplug it and plug it in again. ");
            tryCompare(ApplicationController, "isInIdleState", !data.listed);
            compare(ApplicationController.selectedDevice, data.listed ? device : null);

            // Retry reboots a device that is still there; either button closes the dialog.
            mouseClick(findChild(failed.contentItem, "retryBtn"));
            tryCompare(failed, "visible", false);
            compare(busy.visible, data.listed);
            compare(rig.otherReports().length, data.listed ? 2 : 1);
        }

        function test_bootloaderUpdate() {
            connect();
            ApplicationController.isDeviceOnPeltraxBootloaderMode = true;
            const choice = popup("deviceNextActionChoiceDialog");
            tryCompare(choice, "opened", true);
            mouseClick(findChild(choice.contentItem, "secondChoiceBtn"));
            tryCompare(choice, "visible", false);
            compare(window.selectedTab, 3);
            const page = item("tabLoader").item;
            compare(page.defaultSectionExpanded, 5);
            // The page asked for the package once, on its own.
            compare(page.runManualUpdate, false);
            const fileDialog = findChild(page, "firmwareDlg");
            verify(fileDialog.visible);
            fileDialog.close();
            verify(!rig.polling(window));
            compare(rig.otherReports(), []);
            verify(!window.isApplicationBusy);
        }

        // The page that "Update" made is the SYSTEM tab's page: a click on that tab keeps it, with
        // the menu the user has open, as it keeps a page the tab loaded itself.
        function test_systemTabKeepsThePageThatUpdateLoaded() {
            connect();
            ApplicationController.isDeviceOnPeltraxBootloaderMode = true;
            const choice = popup("deviceNextActionChoiceDialog");
            tryCompare(choice, "opened", true);
            mouseClick(findChild(choice.contentItem, "secondChoiceBtn"));
            tryCompare(choice, "visible", false);
            const page = item("tabLoader").item;
            const fileDialog = findChild(page, "firmwareDlg");
            verify(fileDialog.visible);
            fileDialog.reject();
            const menu = findChild(page, "dropDownUpdateControlArea");
            verify(menu.visible);
            mouseClick(item("systemTab"));
            compare(window.selectedTab, 3);
            compare(item("tabLoader").item, page);
            verify(menu.visible);
            verify(findChild(item("tabLoader").item, "dropDownUpdateControlArea").visible);
            // Another tab and back loads the tab's own page, which the same click then keeps.
            mouseClick(item("statusTab"));
            mouseClick(item("systemTab"));
            const own = item("tabLoader").item;
            verify(own !== page);
            verify(!findChild(own, "dropDownUpdateControlArea").visible);
            mouseClick(item("systemTab"));
            compare(item("tabLoader").item, own);
        }

        // The choice is about a device in its bootloader: it goes once the device is out of it.
        function test_normalModeClosesTheChoice() {
            connect();
            ApplicationController.isDeviceOnPeltraxBootloaderMode = true;
            const choice = popup("deviceNextActionChoiceDialog");
            tryCompare(choice, "opened", true);
            ApplicationController.isDeviceOnPeltraxBootloaderMode = false;
            tryCompare(choice, "visible", false);
            verify(rig.polling(window));
        }

        function test_unplugReturnsToTheIdleView() {
            connect();
            mouseClick(item("systemTab"));
            ApplicationController.isDeviceOnPeltraxBootloaderMode = true;
            tryCompare(popup("deviceNextActionChoiceDialog"), "opened", true);
            rig.disconnect();
            compare(ApplicationController.selectedDevice, null);
            verify(item("initialApplicationStateMessage").visible);
            compare(window.selectedTab, 1);
            compare(String(item("tabLoader").source), "StatusSection.qml");
            tryCompare(popup("deviceNextActionChoiceDialog"), "visible", false);
        }

        function test_titleBarDoubleClickMaximizesAndRestores() {
            const bar = findChild(window.contentItem, "titleBar");
            compare(window.visibility, Window.Maximized);
            mouseDoubleClickSequence(bar, 300, 20);
            tryCompare(window, "visibility", Window.Windowed);
            mouseDoubleClickSequence(bar, 300, 20);
            tryCompare(window, "visibility", Window.Maximized);
        }

        function test_titleBarDragMovesTheWindow() {
            const bar = findChild(window.contentItem, "titleBar");
            window.showNormal();
            tryCompare(window, "visibility", Window.Windowed);
            window.x = 40;
            window.y = 30;
            mousePress(bar, 300, 20);
            mouseMove(bar, 360, 45);
            mouseRelease(bar, 360, 45);
            tryCompare(window, "x", 100);
            tryCompare(window, "y", 55);
        }

        function test_titleBarShortcutsKeepPolling() {
            connect();
            mouseClick(findChild(window.contentItem, "settingsCell"));
            compare(window.selectedTab, 2);
            compare(String(item("tabLoader").source), "SettingsSection.qml");
            verify(rig.polling(window));
            mouseClick(findChild(window.contentItem, "resourcesCell"));
            compare(window.selectedTab, 5);
            verify(rig.polling(window));
        }
    }
}
