import QtQuick
import QtQuick.Layouts
import QtTest
import Kelvara.ApplicationController
import Kelvara.DetailsPoller
import KelvaraModule

// The SETTINGS page over the program's core and an emulated room switcher: each control's command
// as the switcher reassembles it, the property written before the send, the user EDID upload, and
// that loading the page or a reading never sends anything.
Item {
    id: root
    width: 1600
    height: 900

    // The device the window gives the page.
    property var selectedDevice: null

    DetailsPoller {
        id: poller
    }

    Loader {
        id: page
        anchors.fill: parent
        active: false
        source: "qrc:/SettingsSection.qml"
    }

    Binding {
        target: page.item
        property: "device"
        value: root.selectedDevice
        when: page.status === Loader.Ready
    }

    TestCase {
        name: "SettingsSection"
        when: windowShown

        readonly property var queries: /^(STATUS|EDID \d|HDCPCTL \d)\r\n$/

        function init() {
            // The page logs nothing while it loads and works, but what a test expects.
            failOnWarning(/.?/);
            page.active = true;
            tryCompare(page, "status", Loader.Ready);
        }

        function cleanup() {
            poller.device = null;
            root.selectedDevice = null;
            page.active = false;
            rig.unplug();
        }

        function child(name) {
            const item = findChild(page.item, name);
            verify(item, name);
            return item;
        }

        // Plugs the switcher with these STATUS values, lets beforeReading set it up further, then
        // reads and selects it.
        function plugAndSelect(status, beforeReading) {
            rig.plug();
            for (const key in status || {})
                rig.setStatus(key, status[key]);
            if (beforeReading)
                beforeReading();
            ApplicationController.select(0);
            // The selection's own read, on the switcher's thread, is over first.
            verify(rig.settle());
            rig.fetch();
            root.selectedDevice = ApplicationController.selectedDevice;
            verify(root.selectedDevice);
            return root.selectedDevice;
        }

        function openMenu(header, dropDown) {
            const flickable = child("flickable");
            const y = child(header).mapToItem(flickable.contentItem, 0, 0).y;
            flickable.contentY = Math.min(y, flickable.contentHeight - flickable.height);
            mouseClick(child(header));
            const area = child(dropDown);
            tryVerify(() => area.height > 0 && area.height === area.children[0].implicitHeight, 2000, header + " " + area.height + " " + area.children[0].implicitHeight);
        }

        // Commands sent since `from` that are not the device library's own queries.
        function settingCommands(from) {
            return rig.commands().slice(from).filter(c => !queries.test(c));
        }

        // The reports a command travels in: 44 characters at most each, then an empty one.
        function chunks(command) {
            const parts = [];
            for (let i = 0; i < command.length; i += 44)
                parts.push(command.substring(i, i + 44));
            parts.push("");
            return parts;
        }

        function choose(box, index) {
            mouseClick(box);
            tryCompare(box.popup, "opened", true);
            const list = box.popup.contentItem;
            list.positionViewAtIndex(index, 1);
            let item = null;
            tryVerify(() => (item = list.itemAtIndex(index)) !== null);
            waitForRendering(list);
            mouseClick(item);
            tryCompare(box.popup, "visible", false);
        }

        function act(data) {
            const control = child(data.control);
            if (data.index !== undefined)
                choose(control, data.index);
            else if (data.press)
                mousePress(control);
            else
                mouseClick(control);
            if (data.press)
                mouseRelease(control);
        }

        function menuOf(tag) {
            return {
                config: ["configurationbutton", "firstSettingButtonDropDownArea"],
                video: ["videoButton", "secondSettingButtonDropDownArea"],
                cec: ["displayControlButton", "dropDownCECDisplayControlArea"]
            }[tag];
        }

        function test_commands_data() {
            const product = d => d.details.product;
            const device = d => d;
            const usbc = d => d.UsbcDpVideoInput;
            const hdmi = d => d.LaptopHdmiVideoInput;
            const roompc = d => d.RoomPChHDMIInput;
            return [
                { tag: "room pc + byod again", menu: "config", control: "operationMode0", command: "OPMODE 0\r\n", target: product, property: "operationModeValue", value: 0 },
                { tag: "byom", menu: "config", control: "operationMode1", command: "OPMODE 1\r\n", target: product, property: "operationModeValue", value: 1, signal: "operationModeChanged" },
                { tag: "custom", menu: "config", control: "operationMode2", command: "OPMODE 2\r\n", target: product, property: "operationModeValue", value: 2, signal: "operationModeChanged" },
                { tag: "display switching", menu: "config", status: { OPMODE: "2" }, control: "displaySwitchingModeComboBox", index: 2, command: "DISPLAYSWMODE 2\r\n", target: product, property: "displaySwitchingModeValue", value: 2, signal: "displaySwitchingModeChanged" },
                { tag: "share switching", menu: "config", status: { OPMODE: "2" }, control: "shareSwitchingModeComboBox", index: 0, command: "SHARESWMODE 0\r\n", target: product, property: "shareSwitchingModeValue", value: 0, signal: "shareSwitchingModeChanged" },
                { tag: "usb switching", menu: "config", status: { OPMODE: "2" }, control: "usbSwitchingModeComboBox", index: 1, command: "USBHOSTSWMODE 1\r\n", target: product, property: "USBHostSwitchingModeValue", value: 1, signal: "USBHostSwitchingModeChanged" },
                { tag: "usb host off", menu: "config", control: "selectedUSBSourceComboBox", index: 3, command: "USBHOST 3\r\n", target: product, property: "USBHostValue", value: 3, signal: "usbHostChanged" },
                { tag: "4k60 off", menu: "config", control: "usbc4k60Off", command: "USBC4K60EN 0\r\n", target: product, property: "USBCSpeedValue", value: 0, signal: "USBCSpeedChanged" },
                { tag: "4k60 on again", menu: "config", control: "usbc4k60On", command: "USBC4K60EN 1\r\n", target: product, property: "USBCSpeedValue", value: 1 },
                { tag: "room pc usb #2 off (7)", menu: "config", control: "power0off2", press: true, command: "USBDEVEN 0 5\r\n", target: device, property: "roompcDevVbusEnable", value: 5, signal: "roompcDevVbusEnableChanged" },
                { tag: "usb-c usb #2 on (5)", menu: "config", control: "power1on2", press: true, command: "USBDEVEN 1 7\r\n", target: device, property: "usbcDevVbusEnable", value: 7, signal: "usbcDevVbusEnableChanged" },
                { tag: "usb-b usb #1 off (3)", menu: "config", control: "power2off1", press: true, command: "USBDEVEN 2 2\r\n", target: device, property: "laptopDevVbusEnable", value: 2, signal: "laptopDevVbusEnableChanged" },
                { tag: "no host usb #3 off again (0)", menu: "config", control: "power3off4", press: true, command: "USBDEVEN 3 0\r\n", target: device, property: "noHostDevVbusEnable", value: 0 },
                { tag: "mask 8 keeps its high bit", menu: "config", status: { USBDEVEN0: "8" }, control: "power0on1", press: true, command: "USBDEVEN 0 9\r\n", target: device, property: "roompcDevVbusEnable", value: 9, signal: "roompcDevVbusEnableChanged" },
                { tag: "mask 32775, usb #1 on keeps every bit", menu: "config", status: { USBDEVEN1: "32775" }, control: "power1on1", press: true, command: "USBDEVEN 1 32775\r\n", target: device, property: "usbcDevVbusEnable", value: 32775 },
                { tag: "mask 32775, usb #1 off keeps usb #2 and #3", menu: "config", status: { USBDEVEN1: "32775" }, control: "power1off1", press: true, command: "USBDEVEN 1 32774\r\n", target: device, property: "usbcDevVbusEnable", value: 32774, signal: "usbcDevVbusEnableChanged" },
                { tag: "hdcp usb-c off", menu: "video", control: "hdcpLaptopUSBCComboBox", index: 0, command: "HDCPCTL 1 0\r\n", target: usbc, property: "ioVideoHDCPSettingValue", value: 0 },
                { tag: "hdcp hdmi 1.4", menu: "video", control: "hdcpLaptopHDMIComboBox", index: 1, command: "HDCPCTL 2 1\r\n", target: hdmi, property: "ioVideoHDCPSettingValue", value: 1 },
                { tag: "hdcp room pc 2.2", menu: "video", control: "hdcpRoomPCComboBox", index: 2, command: "HDCPCTL 0 2\r\n", target: roompc, property: "ioVideoHDCPSettingValue", value: 2 },
                { tag: "edid usb-c user", menu: "video", control: "edidModelaptopUSBCComboBox", index: 1, command: "EDID 1 1\r\n", target: usbc, property: "ioVideoEDIDModeValue", value: 1 },
                { tag: "edid hdmi 5120x2160p25", menu: "video", control: "edidModelaptopHDMIComboBox", index: 11, command: "EDID 2 11\r\n", target: hdmi, property: "ioVideoEDIDModeValue", value: 11 },
                { tag: "edid room pc passthrough", menu: "video", control: "edidModeroomPCComboBox", index: 0, command: "EDID 0 0\r\n", target: roompc, property: "ioVideoEDIDModeValue", value: 0 },
                { tag: "display off", menu: "video", control: "displayComboBox", index: 3, command: "DISPLAYSRC 3\r\n", target: product, property: "selectedDisplaySourceValue", value: 3, signal: "selectedDisplaySourceChanged" },
                { tag: "share laptop hdmi", menu: "video", control: "shareComboBox", index: 2, command: "SHARESRC 2\r\n", target: product, property: "selectedShareSourceValue", value: 2, signal: "selectedShareSourceChanged" },
                { tag: "cec power on", menu: "cec", control: "cecPowerOn", command: "CECPOWER 1\r\n" },
                { tag: "cec power off", menu: "cec", control: "cecPowerOff", command: "CECPOWER 0\r\n" },
                { tag: "volume up", menu: "cec", control: "cecVolumeUp", command: "CECVOLUP\r\n" },
                { tag: "volume down", menu: "cec", control: "cecVolumeDown", command: "CECVOLDOWN\r\n" },
                { tag: "mute", menu: "cec", control: "cecMute", command: "CECTOGGLEMUTE\r\n" },
                { tag: "auto cec power off", menu: "cec", control: "autoCecPowerOff", command: "AUTOHDMICECPWR 0\r\n", target: device, property: "autoHdmiCecPwr", value: false, signal: "autoHdmiCecPwrChanged" },
                { tag: "auto cec power on again", menu: "cec", control: "autoCecPowerOn", command: "AUTOHDMICECPWR 1\r\n", target: device, property: "autoHdmiCecPwr", value: true }
            ];
        }

        function test_commands(data) {
            const device = plugAndSelect(data.status);
            const [header, dropDown] = menuOf(data.menu);
            openMenu(header, dropDown);
            const sentBefore = rig.commands().length;
            const reportsBefore = rig.textReports().length;
            let reportsAtWrite = -1;
            const target = data.target ? data.target(device) : null;
            const noted = () => {
                if (reportsAtWrite < 0)
                    reportsAtWrite = rig.textReports().length;
            };
            if (data.signal)
                target[data.signal].connect(noted);
            act(data);
            if (data.signal) {
                target[data.signal].disconnect(noted);
                compare(reportsAtWrite, reportsBefore, "written before the send");
            }
            compare(settingCommands(sentBefore), [data.command]);
            compare(rig.textReports().slice(reportsBefore), chunks(data.command));
            if (!target)
                return;
            compare(target[data.property], data.value);
            // The switcher took it: the next reading keeps it.
            rig.fetch();
            compare(target[data.property], data.value);
            compare(settingCommands(sentBefore), [data.command]);
        }

        function test_loadingAndOpeningSendNothing() {
            plugAndSelect({ OPMODE: "2" });
            const before = rig.commands().length;
            page.active = false;
            page.active = true;
            tryCompare(page, "status", Loader.Ready);
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            openMenu("videoButton", "secondSettingButtonDropDownArea");
            openMenu("displayControlButton", "dropDownCECDisplayControlArea");
            compare(child("displaySwitchingModeComboBox").currentIndex, 1);
            compare(child("edidModeroomPCComboBox").currentIndex, 6);
            compare(rig.commands().length, before);
        }

        function test_choosingTheShownEntrySendsNothing_data() {
            return [
                { tag: "usb host", menu: "config", control: "selectedUSBSourceComboBox", index: 0 },
                { tag: "edid mode", menu: "video", control: "edidModeroomPCComboBox", index: 6 },
                { tag: "display source", menu: "video", control: "displayComboBox", index: 0 }
            ];
        }

        function test_choosingTheShownEntrySendsNothing(data) {
            plugAndSelect();
            const [header, dropDown] = menuOf(data.menu);
            openMenu(header, dropDown);
            const before = rig.commands().length;
            choose(child(data.control), data.index);
            compare(child(data.control).currentIndex, data.index);
            compare(rig.commands().length, before);
        }

        // A reading that changes a value moves the box, also while the box keeps the focus from the
        // user's choice, and sends nothing back.
        function test_readingMovesAFocusedBoxWithoutEcho_data() {
            return [
                { tag: "usb host", menu: "config", control: "selectedUSBSourceComboBox", index: 3, device: () => rig.setStatus("USBHOST", "1"), moved: 1 },
                { tag: "edid mode", menu: "video", control: "edidModelaptopUSBCComboBox", index: 1, device: () => rig.setEdidMode(1, 4), moved: 4 },
                { tag: "share source", menu: "video", control: "shareComboBox", index: 3, device: () => rig.setStatus("SHARESRC", "0"), moved: 0 }
            ];
        }

        function test_readingMovesAFocusedBoxWithoutEcho(data) {
            const device = plugAndSelect();
            const [header, dropDown] = menuOf(data.menu);
            openMenu(header, dropDown);
            const box = child(data.control);
            choose(box, data.index);
            verify(box.activeFocus);
            const before = rig.commands().length;
            data.device();
            poller.device = device;
            poller.stop();
            const reads = rig.statusReads();
            poller.runOnceInBackground();
            tryVerify(() => rig.statusReads() > reads, 5000);
            tryCompare(box, "currentIndex", data.moved, 5000);
            verify(box.activeFocus);
            wait(50);
            compare(settingCommands(before), []);
        }

        // The user's choice stays on screen although a reading that began before it reports the
        // old value; the device's own value comes back with the next reading.
        function test_aReadingInFlightKeepsTheChoice() {
            const device = plugAndSelect();
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            rig.setStatus("USBHOST", "2");
            rig.fetchOnWorker();
            // The emulator does not take this one: the next reading brings its own value back.
            rig.setStatus("OPMODE", "1");
            rig.fetchOnWorker();
            mouseClick(child("operationMode2"));
            wait(50);
            compare(device.details.product.operationModeValue, 2);
            compare(device.details.product.USBHostValue, 2);
            verify(child("displaySwitchingModeComboBox").visible);
            rig.fetch();
            compare(device.details.product.operationModeValue, 2);
        }

        function test_pressActsBeforeRelease() {
            const device = plugAndSelect();
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            const before = rig.commands().length;
            const button = child("power2off4");
            mousePress(button);
            compare(settingCommands(before), ["USBDEVEN 2 3\r\n"]);
            compare(device.laptopDevVbusEnable, 3);
            mouseMove(child("power0on1"));
            mouseRelease(child("power0on1"));
            compare(settingCommands(before), ["USBDEVEN 2 3\r\n"]);
        }

        function test_powerButtonsShowTheMask_data() {
            return [
                { tag: "room pc 5", status: { USBDEVEN0: "5" }, host: 0, on: [true, false, true] },
                { tag: "usb-c 32775", status: { USBDEVEN1: "32775" }, host: 1, on: [true, true, true] },
                { tag: "usb-b 8", status: { USBDEVEN2: "8" }, host: 2, on: [false, false, false] }
            ];
        }

        function test_powerButtonsShowTheMask(data) {
            plugAndSelect(data.status);
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            const bits = [1, 2, 4];
            for (let port = 0; port < bits.length; ++port) {
                compare(child("power" + data.host + "on" + bits[port]).selected, data.on[port], "on " + bits[port]);
                compare(child("power" + data.host + "off" + bits[port]).selected, !data.on[port], "off " + bits[port]);
            }
        }

        function test_customModeShowsTheSwitchingBoxes() {
            const device = plugAndSelect();
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            const box = child("usbSwitchingModeComboBox");
            verify(!box.visible);
            const before = rig.commands().length;
            mouseClick(child("operationMode2"));
            verify(box.visible);
            compare(box.currentIndex, 0);
            compare(child("shareSwitchingModeComboBox").currentIndex, 2);
            compare(child("operationMode2").color, Style.buttonSelectedColor);
            mouseClick(child("operationMode1"));
            verify(!box.visible);
            compare(device.details.product.shareSwitchingModeValue, 2);
            compare(settingCommands(before), ["OPMODE 2\r\n", "OPMODE 1\r\n"]);
        }

        // The six power buttons of one host's row.
        function powerButtons(host) {
            const buttons = [];
            for (const bit of [1, 2, 4])
                buttons.push(child("power" + host + "on" + bit), child("power" + host + "off" + bit));
            return buttons;
        }

        function test_withoutDeviceNothingIsWrittenOrSent() {
            rig.plug();
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            for (const host of [0, 1, 2, 3]) {
                for (const button of powerButtons(host))
                    verify(!button.selected, button.objectName);
            }
            const before = rig.commands().length;
            mouseClick(child("operationMode2"));
            mousePress(child("power0on1"));
            mouseRelease(child("power0on1"));
            mouseClick(child("usbc4k60On"));
            compare(rig.commands().length, before);
        }

        // A mask that cannot be read (no number, or none that 16 bits carry) is unknown: its row
        // shows no button selected, and a press writes and sends nothing. The other rows are not
        // touched.
        function test_unreadableMaskIsUnknown_data() {
            return [
                { tag: "USBDEVEN1=70000", key: "USBDEVEN1", value: "70000", host: 1, other: "power0off1", sent: "USBDEVEN 0 6\r\n" },
                { tag: "USBDEVEN1=abc", key: "USBDEVEN1", value: "abc", host: 1, other: "power0off1", sent: "USBDEVEN 0 6\r\n" },
                { tag: "USBDEVEN1=65536", key: "USBDEVEN1", value: "65536", host: 1, other: "power0off1", sent: "USBDEVEN 0 6\r\n" },
                { tag: "USBDEVEN0=-1", key: "USBDEVEN0", value: "-1", host: 0, other: "power1off1", sent: "USBDEVEN 1 4\r\n" },
                { tag: "USBDEVEN0=-2", key: "USBDEVEN0", value: "-2", host: 0, other: "power1off1", sent: "USBDEVEN 1 4\r\n" },
                { tag: "USBDEVEN0=-32768", key: "USBDEVEN0", value: "-32768", host: 0, other: "power1off1", sent: "USBDEVEN 1 4\r\n" }
            ];
        }

        function test_unreadableMaskIsUnknown(data) {
            const device = plugAndSelect({ [data.key]: data.value });
            const mask = ["roompcDevVbusEnable", "usbcDevVbusEnable"][data.host];
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            compare(device[mask], -1);
            for (const button of powerButtons(data.host))
                verify(!button.selected, button.objectName);
            verify(child(data.other.replace("off", "on")).selected);
            const before = rig.commands().length;
            for (const name of ["power" + data.host + "off1", "power" + data.host + "on1", "power" + data.host + "on4"]) {
                mousePress(child(name));
                mouseRelease(child(name));
            }
            compare(settingCommands(before), []);
            compare(device[mask], -1);
            mousePress(child(data.other));
            mouseRelease(child(data.other));
            compare(settingCommands(before), [data.sent]);
        }

        // Masks that no reading has brought are unknown, before any reading and after one that stops
        // ahead of them (the switcher holds 15 for the laptop on USB-C): the grid selects nothing
        // and no press sends a mask, until a reading brings them.
        function test_masksNoReadingBroughtAreUnknown_data() {
            return [
                { tag: "no reading", beforeReading: () => rig.refuse(["STATUS\r\n"]) },
                { tag: "a reading that stops before the masks", status: { "SHARE-OUT": "a=b" } }
            ];
        }

        function test_masksNoReadingBroughtAreUnknown(data) {
            const masks = ["roompcDevVbusEnable", "usbcDevVbusEnable", "laptopDevVbusEnable", "noHostDevVbusEnable"];
            const device = plugAndSelect(Object.assign({ USBDEVEN1: "15" }, data.status), data.beforeReading);
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            const before = rig.commands().length;
            for (const host of [0, 1, 2, 3]) {
                for (const button of powerButtons(host)) {
                    verify(!button.selected, button.objectName);
                    mousePress(button);
                    mouseRelease(button);
                }
                compare(device[masks[host]], -1, masks[host]);
            }
            compare(settingCommands(before), []);

            rig.answer("STATUS\r\n", "");
            rig.setStatus("SHARE-OUT", "1280x720p50.00Hz/RGB/8bit/None");
            rig.fetch();
            verify(child("power1on1").selected);
            mousePress(child("power1on2"));
            mouseRelease(child("power1on2"));
            compare(settingCommands(before), ["USBDEVEN 1 15\r\n"]);
        }

        // A value that cannot be read selects no choice and shows no entry, and the block that only
        // Custom shows stays hidden.
        function test_unreadableValueSelectsNothing_data() {
            const opModeButtons = ["operationMode0", "operationMode1", "operationMode2"];
            return [
                { tag: "OPMODE=abc", status: { OPMODE: "abc" }, buttons: opModeButtons },
                { tag: "OPMODE=70000", status: { OPMODE: "70000" }, buttons: opModeButtons },
                { tag: "USBC4K60EN=abc", status: { USBC4K60EN: "abc" }, buttons: ["usbc4k60On", "usbc4k60Off"] },
                { tag: "USBHOST=70000", status: { USBHOST: "70000" }, box: "selectedUSBSourceComboBox" },
                { tag: "DISPLAYSRC=abc", status: { DISPLAYSRC: "abc" }, box: "displayComboBox" }
            ];
        }

        function test_unreadableValueSelectsNothing(data) {
            plugAndSelect(data.status);
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            openMenu("videoButton", "secondSettingButtonDropDownArea");
            for (const name of data.buttons || [])
                verify(!child(name).selected, name);
            if (data.box) {
                compare(child(data.box).currentIndex, -1);
                compare(child(data.box).displayText, "");
            }
            verify(!child("switchingModes").visible);
        }

        // The first separator line the page draws inside the drop-down, in rows from its top; -1
        // while none shows. Read from the drawn frame: a look-up of the layout's sizes would lay
        // the content out again first, which the window does not.
        function drawnSeparatorY(dropDown) {
            const top = dropDown.mapToItem(page.item, 0, 0).y;
            const heightBefore = dropDown.height;
            const image = grabImage(page.item);
            const bottom = top + Math.min(heightBefore, dropDown.height);
            // The image's pixels are the screen's, and it may hold less than the whole page.
            const scale = Screen.devicePixelRatio;
            // Right of every control of the menu, where only separators are drawn.
            const x = Math.min(Math.round((page.item.width - 100) * scale), image.width - 1);
            for (let y = Math.ceil(top * scale); y < bottom * scale && y < image.height; ++y) {
                if (Qt.colorEqual(image.pixel(x, y), "#262626"))
                    return Math.round(y / scale - top);
            }
            return -1;
        }

        // Waits, with a deadline only a hang reaches, for the drawn separator to stand there.
        function compareDrawnSeparator(dropDown, expected, what) {
            let seen = drawnSeparatorY(dropDown);
            for (const deadline = Date.now() + 5000; seen !== expected && Date.now() < deadline; seen = drawnSeparatorY(dropDown))
                wait(20);
            compare(seen, expected, what);
        }

        // When the mode leaves Custom while the menu is closed (a reading, the device going), the
        // switching block takes no room once the user opens the menu again: the separator is drawn
        // where it stands on a page that never showed Custom.
        function test_switchingBlockLeavesNoGap_data() {
            return [
                { tag: "a reading reports 0", change: () => { rig.setStatus("OPMODE", "0"); rig.fetch(); } },
                { tag: "a reading reports 1", change: () => { rig.setStatus("OPMODE", "1"); rig.fetch(); } },
                { tag: "the device goes", change: () => { root.selectedDevice = null; } }
            ];
        }

        function test_switchingBlockLeavesNoGap(data) {
            plugAndSelect({ OPMODE: "2" });
            const header = child("configurationbutton");
            const dropDown = child("firstSettingButtonDropDownArea");
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            compareDrawnSeparator(dropDown, 185, "custom");
            mouseClick(header);
            tryCompare(dropDown.Layout, "preferredHeight", 10, 5000);
            data.change();
            waitForRendering(page.item);
            mouseClick(header);
            compareDrawnSeparator(dropDown, 100, "not custom");
            verify(!child("switchingModes").visible);
            // Custom again shows the whole block.
            if (root.selectedDevice) {
                mouseClick(child("operationMode2"));
                compareDrawnSeparator(dropDown, 185, "custom again");
            }
        }

        // A reading that asks the switcher after the click wrote the mode, but before "OPMODE 2"
        // went out, reports the old mode: the choice stays on screen, and the reading's other
        // values show.
        function test_aReadingBetweenWriteAndCommandKeepsTheChoice() {
            const device = plugAndSelect();
            const product = device.details.product;
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            compare(product.operationModeValue, 0);
            rig.setStatus("USBHOST", "2");
            let readings = 0;
            const readNow = () => {
                if (readings++ === 0)
                    rig.fetchOnWorker();
            };
            const before = rig.commands().length;
            product.operationModeChanged.connect(readNow);
            mouseClick(child("operationMode2"));
            tryCompare(product, "USBHostValue", 2);
            product.operationModeChanged.disconnect(readNow);
            compare(readings, 1);
            compare(product.operationModeValue, 2);
            verify(child("operationMode2").selected);
            verify(child("displaySwitchingModeComboBox").visible);
            compare(settingCommands(before), ["OPMODE 2\r\n"]);
            rig.fetch();
            compare(product.operationModeValue, 2);
        }

        // A query that the switcher refuses shows nothing new: the box keeps the last value read, or
        // no entry before any was read, and the failure is logged.
        // The same holds for an answer with no value line, or with one that cannot be read.
        function test_refusedVideoQueryKeepsTheLastValue_data() {
            return [
                { tag: "edid, after a reading", box: "edidModeroomPCComboBox", query: "EDID 0\r\n", read: true, shown: 6 },
                { tag: "hdcp, after a reading", box: "hdcpLaptopHDMIComboBox", query: "HDCPCTL 2\r\n", read: true, shown: 3 },
                { tag: "edid, never read", box: "edidModelaptopUSBCComboBox", query: "EDID 1\r\n", read: false, shown: -1 },
                { tag: "hdcp, never read", box: "hdcpRoomPCComboBox", query: "HDCPCTL 0\r\n", read: false, shown: -1 },
                { tag: "edid answered ACK alone, after a reading", box: "edidModeroomPCComboBox", query: "EDID 0\r\n", answer: "ACK\r\n", read: true, shown: 6 },
                { tag: "hdcp answered ACK alone, after a reading", box: "hdcpLaptopHDMIComboBox", query: "HDCPCTL 2\r\n", answer: "ACK\r\n", read: true, shown: 3 },
                { tag: "hdcp answered with no number, after a reading", box: "hdcpLaptopHDMIComboBox", query: "HDCPCTL 2\r\n", answer: "HDCP=abc\r\nACK\r\n", read: true, shown: 3 },
                { tag: "edid answered ACK alone, never read", box: "edidModelaptopUSBCComboBox", query: "EDID 1\r\n", answer: "ACK\r\n", read: false, shown: -1 },
                { tag: "hdcp answered 70000, never read", box: "hdcpRoomPCComboBox", query: "HDCPCTL 0\r\n", answer: "HDCP=70000\r\nACK\r\n", read: false, shown: -1 }
            ];
        }

        function test_refusedVideoQueryKeepsTheLastValue(data) {
            const logged = new RegExp((data.answer ? "answer to \"" : "refused \"") + data.query.trim() + "\"");
            const refuse = () => {
                ignoreWarning(logged);
                if (data.answer)
                    rig.answer(data.query, data.answer);
                else
                    rig.refuse([data.query]);
            };
            plugAndSelect({}, data.read ? null : refuse);
            openMenu("videoButton", "secondSettingButtonDropDownArea");
            const box = child(data.box);
            compare(box.currentIndex, data.shown);
            if (data.read) {
                refuse();
                for (const input of [0, 1, 2]) {
                    rig.setEdidMode(input, 4);
                    rig.setHdcpSetting(input, 0);
                }
                rig.fetch();
                compare(box.currentIndex, data.shown);
                // What the switcher did answer shows.
                compare(child("edidModelaptopHDMIComboBox").currentIndex, 4);
            }
            compare(box.displayText, data.shown < 0 ? "" : box.model[data.shown]);
        }

        function test_beforeTheFirstReadingNothingIsSelected() {
            root.selectedDevice = rig.plug();
            openMenu("configurationbutton", "firstSettingButtonDropDownArea");
            for (const name of ["operationMode0", "operationMode1", "operationMode2", "usbc4k60On", "usbc4k60Off"])
                verify(!child(name).selected, name);
            compare(child("selectedUSBSourceComboBox").currentIndex, -1);
            verify(!child("switchingModes").children[0].visible);
        }

        // User EDID.

        // As a user picks a file: the dialog opens for the device shown, then accepts.
        function acceptFile(dialogName, url) {
            const dialog = child(dialogName);
            dialog.open();
            dialog.selectedFile = url;
            dialog.accepted();
            dialog.close();
        }

        function showUserEdid(box) {
            openMenu("videoButton", "secondSettingButtonDropDownArea");
            choose(child(box), 1);
        }

        function test_userEdidResults_data() {
            return [
                { tag: "256 bytes", size: 256, text: "EDID applied", color: "green" },
                { tag: "255 bytes", size: 255, text: "EDID is invalid", color: Style.errorColor },
                { tag: "257 bytes", size: 257, text: "EDID is invalid", color: Style.errorColor },
                { tag: "no file chosen", text: "Cannot open file", color: Style.errorColor },
                { tag: "file removed", size: 256, remove: true, text: "Cannot open file", color: Style.errorColor },
                { tag: "no device", size: 256, noDevice: true, text: "Failed to write EDID", color: Style.errorColor }
            ];
        }

        function test_userEdidResults(data) {
            if (data.noDevice) {
                rig.plug();
                rig.fetch();
                root.selectedDevice = rig.device;
            } else {
                plugAndSelect();
            }
            showUserEdid("edidModelaptopHDMIComboBox");
            const name = "hall display.bin";
            if (data.size !== undefined)
                acceptFile("userEDIDLaptopHDMI", rig.writeFile(name, data.size));
            if (data.remove)
                verify(rig.removeFile(name));
            const before = rig.commands().length;
            const reportsBefore = rig.textReports().length;
            mouseClick(child("edidUserLaptopHdmiCmdResponseApply"));
            // A file the switcher's thread takes shows its result once the write ends.
            const label = child("edidUserLaptopHdmiCmdResponse");
            tryCompare(label, "text", data.text);
            compare(label.color, Qt.color(data.color));
            if (data.text !== "EDID applied") {
                compare(rig.commands().length, before);
                return;
            }
            let hex = "";
            for (let i = 0; i < 256; ++i)
                hex += (i < 16 ? "0" : "") + i.toString(16).toUpperCase();
            const command = "EDIDUSR 2 " + hex + "\r\n";
            compare(command.length, 524);
            compare(settingCommands(before), [command]);
            const reports = rig.textReports().slice(reportsBefore);
            compare(reports.length, 13);
            compare(reports, chunks(command));
        }

        function test_userEdidFileNames_data() {
            return [
                { tag: "percent, hash and blank", file: "my edid 5%#.bin", shown: "my edid 5%#.bin" },
                { tag: "16 characters", file: "hall_display.bin", shown: "hall_display.bin" },
                { tag: "17 characters", file: "hall_display1.bin", shown: "hall_display1.bi[...].bin" },
                { tag: "21 characters", file: "monitor_edid_2024.bin", shown: "monitor_edid_202[...].bin" }
            ];
        }

        function test_userEdidFileNames(data) {
            plugAndSelect();
            showUserEdid("edidModeroomPCComboBox");
            const label = child("edidUserRoomPcSelectedFileFileLabel");
            compare(label.text, "Choose file");
            acceptFile("userEDIDRoomPC", rig.writeFile(data.file, 256));
            compare(label.text, data.shown);
            const before = rig.commands().length;
            mouseClick(child("edidUserRoompcCmdResponseApply"));
            tryCompare(child("edidUserRoompcCmdResponse"), "text", "EDID applied");
            const sent = settingCommands(before);
            compare(sent.length, 1);
            verify(sent[0].startsWith("EDIDUSR 0 000102"));
        }

        function test_userEdidColumnsAreIndependent() {
            plugAndSelect();
            openMenu("videoButton", "secondSettingButtonDropDownArea");
            const caption = child("userEdidCaption");
            verify(!caption.visible);
            verify(!child("edidUserLaptopUSBCSelectedFileLabel").visible);
            choose(child("edidModelaptopUSBCComboBox"), 1);
            verify(caption.visible);
            verify(child("edidUserLaptopUSBCSelectedFileLabel").visible);
            verify(!child("edidUserRoomPcSelectedFileFileLabel").visible);
            choose(child("edidModeroomPCComboBox"), 1);
            acceptFile("userEDIDLaptopUSBC", rig.writeFile("usbc.bin", 256));
            mouseClick(child("edidUserRoompcCmdResponseApply"));
            compare(child("edidUserRoompcCmdResponse").text, "Cannot open file");
            compare(child("edidUserLaptopUsbcCmdResponse").text, "");
            compare(child("edidUserLaptopUSBCSelectedFileLabel").text, "usbc.bin");
            mouseClick(child("edidUserLaptopUsbcCmdResponseApply"));
            tryCompare(child("edidUserLaptopUsbcCmdResponse"), "text", "EDID applied");
            // Away from User EDID and back: the same file, name and result.
            choose(child("edidModelaptopUSBCComboBox"), 0);
            verify(!child("edidUserLaptopUSBCSelectedFileLabel").visible);
            choose(child("edidModelaptopUSBCComboBox"), 1);
            compare(child("edidUserLaptopUSBCSelectedFileLabel").text, "usbc.bin");
            compare(child("edidUserLaptopUsbcCmdResponse").text, "EDID applied");
            choose(child("edidModeroomPCComboBox"), 0);
            choose(child("edidModelaptopUSBCComboBox"), 2);
            verify(!caption.visible);
        }

        // What the user began for one switcher ends when the page shows another, or none: a chosen
        // and applied user EDID shows no more and Apply sends nothing, an open list closes.
        function test_whatWasBegunEndsWithTheDevice_data() {
            return [
                { tag: "user EDID, another device", edid: true, another: true },
                { tag: "user EDID, no device", edid: true, another: false },
                { tag: "open list, another device", edid: false, another: true },
                { tag: "open list, no device", edid: false, another: false }
            ];
        }

        function test_whatWasBegunEndsWithTheDevice(data) {
            plugAndSelect();
            const second = rig.plugAnother("JNP00077", "Second Room", {});
            rig.fetch();
            const box = child("selectedUSBSourceComboBox");
            if (data.edid) {
                showUserEdid("edidModelaptopUSBCComboBox");
                acceptFile("userEDIDLaptopUSBC", rig.writeFile("usbc.bin", 256));
                mouseClick(child("edidUserLaptopUsbcCmdResponseApply"));
                tryCompare(child("edidUserLaptopUsbcCmdResponse"), "text", "EDID applied");
            } else {
                openMenu("configurationbutton", "firstSettingButtonDropDownArea");
                mouseClick(box);
                tryCompare(box.popup, "opened", true);
            }
            const before = rig.commands().length;
            if (data.another)
                ApplicationController.select(1);
            root.selectedDevice = data.another ? second : null;
            if (data.edid) {
                compare(child("edidUserLaptopUSBCSelectedFileLabel").text, "Choose file");
                compare(child("edidUserLaptopUsbcCmdResponse").text, "");
                page.item.applyUserEdid(0);
            } else {
                tryCompare(box.popup, "visible", false);
            }
            compare(settingCommands(before), []);
            compare(rig.commandsOf("JNP00077").filter(c => !queries.test(c)), []);
        }

        // A file dialog belongs to the device it was opened for: a file accepted once the page
        // shows another device, or none (a platform dialog that did not close when asked), is
        // nobody's, and Apply sends it to no switcher.
        function test_aFileAcceptedAfterTheMoveIsNobodys_data() {
            return [
                { tag: "another device", another: true },
                { tag: "no device", another: false }
            ];
        }

        function test_aFileAcceptedAfterTheMoveIsNobodys(data) {
            plugAndSelect();
            const second = rig.plugAnother("JNP00077", "Second Room", {});
            rig.fetch();
            showUserEdid("edidModelaptopUSBCComboBox");
            const dialog = child("userEDIDLaptopUSBC");
            dialog.open();
            const before = rig.commands().length;
            if (data.another)
                ApplicationController.select(1);
            root.selectedDevice = data.another ? second : null;
            dialog.selectedFile = rig.writeFile("usbc.bin", 256);
            dialog.accepted();
            dialog.close();
            compare(child("edidUserLaptopUSBCSelectedFileLabel").text, "Choose file");
            page.item.applyUserEdid(0);
            compare(settingCommands(before), []);
            compare(rig.commandsOf("JNP00077").filter(c => !queries.test(c)), []);
        }

        // The labels beside the video boxes and a cut file name read whole: one line, nothing
        // elided, clear of the control beside them.
        function test_labelsReadWhole() {
            plugAndSelect();
            openMenu("videoButton", "secondSettingButtonDropDownArea");
            choose(child("edidModeroomPCComboBox"), 1);
            for (const [labelName, boxName] of [["selectedSourceLabel", "displayComboBox"], ["userEdidCaption", "edidUserLaptopUSBCSelectedFileLabel"]]) {
                const text = child(labelName).textItem;
                compare(text.lineCount, 1, labelName);
                verify(!text.truncated, labelName);
                const box = child(boxName);
                const right = text.mapToItem(page.item, text.implicitWidth, 0).x;
                verify(right <= box.mapToItem(page.item, 0, 0).x, labelName + " ends at " + right);
            }
            acceptFile("userEDIDRoomPC", rig.writeFile("monitor_edid_2024.bin", 256));
            const file = child("edidUserRoomPcSelectedFileFileLabel");
            compare(file.text, "monitor_edid_202[...].bin");
            compare(file.lineCount, 1);
            verify(!file.truncated);
            verify(file.contentWidth <= file.width, file.contentWidth + " in " + file.width);
            const browse = child("edidUserRoomPcSelectedFileFileLabelBrowse");
            verify(file.x + file.width <= browse.x);
            verify(file.y >= 0 && file.y + file.contentHeight <= file.parent.height, "inside its box");
        }

        // The switcher has automatic CEC power on. Until a reading brings it, neither state shows,
        // also after a reading cut short by a line it cannot read; a press still sends its own
        // value. A full reading then shows the device's value.
        function test_autoCecPowerNoReadingBroughtShowsNeitherState_data() {
            return [
                { tag: "STATUS refused", beforeReading: () => rig.refuse(["STATUS\r\n"]) },
                { tag: "a reading that stops before AUTOHDMICECPWR", status: { "SHARE-OUT": "a=b" } }
            ];
        }

        function test_autoCecPowerNoReadingBroughtShowsNeitherState(data) {
            plugAndSelect(data.status, data.beforeReading);
            openMenu("displayControlButton", "dropDownCECDisplayControlArea");
            verify(!child("autoCecPowerOn").selected);
            verify(!child("autoCecPowerOff").selected);
            const before = rig.commands().length;
            mouseClick(child("autoCecPowerOn"));
            verify(child("autoCecPowerOn").selected);
            compare(settingCommands(before), ["AUTOHDMICECPWR 1\r\n"]);

            rig.answer("STATUS\r\n", "");
            rig.setStatus("SHARE-OUT", "1280x720p50.00Hz/RGB/8bit/None");
            rig.setStatus("AUTOHDMICECPWR", "0");
            rig.fetch();
            verify(child("autoCecPowerOff").selected);
            verify(!child("autoCecPowerOn").selected);
        }

        function test_autoCecPowerFollowsReadings() {
            const device = plugAndSelect();
            openMenu("displayControlButton", "dropDownCECDisplayControlArea");
            verify(child("autoCecPowerOn").selected);
            rig.setStatus("AUTOHDMICECPWR", "0");
            rig.fetch();
            verify(child("autoCecPowerOff").selected);
            verify(!child("autoCecPowerOn").selected);
            // Right clicks and the group titles do nothing.
            const before = rig.commands().length;
            mouseClick(child("cecMute"), 5, 5, Qt.RightButton);
            compare(rig.commands().length, before);
        }
    }
}
