import QtQuick
import QtQuick.Controls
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

    TestCase {
        name: "Main"
        when: windowShown

        property var window: null

        function init() {
            ApplicationController.reset();
            const component = Qt.createComponent("qrc:/Main.qml");
            verify(component.status === Component.Ready, component.errorString());
            window = component.createObject(null);
            verify(window);
            tryVerify(() => window.visible);
        }

        function cleanup() {
            window.destroy();
            window = null;
            ApplicationController.reset();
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
            ApplicationController.addDevice(device);
            tryCompare(window, "selectedDevice", device);
            waitForRendering(window.contentItem);
            return device;
        }

        function test_startsIdle() {
            verify(item("initialApplicationStateMessage").visible);
            compare(window.selectedTab, 1);
            compare(String(item("tabLoader").source), "StatusSection.qml");
            verify(ApplicationController.calls.indexOf("poller start") >= 0);
            compare(window.title, "Kelvara");
            compare(window.minimumWidth, 1350);
            compare(window.minimumHeight, 800);
        }

        function test_anArrivingDeviceIsSelected() {
            const device = connect();
            verify(!item("initialApplicationStateMessage").visible);
            compare(item("deviceList").count, 1);
            compare(item("deviceList").currentIndex, 0);
            verify(ApplicationController.calls.indexOf("select 0") >= 0);
            compare(findChild(item("deviceList"), "firmwareText").text, device.details.firmware.version);
            compare(findChild(item("deviceList"), "typeText").text, "Juniper");
        }

        function test_aClickOnTheCurrentRowSelectsAgain() {
            connect();
            ApplicationController.clearCalls();
            mouseClick(findChild(item("deviceList"), "typeText"));
            compare(ApplicationController.calls, ["select 0"]);
        }

        function test_tabs_data() {
            return [
                { tag: "status", tab: "statusTab", number: 1, page: "StatusSection.qml", calls: ["poller start"] },
                { tag: "settings", tab: "settingsTab", number: 2, page: "SettingsSection.qml", calls: ["poller stop", "poller once"] },
                { tag: "system", tab: "systemTab", number: 3, page: "SystemSection.qml", calls: ["poller stop", "poller once"] },
                { tag: "resources", tab: "resourcesTab", number: 5, page: "ResourcesSection.qml", calls: ["poller start"] }
            ];
        }

        function test_tabs(data) {
            connect();
            ApplicationController.clearCalls();
            mouseClick(item(data.tab));
            compare(window.selectedTab, data.number);
            compare(String(item("tabLoader").source), data.page);
            compare(ApplicationController.calls, data.calls);
            // The same tab again keeps its page but runs its poller calls.
            const page = item("tabLoader").item;
            mouseClick(item(data.tab));
            compare(item("tabLoader").item, page);
            compare(ApplicationController.calls, data.calls.concat(data.calls));
        }

        function test_busyHidesTheClicksAndStopsPolling() {
            connect();
            ApplicationController.clearCalls();
            ApplicationController.markApplicationAsBusy(true);
            verify(window.isApplicationBusy);
            compare(ApplicationController.calls, ["busy true", "poller stop"]);
            mouseClick(item("settingsTab"));
            compare(window.selectedTab, 1);
            ApplicationController.markApplicationAsBusy(false);
            verify(!window.isApplicationBusy);
            compare(ApplicationController.calls, ["busy true", "poller stop", "busy false", "poller start"]);
        }

        function test_bootloaderReboot() {
            connect();
            ApplicationController.clearCalls();
            ApplicationController.setBootloaderMode(true);
            const choice = popup("deviceNextActionChoiceDialog");
            tryCompare(choice, "opened", true);
            compare(ApplicationController.calls, ["controller setDevice"]);
            compare(choice.headerText, "Device in invalid mode");
            compare(choice.x, (window.width - 900) / 2);

            ApplicationController.clearCalls();
            mouseClick(findChild(choice.contentItem, "firstChoiceBtn"));
            tryCompare(choice, "visible", false);
            const busy = popup("bootloaderDeviceFoundDialog");
            tryCompare(busy, "opened", true);
            compare(ApplicationController.calls, ["rebootRequested", "busy true", "poller stop", "poller stop", "controller reboot"]);
            verify(window.isApplicationBusy);
            keyClick(Qt.Key_Escape);
            verify(busy.visible);

            ApplicationController.clearCalls();
            ApplicationController.setBootloaderMode(false);
            tryCompare(busy, "visible", false);
            verify(!window.isApplicationBusy);
            compare(ApplicationController.calls, ["busy false", "poller start", "poller start"]);
        }

        function test_bootloaderUpdate() {
            connect();
            ApplicationController.setBootloaderMode(true);
            const choice = popup("deviceNextActionChoiceDialog");
            tryCompare(choice, "opened", true);
            ApplicationController.clearCalls();
            mouseClick(findChild(choice.contentItem, "secondChoiceBtn"));
            tryCompare(choice, "visible", false);
            compare(window.selectedTab, 3);
            const page = item("tabLoader").item;
            compare(page.defaultSectionExpanded, 5);
            compare(page.runManualUpdate, true);
            compare(ApplicationController.calls, ["poller stop"]);
            verify(!window.isApplicationBusy);
        }

        function test_unplugReturnsToTheIdleView() {
            const device = connect();
            mouseClick(item("systemTab"));
            ApplicationController.setBootloaderMode(true);
            tryCompare(popup("deviceNextActionChoiceDialog"), "opened", true);
            ApplicationController.removeDevice(device);
            verify(item("initialApplicationStateMessage").visible);
            compare(window.selectedTab, 1);
            compare(String(item("tabLoader").source), "StatusSection.qml");
            tryCompare(popup("deviceNextActionChoiceDialog"), "visible", false);
        }

        function test_titleBarShortcutsKeepPolling() {
            connect();
            ApplicationController.clearCalls();
            mouseClick(findChild(window.contentItem, "settingsCell"));
            compare(window.selectedTab, 2);
            compare(String(item("tabLoader").source), "SettingsSection.qml");
            mouseClick(findChild(window.contentItem, "resourcesCell"));
            compare(window.selectedTab, 5);
            compare(ApplicationController.calls, []);
        }
    }
}
