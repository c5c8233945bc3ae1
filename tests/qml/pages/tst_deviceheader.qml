import QtQuick
import QtQuick.Controls
import QtTest
import Kelvara

Item {
    id: root
    width: 1500
    height: 300

    // What the window gives the header, and the editor's state that it binds back.
    property var selectedDevice: ApplicationController.selectedDevice
    property int selectedTab: 1
    property bool isApplicationBusy: false
    readonly property bool editingFriendlyName: header.item ? header.item.editingFriendlyName : false

    Loader {
        id: header
        width: 1400
        height: 240
        active: false
        source: "qrc:/DeviceHeader.qml"
    }

    Binding {
        target: header.item
        property: "device"
        value: root.selectedDevice
        when: header.status === Loader.Ready
    }
    Binding {
        target: header.item
        property: "selectedTab"
        value: root.selectedTab
        when: header.status === Loader.Ready
    }
    Binding {
        target: header.item
        property: "busy"
        value: root.isApplicationBusy
        when: header.status === Loader.Ready
    }

    Component {
        id: detailsSpy
        SignalSpy {
            signalName: "detailsChanged"
        }
    }

    TestCase {
        name: "DeviceHeader"
        when: windowShown

        function init() {
            failOnWarning(/.?/);
            rig.unplug();
            root.selectedTab = 1;
            root.isApplicationBusy = false;
            header.active = true;
            tryCompare(header, "status", Loader.Ready);
        }

        function cleanup() {
            header.width = 1400;
            header.height = 240;
            header.active = false;
            rig.unplug();
        }

        function connect() {
            const device = rig.plug();
            rig.fetch();
            ApplicationController.select(0);
            // The selection's own read, on the switcher's thread, is over.
            verify(rig.settle());
            compare(ApplicationController.selectedDevice, device);
            waitForRendering(header.item);
            return device;
        }

        function item(name) {
            return findChild(header.item, name);
        }

        // Text commands the device received, without the queries of a details read.
        function settings() {
            return rig.commands().filter(c => !/^(STATUS|EDID \d|HDCPCTL \d)\r\n$/.test(c));
        }

        function editor() {
            return findChild(header.item, "deviceFriendlyNameTextInput");
        }

        function test_fallbacks_data() {
            return [
                { tag: "firmware", name: "firmwareVersion", text: "" },
                { tag: "mac", name: "macAddress", text: "" },
                { tag: "ip", name: "ipAddress", text: "Not Detected" },
                { tag: "serial", name: "serialNumber", text: "" },
                { tag: "usb host", name: "usbHost", text: "" },
                { tag: "usb-c", name: "input0", text: "No Video" },
                { tag: "laptop hdmi", name: "input1", text: "No Video" },
                { tag: "room pc", name: "input2", text: "No Video" },
                { tag: "display", name: "output0", text: "No Output" },
                { tag: "share", name: "output1", text: "No Output" }
            ];
        }

        function test_fallbacks(data) {
            compare(item(data.name).text, data.text);
            compare(header.item.friendlyNameText, "");
        }

        function test_deviceValues() {
            const device = connect();
            // The name row spans the name cell less its margins of 15; the GENERAL block follows,
            // its rows 10 px inside it.
            const generalRows = item("firmwareVersion").parent.mapToItem(header.item, 0, 0).x;
            fuzzyCompare(item("pencil").mapToItem(header.item, 20, 0).x, generalRows - 10 - 15, 1);
            compare(header.item.friendlyNameText, device.name);
            compare(item("firmwareVersion").text, device.details.firmware.version);
            compare(item("macAddress").text, device.details.product.MACAddress);
            compare(item("ipAddress").text, "192.168.1.20");
            compare(item("serialNumber").text, device.details.product.serialNumber);
            compare(item("usbHost").text, device.details.product.USBHost);
            compare(item("input0").text, "3840x2160p @60.00HZ");
            compare(item("input1").text, "No Video");
            compare(item("output1").text, "1280x720p @50.00HZ");
            rig.setStatus("IP", "0.0.0.0");
            rig.fetch();
            compare(item("ipAddress").text, "Not Detected");
        }

        // Until a reading brings them, and again once the switcher gives values that cannot be
        // read, the firmware version, the MAC and IP addresses and every input's and output's video
        // read "Undefined", never "no video", "Not Detected", a blank or a value of before; a full
        // reading then shows what the switcher reports: the laptop HDMI input has no signal.
        function test_readingsNoReadingBroughtReadUndefined_data() {
            const select = () => {
                ApplicationController.select(0);
                verify(rig.settle());
            };
            return [
                { tag: "STATUS refused",
                  unread: () => {
                      rig.refuse(["STATUS\r\n"]);
                      select();
                  },
                  read: () => rig.answer("STATUS\r\n", "") },
                { tag: "a reading that stops before them",
                  unread: () => {
                      rig.setStatus("MAJOR", "a=b");
                      select();
                  },
                  read: () => rig.setStatus("MAJOR", "1") },
                { tag: "values unreadable after a good reading",
                  unread: () => {
                      select();
                      compare(item("input0").text, "3840x2160p @60.00HZ");
                      compare(item("firmwareVersion").text, "1.4");
                      rig.setStatus("MINOR", "");
                      rig.setStatus("IP", "192.168.1.20.5");
                      rig.setStatus("MAC", "00:1a:2B:3c:4D");
                      for (const key of ["LAPTOP-USBC", "LAPTOP-HDMI", "ROOMPC", "DISPLAY-OUT", "SHARE-OUT"])
                          rig.setStatus(key, "1920x1080");
                      rig.fetch();
                  },
                  read: () => {
                      rig.setStatus("MINOR", "4");
                      rig.setStatus("IP", "192.168.1.20");
                      rig.setStatus("MAC", "00:1a:2B:3c:4D:5e");
                      rig.setStatus("LAPTOP-USBC", "3840x2160p60.00Hz/RGB/8bit/HDCP2.2");
                      rig.setStatus("LAPTOP-HDMI", "Unlocked");
                      rig.setStatus("ROOMPC", "1920x1080p59.94Hz/YUV444/8bit/HDCP1.4");
                      rig.setStatus("DISPLAY-OUT", "3840x2160p60.00Hz/RGB/8bit/HDCP2.2");
                      rig.setStatus("SHARE-OUT", "1280x720p50.00Hz/RGB/8bit/None");
                  } }
            ];
        }

        function test_readingsNoReadingBroughtReadUndefined(data) {
            rig.plug();
            data.unread();
            compare(ApplicationController.selectedDevice, rig.device);
            const names = ["firmwareVersion", "macAddress", "ipAddress", "input0", "input1", "input2", "output0", "output1"];
            compare(names.map(name => name + ": " + item(name).text).join(", "),
                    names.map(name => name + ": Undefined").join(", "));

            data.read();
            rig.fetch();
            compare(item("firmwareVersion").text, "1.4");
            compare(item("ipAddress").text, "192.168.1.20");
            compare(item("macAddress").text, "00:1A:2B:3C:4D:5E");
            compare(item("input0").text, "3840x2160p @60.00HZ");
            compare(item("input1").text, "No Video");
            compare(item("input2").text, "1920x1080p @59.94HZ");
            compare(item("output0").text, "3840x2160p @60.00HZ");
            compare(item("output1").text, "1280x720p @50.00HZ");
        }

        function test_renameWithThePencil() {
            const device = connect();
            const pencil = item("pencil");
            const field = editor();
            mouseClick(pencil);
            verify(root.editingFriendlyName);
            verify(field.visible);
            compare(field.text, device.name);
            field.text = "Room 12";
            mouseClick(pencil);
            verify(!root.editingFriendlyName);
            compare(header.item.friendlyNameText, "Room 12");
            compare(settings(), ["HOSTNAME Room 12\r\n"]);

            // A commit of the unchanged name sends it again.
            mouseClick(pencil);
            compare(field.text, "Room 12");
            mouseClick(pencil);
            compare(settings(), ["HOSTNAME Room 12\r\n", "HOSTNAME Room 12\r\n"]);
        }

        // At every width the name shows whole, in its cell or on a line of its own above the
        // information blocks, clear of the GENERAL block and of the pencil. The pencil opens the
        // editor in its place with the keyboard, wide enough for at least 12 characters: what is
        // typed goes into it, scrolls inside it, and Return commits it.
        function test_theNameAndItsEditorAtEveryWidth_data() {
            const longName = "Conference Room 12 North Wing, 3rd Floor";
            return [
                { tag: "wide, short name", width: 1400, name: "Juniper" },
                { tag: "wide, long name", width: 1400, name: longName },
                { tag: "narrow, short name", width: 750, name: "Juniper" },
                { tag: "narrow, shortest name", width: 750, name: "Lab" },
                { tag: "narrow, long name", width: 750, name: longName }
            ];
        }

        function test_theNameAndItsEditorAtEveryWidth(data) {
            rig.plug();
            rig.setProductName(data.name);
            rig.fetch();
            ApplicationController.select(0);
            header.width = data.width;
            // As the window gives it: the height the header asks for.
            header.height = Qt.binding(() => header.item.implicitHeight);
            waitForRendering(header.item);
            const name = item("deviceFriendlyNameText");
            const pencil = item("pencil");
            const general = item("firmwareVersion").parent.parent.parent;
            const box = it => it.mapToItem(header.item, 0, 0, it.width, it.height);
            const misfits = [];
            const place = (it, what) => {
                const b = box(it);
                const g = box(general);
                const p = box(pencil);
                if (b.x < -0.5 || b.y < -0.5 || b.x + b.width > header.width + 0.5 || b.y + b.height > header.height + 0.5)
                    misfits.push(what + " leaves the header");
                if (b.x + b.width > g.x + 0.5 && b.x < g.x + g.width - 0.5 && b.y + b.height > g.y + 0.5 && b.y < g.y + g.height - 0.5)
                    misfits.push(what + " runs over the GENERAL block");
                if (b.x + b.width > p.x + 0.5 && b.y < p.y + p.height)
                    misfits.push(what + " runs into the pencil");
            };
            // Whole: on one line, or on lines that it wraps into, never cut short.
            const whole = what => {
                place(name, what);
                if (name.truncated || name.contentWidth > name.width + 0.5 || name.contentHeight > name.height + 0.5)
                    misfits.push(what + " is cut short");
            };
            compare(name.text, data.name);
            whole("the name");

            mouseClick(pencil);
            const field = editor();
            verify(field.visible);
            place(field, "the editor");
            if (!field.activeFocus)
                misfits.push("the editor opens without the keyboard");
            // Where the name's cell is narrower, the editor opens on the name's own line.
            const metrics = createTemporaryQmlObject("import QtQuick; FontMetrics {}", root);
            metrics.font = field.font;
            waitForRendering(header.item);
            if (field.width - field.leftPadding - field.rightPadding < 12 * metrics.averageCharacterWidth)
                misfits.push("the editor shows fewer than 12 characters (" + field.width + " px)");
            const typed = "North Wing Room 3 of the East Meeting Wing";
            for (const c of typed)
                keyClick(c);
            if (!field.text.endsWith(typed))
                misfits.push("the keys typed do not reach the editor");
            place(field, "the editor with its text typed");
            // Its text scrolls: the cursor at its end stays inside it.
            if (field.cursorRectangle.x + field.cursorRectangle.width > field.width + 0.5)
                misfits.push("the cursor leaves the editor");
            const entered = field.text;
            keyClick(Qt.Key_Return);
            if (root.editingFriendlyName) {
                misfits.push("Return leaves the editor open");
            } else {
                compare(settings(), ["HOSTNAME " + entered + "\r\n"]);
                waitForRendering(header.item);
                compare(name.text, entered);
                whole("the committed name");
            }
            compare(misfits, []);
        }

        function test_anEmptyNameIsNeverSent() {
            const device = connect();
            const field = editor();
            mouseClick(item("pencil"));
            field.text = "";
            field.forceActiveFocus();
            keyClick(Qt.Key_Return);
            verify(root.editingFriendlyName);
            // The pencil leaves the editor without sending.
            mouseClick(item("pencil"));
            verify(!root.editingFriendlyName);
            compare(header.item.friendlyNameText, device.name);
            compare(settings(), []);
        }

        // A name holding characters that no one can type in the editor (set by the switcher's web
        // page or another tool) opens as the switcher has it: Escape closes the editor and sends
        // nothing, a commit of it unchanged sends it unchanged, and what is typed into it can only
        // be blanks, digits and ASCII letters. A closed editor keeps no keyboard focus.
        function test_aNameIsEditedAsTheSwitcherHasIt_data() {
            return [
                { tag: "escape", keys: "", close: Qt.Key_Escape, sent: [] },
                { tag: "pencil", keys: "", close: null, sent: ["HOSTNAME Room 4.12-A\r\n"] },
                { tag: "return", keys: "", close: Qt.Key_Return, sent: ["HOSTNAME Room 4.12-A\r\n"] },
                { tag: "typed into", keys: " (b)-2", close: Qt.Key_Return, sent: ["HOSTNAME Room 4.12-A b2\r\n"] },
                { tag: "typed, then escape", keys: "xyz", close: Qt.Key_Escape, sent: [] }
            ];
        }

        function test_aNameIsEditedAsTheSwitcherHasIt(data) {
            const name = "Room 4.12-A";
            rig.plug();
            rig.setProductName(name);
            rig.fetch();
            ApplicationController.select(0);
            verify(rig.settle());
            waitForRendering(header.item);
            compare(header.item.friendlyNameText, name);
            mouseClick(item("pencil"));
            const field = editor();
            compare(field.text, name);
            verify(field.activeFocus);
            field.cursorPosition = field.text.length;
            for (const c of data.keys)
                keyClick(c);
            if (data.close === null)
                mouseClick(item("pencil"));
            else
                keyClick(data.close);
            verify(!root.editingFriendlyName);
            verify(!field.activeFocus);
            verify(!field.cursorVisible);
            verify(rig.settle());
            compare(settings(), data.sent);
            compare(header.item.friendlyNameText, data.sent.length ? data.sent[0].slice(9, -2) : name);
        }

        function test_enterCommitsAndTheValidatorRefusesControls() {
            connect();
            const field = editor();
            mouseClick(item("pencil"));
            field.text = "";
            field.forceActiveFocus();
            for (const c of "Lab 3")
                keyClick(c);
            keyClick(Qt.Key_Minus);
            keyClick(Qt.Key_Tab);
            compare(field.text, "Lab 3");
            field.forceActiveFocus();
            keyClick(Qt.Key_Enter);
            verify(!root.editingFriendlyName);
            compare(settings(), ["HOSTNAME Lab 3\r\n"]);
        }

        // The editor open for one switcher ends when the selection moves, by a selection of another
        // or because the selected one left: what follows sends nothing to either, and the pencil
        // opens anew with the switcher now selected.
        function test_theEditorEndsWithItsSwitcher_data() {
            return [
                { tag: "another selected, enter", gone: false, enter: true },
                { tag: "another selected, pencil", gone: false, enter: false },
                { tag: "selected one gone, enter", gone: true, enter: true },
                { tag: "selected one gone, pencil", gone: true, enter: false }
            ];
        }

        function test_theEditorEndsWithItsSwitcher(data) {
            connect();
            const second = rig.plugAnother("JNP00077", "Second Room", {});
            mouseClick(item("pencil"));
            const field = editor();
            field.text = "Name For First";
            field.forceActiveFocus();
            if (data.gone) {
                rig.disconnect();
                compare(ApplicationController.selectedDevice, null);
            }
            ApplicationController.select(data.gone ? 0 : 1);
            compare(ApplicationController.selectedDevice, second);
            verify(!root.editingFriendlyName);
            verify(!field.visible);
            compare(header.item.friendlyNameText, "Second Room");
            if (data.enter) {
                keyClick(Qt.Key_Return);
            } else {
                mouseClick(item("pencil"));
                compare(field.text, "Second Room");
            }
            compare(settings(), []);
            compare(rig.commandsOf("JNP00077").filter(c => c.startsWith("HOSTNAME")), []);
        }

        // A committed name is its switcher's own: the header shows it while that one is selected,
        // through its reboots and returns, and it goes with that device object.
        function test_aTypedNameIsItsSwitchersOwn() {
            const first = connect();
            const second = rig.plugAnother("JNP00077", "Second Room", {});
            ApplicationController.select(1);
            verify(rig.settle());
            mouseClick(item("pencil"));
            editor().text = "Room Alpha";
            mouseClick(item("pencil"));
            compare(rig.commandsOf("JNP00077").filter(c => c.startsWith("HOSTNAME")), ["HOSTNAME Room Alpha\r\n"]);
            compare(header.item.nameOf(second), "Room Alpha");
            ApplicationController.select(0);
            compare(header.item.friendlyNameText, first.name);
            compare(header.item.nameOf(second), "Room Alpha");
            mouseClick(item("pencil"));
            compare(editor().text, first.name);
            editor().text = "Room Beta";
            mouseClick(item("pencil"));
            compare(header.item.friendlyNameText, "Room Beta");
            ApplicationController.select(1);
            compare(header.item.friendlyNameText, "Room Alpha");
            ApplicationController.select(0);
            compare(header.item.friendlyNameText, "Room Beta");
            // Back from a reboot, its details read again: the same object, and still its typed name.
            // Each read ends before the switcher leaves, so that none meets it away.
            verify(rig.settle());
            const details = createTemporaryObject(detailsSpy, root, { target: first });
            ApplicationController.rebootRequested();
            rig.disconnect();
            rig.reconnect();
            tryVerify(() => details.count > 0);
            compare(ApplicationController.selectedDevice, first);
            compare(header.item.friendlyNameText, "Room Beta");
            compare(header.item.nameOf(second), "Room Alpha");
            // Unplugged for good and plugged again, it is a new device object with its own name.
            const ownName = first.name;
            verify(rig.settle());
            rig.disconnect();
            rig.reconnect();
            ApplicationController.select(ApplicationController.connectedDevices.length - 1);
            verify(ApplicationController.selectedDevice);
            verify(ApplicationController.selectedDevice !== second);
            compare(header.item.friendlyNameText, ownName);
            compare(header.item.nameOf(second), "Room Alpha");
        }

        function test_reboot() {
            connect();
            mouseClick(item("rebootButton"));
            compare(settings(), ["REBOOT\r\n"]);
        }

        function test_operationMode_data() {
            return [
                { tag: "room pc on status", mode: "0", tab: 1, sent: ["OPMODE 1\r\n"], value: 0 },
                { tag: "room pc on resources", mode: "0", tab: 5, sent: ["OPMODE 1\r\n"], value: 0 },
                { tag: "room pc on settings", mode: "0", tab: 2, sent: ["OPMODE 1\r\n"], value: 1 },
                { tag: "laptop on system", mode: "1", tab: 3, sent: ["OPMODE 0\r\n"], value: 0 },
                { tag: "laptop on status", mode: "1", tab: 1, sent: ["OPMODE 0\r\n"], value: 1 },
                { tag: "custom", mode: "2", tab: 2, sent: [], value: 2 },
                // A mode that cannot be read is unknown: nothing to derive a command from.
                { tag: "OPMODE=abc", mode: "abc", tab: 2, sent: [], value: -1 },
                { tag: "OPMODE=70000", mode: "70000", tab: 1, sent: [], value: -1 }
            ];
        }

        function test_operationMode(data) {
            rig.plug();
            rig.setStatus("OPMODE", data.mode);
            rig.fetch();
            ApplicationController.select(0);
            verify(rig.settle());
            root.selectedTab = data.tab;
            waitForRendering(header.item);
            const button = item("operationModeButton");
            compare(button.laptopHosts, data.mode === "1");
            compare(button.color, data.mode === "1" ? Qt.color("#000000") : Qt.color("#C6CCD3"));
            compare(button.label.font.bold, data.mode === "1");
            mouseClick(button);
            compare(button.height, item("rebootButton").height);
            compare(button.height, 120);
            compare(settings(), data.sent);
            compare(rig.device.details.product.operationModeValue, data.value);
        }

        function test_busyLeavesOnlyTheNameEditable() {
            connect();
            root.isApplicationBusy = true;
            mouseClick(item("rebootButton"));
            mouseClick(item("operationModeButton"));
            compare(settings(), []);
            mouseClick(item("pencil"));
            verify(root.editingFriendlyName);
        }
    }
}
