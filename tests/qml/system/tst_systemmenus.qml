import QtQuick
import QtQuick.Controls
import QtTest
import Kelvara
import KelvaraModule

// The SECURITY, NETWORK, RS-232 and GPI menus of the system page over the real controllers, the
// real details poller and a room switcher on the emulated bus.
Item {
    id: main
    width: 1600
    height: 1000

    // The device the window gives the page.
    property var selectedDevice: ApplicationController.selectedDevice

    DetailsPoller {
        id: detailsPoller
        device: ApplicationController.selectedDevice
    }

    Loader {
        id: page
        anchors.fill: parent
    }

    Binding {
        target: page.item
        property: "device"
        value: main.selectedDevice
        when: page.status === Loader.Ready
    }

    TextEdit {
        id: clipboardSource
        visible: false
    }

    TestCase {
        name: "SystemMenus"
        when: windowShown

        // The switcher's state as the emulator starts: Telnet on, HTTP off, static address,
        // 115200 baud, GPI1 BYOM mode control, GPI2 display source control, VOUT logic-high.
        function init() {
            // The page logs nothing while it loads and works.
            failOnWarning(/.?/);
            rig.unplug();
        }

        function cleanup() {
            detailsPoller.stop();
            page.source = "";
            rig.unplug();
        }

        // Plugs the switcher, with these STATUS values in place of the emulator's, and selects it.
        function connect(status) {
            const device = rig.plug();
            for (const key in status || {})
                rig.setStatus(key, status[key]);
            rig.fetch();
            ApplicationController.select(0);
            // The selection's own read, on the switcher's thread, is over.
            verify(rig.settle());
            compare(ApplicationController.selectedDevice, device);
            // As the window's SYSTEM tab does; pollOnce lets it read again.
            detailsPoller.stop();
            rig.clearReports();
            return device;
        }

        // The page with one menu open, once its drop-down has grown to its content.
        function load(menu) {
            page.setSource("qrc:/SystemSection.qml", { defaultSectionExpanded: menu });
            tryCompare(page, "status", Loader.Ready);
            grown(menu);
        }

        // The menu's drop-down has grown to its content, which takes clicks once it has.
        function grown(menu) {
            const dropDown = item(["dropDownSecurityControlArea", "dropDownNetworkControlArea",
                                   "dropDownRs232ControlArea", "dropDownGpinControlArea"][menu - 1]);
            tryVerify(() => dropDown.height > 10 && dropDown.height === dropDown.children[0].implicitHeight, 2000);
        }

        function item(name) {
            const found = findChild(page.item, name);
            verify(found, name);
            return found;
        }

        // Text commands the switcher received, without the queries of a details read.
        function settings() {
            return rig.commands().filter(c => !/^(STATUS|EDID \d|HDCPCTL \d)\r\n$/.test(c));
        }

        // The one command sent since the reports were cleared, as the UART write reports carried it:
        // pieces of at most 44 characters, then the empty report that closes it.
        function compareSent(text) {
            compare(settings(), [text]);
            const chunks = [];
            for (let i = 0; i < text.length; i += 44)
                chunks.push(text.substr(i, 44));
            chunks.push("");
            compare(rig.textReports(), chunks);
        }

        // Lets the poller read the details once more, as the window's does between user actions. The
        // input 0 HDCP query is a reading's last exchange; its values then reach the device object.
        function pollOnce() {
            const finished = () => rig.commands().filter(c => c === "HDCPCTL 0\r\n").length;
            const before = finished();
            detailsPoller.start();
            tryVerify(() => finished() > before, 5000);
            detailsPoller.stop();
            wait(20);
        }

        // Opens the box's list with a click and chooses an entry with the keys, as a user does.
        function pick(box, index) {
            mouseClick(box);
            tryCompare(box.popup, "opened", true);
            verify(box.activeFocus);
            while (box.highlightedIndex < index)
                keyClick(Qt.Key_Down);
            while (box.highlightedIndex > index)
                keyClick(Qt.Key_Up);
            keyClick(Qt.Key_Return);
            tryCompare(box.popup, "visible", false);
        }

        // A click in the button's middle, or near its corner.
        function clickOn(button, nearCorner) {
            if (nearCorner)
                mouseClick(button, 4, 4);
            else
                mouseClick(button);
        }

        function choiceButtons() {
            const names = ["telnetOn", "telnetOff", "httpOn", "httpOff", "dhcpButton", "staticButton"];
            for (let v = 0; v <= 4; ++v)
                names.push("gpi1Choice" + v, "gpi2Choice" + v);
            for (let v = 0; v <= 2; ++v)
                names.push("voutChoice" + v);
            return names;
        }

        function test_buttonSends_data() {
            const product = d => d.details.product;
            return [
                { tag: "telnet off", menu: 1, name: "telnetOff", label: "Off", target: d => d, property: "telnetEnabled", signal: "telnetEnabledChanged", value: false, text: "TELNETEN 0\r\n" },
                { tag: "http on", menu: 1, name: "httpOn", label: "On", target: d => d, property: "httpEnabled", signal: "httpEnabledChanged", value: true, text: "HTTPEN 1\r\n" },
                { tag: "dhcp", menu: 2, name: "dhcpButton", label: "DHCP", target: product, property: "IPMode", signal: "ipModeChanged", value: 1, text: "NETWORK dhcp\r\n" },
                { tag: "gpi1 usb host", menu: 4, name: "gpi1Choice2", label: "USB host control", target: d => d, property: "gpin1Mode", signal: "gpin1ModeChanged", value: 2, text: "GPICFG 1 0 2\r\n" },
                { tag: "gpi1 display source", menu: 4, name: "gpi1Choice3", label: "Display-Out video<br/>source control", target: d => d, property: "gpin1Mode", signal: "gpin1ModeChanged", value: 3, text: "GPICFG 1 0 3\r\n" },
                { tag: "gpi1 none", menu: 4, name: "gpi1Choice0", label: "None", target: d => d, property: "gpin1Mode", signal: "gpin1ModeChanged", value: 0, text: "GPICFG 1 0 0\r\n" },
                { tag: "gpi2 byom", menu: 4, name: "gpi2Choice1", label: "BYOM mode control", target: d => d, property: "gpin2Mode", signal: "gpin2ModeChanged", value: 1, text: "GPICFG 2 0 1\r\n" },
                { tag: "gpi2 share source", menu: 4, name: "gpi2Choice4", label: "Share-Out video<br/>source control", target: d => d, property: "gpin2Mode", signal: "gpin2ModeChanged", value: 4, text: "GPICFG 2 0 4\r\n" },
                { tag: "vout firmware", menu: 4, name: "voutChoice0", label: "Controlled by firmware", target: d => d, property: "voutLevel", signal: "voutLevelChanged", value: 0, text: "VOUT 0\r\n" },
                { tag: "vout low", menu: 4, name: "voutChoice1", label: "Logic-low", target: d => d, property: "voutLevel", signal: "voutLevelChanged", value: 1, text: "VOUT 1\r\n" }
            ];
        }

        // A click writes the property (before the command leaves), sends one command, and the
        // device's next reading reports the same value.
        function test_buttonSends(data) {
            const device = connect();
            load(data.menu);
            const button = item(data.name);
            compare(button.text, data.label);
            verify(!button.selected);
            const target = data.target(device);
            let sentAtWrite = -1;
            const onWrite = () => sentAtWrite = settings().length;
            target[data.signal].connect(onWrite);
            mouseClick(button);
            target[data.signal].disconnect(onWrite);
            compare(sentAtWrite, 0);
            compare(target[data.property], data.value);
            verify(button.selected);
            compareSent(data.text);

            pollOnce();
            compare(target[data.property], data.value);
            verify(button.selected);
            compare(settings(), [data.text]);
        }

        function test_currentChoiceSendsAgain_data() {
            return [
                { tag: "telnet on", menu: 1, name: "telnetOn", signal: "telnetEnabledChanged", text: "TELNETEN 1\r\n" },
                { tag: "http off", menu: 1, name: "httpOff", signal: "httpEnabledChanged", text: "HTTPEN 0\r\n" },
                { tag: "gpi1 byom", menu: 4, name: "gpi1Choice1", signal: "gpin1ModeChanged", text: "GPICFG 1 0 1\r\n" },
                { tag: "vout high", menu: 4, name: "voutChoice2", signal: "voutLevelChanged", text: "VOUT 2\r\n" }
            ];
        }

        function test_currentChoiceSendsAgain(data) {
            const device = connect();
            load(data.menu);
            const button = item(data.name);
            verify(button.selected);
            let changes = 0;
            const onChange = () => ++changes;
            device[data.signal].connect(onChange);
            mouseClick(button);
            mouseClick(button);
            device[data.signal].disconnect(onChange);
            compare(changes, 0);
            verify(button.selected);
            compare(settings(), [data.text, data.text]);
        }

        function test_settingNotTaken_data() {
            const rows = [
                { tag: "gpi button", menu: 4, act: again => clickOn(item("gpi2Choice0"), again), shown: () => item("gpi2Choice0").selected, value: d => d.gpin2Mode, written: 0, reported: 3, command: "GPICFG 2 0 0\r\n", name: "GPI2" },
                { tag: "telnet button", menu: 1, act: again => clickOn(item("telnetOff"), again), shown: () => item("telnetOff").selected, value: d => d.telnetEnabled, written: false, reported: true, command: "TELNETEN 0\r\n", name: "Telnet connection" },
                { tag: "baud rate box", menu: 3, act: () => pick(item("baudRateComboBox"), 0), shown: () => item("baudRateComboBox").displayText === "9600", value: d => d.rs232BaudRate, written: 0, reported: 3, command: "BAUDRATE 0\r\n", name: "Baud rate" },
                { tag: "static address", menu: 2, act: again => clickOn(item("saveButton"), again), shown: () => item("staticButton").selected, value: d => d.details.product.IPMode, written: 0, reported: 1, command: "NETWORK static 192.168.1.20 255.255.255.0 192.168.1.1\r\n", name: "Static IP address", status: { DHCP: "1" }, before: () => mouseClick(item("staticButton")) }
            ];
            const answers = [
                { how: "write refused", refuse: () => rig.refuseUartWrites(1) },
                { how: "NACK", refuse: command => rig.refuse([command]) },
                { how: "error line", refuse: command => rig.answer(command, "ERROR bad argument\r\n") }
            ];
            const table = [];
            for (const row of rows) {
                for (const answer of answers)
                    table.push(Object.assign({}, row, { tag: row.tag + ", " + answer.how, refuse: answer.refuse }));
            }
            return table;
        }

        // A setting the switcher does not take shows as written only until its answer: the page
        // then reads the switcher, shows what it holds without a poll, and says which setting it did
        // not take, once.
        function test_settingNotTaken(data) {
            const device = connect(data.status);
            load(data.menu);
            if (data.before)
                data.before();
            data.refuse(data.command);
            const notice = item("untakenSettingsNotice");
            verify(!notice.visible);
            data.act();
            compare(data.value(device), data.written);
            verify(data.shown());
            tryVerify(() => data.value(device) === data.reported, 2000);
            verify(!data.shown());
            tryVerify(() => notice.visible, 2000);
            compare(notice.text, "The switcher did not take: " + data.name + ". The page shows what it holds.");
            compare(notice.color, Style.errorColor);
            // Taken once the switcher runs it again: the notice goes.
            rig.answer(data.command, "");
            // Away from the first click, which a second one there would make a double click.
            data.act(true);
            tryVerify(() => !notice.visible, 2000);
            tryVerify(() => data.value(device) === data.written, 2000);
        }

        // A press in one row or column never moves another's highlight.
        function test_rowsAreIndependent() {
            connect();
            load(1);
            mouseClick(item("httpOn"));
            verify(item("telnetOn").selected);
            verify(!item("telnetOff").selected);
            page.source = "";
            load(4);
            mouseClick(item("gpi1Choice3"));
            verify(item("gpi2Choice3").selected);
            verify(item("gpi1Choice3").selected);
            verify(!item("gpi1Choice1").selected);
            verify(item("voutChoice2").selected);
            compare(settings(), ["HTTPEN 1\r\n", "GPICFG 1 0 3\r\n"]);
        }

        function test_gpiValueWithoutButton() {
            connect({ GPI1FUNCTION: "7" });
            load(4);
            for (let v = 0; v <= 4; ++v) {
                verify(!item("gpi1Choice" + v).selected);
                compare(item("gpi2Choice" + v).selected, v === 3);
            }
            mouseClick(item("gpi1Choice4"));
            verify(item("gpi1Choice4").selected);
            compare(settings(), ["GPICFG 1 0 4\r\n"]);
        }

        // A value that cannot be read (no number, or none that 16 bits carry) is unknown: its row
        // highlights no choice and the box shows no entry.
        function test_unreadableValueSelectsNothing_data() {
            const buttons = (prefix, last) => Array.from({ length: last + 1 }, (_, v) => prefix + v);
            return [
                { tag: "GPI1FUNCTION=abc", status: { GPI1FUNCTION: "abc" }, menu: 4, buttons: buttons("gpi1Choice", 4), shown: "gpi2Choice3" },
                { tag: "VOUT=70000", status: { VOUT: "70000" }, menu: 4, buttons: buttons("voutChoice", 2), shown: "gpi1Choice1" },
                { tag: "DHCP=abc", status: { DHCP: "abc" }, menu: 2, buttons: ["dhcpButton", "staticButton"], hidden: ["staticIpMenu", "dhcpIpMenu"] },
                { tag: "BAUDRATE=abc", status: { BAUDRATE: "abc" }, menu: 3, buttons: [], box: "baudRateComboBox" },
                { tag: "BAUDRATE=70000", status: { BAUDRATE: "70000" }, menu: 3, buttons: [], box: "baudRateComboBox" }
            ];
        }

        function test_unreadableValueSelectsNothing(data) {
            connect(data.status);
            load(data.menu);
            for (const name of data.buttons)
                verify(!item(name).selected, name);
            for (const name of data.hidden || [])
                verify(!item(name).visible, name);
            if (data.shown)
                verify(item(data.shown).selected, data.shown);
            if (data.box)
                compare(item(data.box).displayText, "");
        }

        // Settings that no reading has brought are unknown, before any reading and after one that
        // stops ahead of them: no choice shows, and the rate the user picks is sent, whatever rate
        // was never read.
        function test_settingsNoReadingBroughtSelectNothing_data() {
            return [
                { tag: "no reading", refuse: true },
                { tag: "a reading that stops before them", status: { "SHARE-OUT": "a=b" } }
            ];
        }

        function test_settingsNoReadingBroughtSelectNothing(data) {
            const device = rig.plug();
            for (const key in data.status || {})
                rig.setStatus(key, data.status[key]);
            if (data.refuse)
                rig.refuse(["STATUS\r\n"]);
            ApplicationController.select(0);
            // The selection's own read, on the switcher's thread, is over.
            verify(rig.settle());
            compare(ApplicationController.selectedDevice, device);
            detailsPoller.stop();
            rig.clearReports();
            load(4);
            for (const name of choiceButtons().filter(n => /^(gpi|vout)/.test(n)))
                verify(!item(name).selected, name);
            load(3);
            const box = item("baudRateComboBox");
            compare(box.displayText, "");
            pick(box, 0);
            compareSent("BAUDRATE 0\r\n");
        }

        // The switcher has Telnet on, HTTP off and DHCP. Until a reading brings a switch's key, the
        // switch shows neither state, also after a reading cut short by a line it cannot read; a
        // press still sends its own value. A full reading then shows the device's values.
        function test_switchesNoReadingBroughtShowNeitherState_data() {
            const cutBeforeTelnet = ["SHARE-OUT", "a=b", "1280x720p50.00Hz/RGB/8bit/None"];
            const cutBeforeDhcp = ["MAC", "a=b", "00:1a:2B:3c:4D:5e"];
            const security = { menu: 1, unknown: ["telnetOn", "telnetOff", "httpOn", "httpOff"], press: "httpOn", sent: "HTTPEN 1\r\n", untouched: ["telnetOn", "telnetOff"], read: ["telnetOn", "httpOn"] };
            const network = { menu: 2, unknown: ["dhcpButton", "staticButton"], hidden: ["staticIpMenu", "dhcpIpMenu"], press: "dhcpButton", sent: "NETWORK dhcp\r\n", read: ["dhcpButton"] };
            return [
                Object.assign({ tag: "security, STATUS refused", refuse: true }, security),
                Object.assign({ tag: "security, a reading that stops before TELNETEN", cut: cutBeforeTelnet }, security),
                Object.assign({ tag: "network, STATUS refused", refuse: true }, network),
                Object.assign({ tag: "network, a reading that stops before DHCP", cut: cutBeforeDhcp }, network)
            ];
        }

        function test_switchesNoReadingBroughtShowNeitherState(data) {
            const device = rig.plug();
            rig.setStatus("DHCP", "1");
            if (data.cut)
                rig.setStatus(data.cut[0], data.cut[1]);
            if (data.refuse)
                rig.refuse(["STATUS\r\n"]);
            ApplicationController.select(0);
            // The selection's own read, on the switcher's thread, is over.
            verify(rig.settle());
            compare(ApplicationController.selectedDevice, device);
            detailsPoller.stop();
            rig.fetch();
            rig.clearReports();
            load(data.menu);
            for (const name of data.unknown)
                verify(!item(name).selected, name);
            for (const name of data.hidden || [])
                verify(!item(name).visible, name);

            mouseClick(item(data.press));
            verify(item(data.press).selected);
            for (const name of data.untouched || [])
                verify(!item(name).selected, name);
            compareSent(data.sent);

            rig.answer("STATUS\r\n", "");
            if (data.cut)
                rig.setStatus(data.cut[0], data.cut[2]);
            rig.fetch();
            for (const name of data.unknown)
                compare(item(name).selected, data.read.includes(name), name);
        }

        function test_gpiButtonSizes() {
            connect();
            load(4);
            for (const prefix of ["gpi1Choice", "gpi2Choice", "voutChoice"]) {
                for (let v = 0; v <= (prefix === "voutChoice" ? 2 : 4); ++v) {
                    const button = item(prefix + v);
                    compare(button.height, 80);
                    verify(button.width >= 170 && button.width <= 200, prefix + v + " is " + button.width + " wide");
                }
            }
            // "None" stands last in its row.
            verify(item("gpi1Choice0").x > item("gpi1Choice4").x);
        }

        function test_baudRatePick_data() {
            return [
                { tag: "9600", index: 0, text: "BAUDRATE 0\r\n" },
                { tag: "19200", index: 1, text: "BAUDRATE 1\r\n" },
                { tag: "38400", index: 2, text: "BAUDRATE 2\r\n" }
            ];
        }

        // The rate's number is sent, not the rate.
        function test_baudRatePick(data) {
            const device = connect();
            load(3);
            const box = item("baudRateComboBox");
            compare(box.displayText, "115200");
            let sentAtWrite = -1;
            const onWrite = () => sentAtWrite = settings().length;
            device.rs232BaudRateChanged.connect(onWrite);
            pick(box, data.index);
            device.rs232BaudRateChanged.disconnect(onWrite);
            compare(sentAtWrite, 0);
            compare(device.rs232BaudRate, data.index);
            compare(box.displayText, data.tag);
            compareSent(data.text);

            pollOnce();
            compare(device.rs232BaudRate, data.index);
            compare(box.displayText, data.tag);
            compare(settings(), [data.text]);
        }

        // Only the user's choice of another rate sends: not the rate already shown, and not a
        // reading that moves the box while it holds the focus from the user's last pick.
        function test_baudRateSendsOnlyTheUsersChange() {
            const device = connect();
            load(3);
            const box = item("baudRateComboBox");
            pick(box, 3);
            compare(settings(), []);
            pick(box, 1);
            verify(box.activeFocus);
            // The reading comes once the user's change has reached the switcher: one made while it
            // goes out is rightly thrown away.
            verify(rig.settle());
            rig.setStatus("BAUDRATE", "2");
            rig.fetch();
            compare(box.currentIndex, 2);
            compare(box.displayText, "38400");
            compare(settings(), ["BAUDRATE 1\r\n"]);
        }

        function test_baudRateWithoutEntry() {
            connect({ BAUDRATE: "9" });
            load(3);
            const box = item("baudRateComboBox");
            compare(box.displayText, "");
            pick(box, 3);
            compare(settings(), ["BAUDRATE 3\r\n"]);
        }

        function test_loadingAndReadingsSendNothing_data() {
            return [
                { tag: "security", menu: 1 },
                { tag: "network", menu: 2 },
                { tag: "rs-232", menu: 3 },
                { tag: "gpi", menu: 4 }
            ];
        }

        function test_loadingAndReadingsSendNothing(data) {
            connect();
            load(data.menu);
            for (const [key, value] of [["TELNETEN", "0"], ["HTTPEN", "1"], ["DHCP", "1"], ["BAUDRATE", "0"],
                                        ["GPI1FUNCTION", "4"], ["GPI2FUNCTION", "0"], ["VOUT", "1"]])
                rig.setStatus(key, value);
            rig.fetch();
            pollOnce();
            compare(settings(), []);
        }

        function test_staticFormSendsOnlyAddresses_data() {
            const ip = "staticIpMenuIpTextField", mask = "staticIpMenuMaskTextField", gateway = "staticIpMenuGatewayTextField";
            return [
                { tag: "mask typed after the address", field: ip, text: "192.168.7.80 24" },
                { tag: "octet over 255", field: ip, text: "192.168.7.300" },
                { tag: "empty address", field: ip, text: "" },
                { tag: "three octets", field: ip, text: "192.168.7" },
                { tag: "leading zero", field: ip, text: "192.168.07.80" },
                { tag: "line break pasted into the address", field: ip, text: "1.2.3.4\r\nRSTR", paste: true },
                { tag: "host name", field: ip, text: "router" },
                { tag: "mask as a prefix length", field: mask, text: "24" },
                { tag: "mask with a gap", field: mask, text: "255.0.255.0" },
                { tag: "mask of no bits", field: mask, text: "0.0.0.0" },
                { tag: "mask octet over 255", field: mask, text: "255.255.256.0" },
                { tag: "empty gateway", field: gateway, text: "" },
                { tag: "gateway with a trailing blank", field: gateway, text: "192.168.1.1 " },
                { tag: "gateway octet over 255", field: gateway, text: "192.168.1.999" }
            ];
        }

        // "Save" sends nothing while a field holds no address (the mask no subnet mask): the field
        // is framed in the error colour, a line names it, and the IP mode stays as it was. The first
        // edit of the field takes the mark away.
        function test_staticFormSendsOnlyAddresses(data) {
            const device = connect({ DHCP: "1" });
            load(2);
            mouseClick(item("staticButton"));
            const field = item(data.field);
            const fault = item(data.field.replace("TextField", "Fault"));
            if (data.paste) {
                clipboardSource.text = data.text;
                clipboardSource.selectAll();
                clipboardSource.copy();
                field.forceActiveFocus();
                field.selectAll();
                field.paste();
            } else {
                field.text = data.text;
            }
            grown(2);
            verify(!fault.visible);
            mouseClick(item("saveButton"));
            verify(field.faulty);
            compare(field.background.border.color, Style.errorColor);
            verify(fault.visible);
            for (const other of ["staticIpMenuIpTextField", "staticIpMenuMaskTextField", "staticIpMenuGatewayTextField"]) {
                if (other !== data.field) {
                    verify(!item(other).faulty, other);
                    verify(!item(other.replace("TextField", "Fault")).visible, other);
                }
            }
            compare(device.details.product.IPMode, 1);
            verify(item("dhcpButton").selected);
            compare(rig.textReports(), []);
            compare(settings(), []);

            field.insert(0, "x");
            verify(!field.faulty);
            verify(!fault.visible);
        }

        function test_saveSendsTheFields_data() {
            return [
                { tag: "new address", ip: "10.0.0.7", mask: "255.0.0.0", gateway: "10.0.0.1", text: "NETWORK static 10.0.0.7 255.0.0.0 10.0.0.1\r\n" },
                { tag: "host mask, no gateway", ip: "192.168.7.80", mask: "255.255.255.255", gateway: "0.0.0.0", text: "NETWORK static 192.168.7.80 255.255.255.255 0.0.0.0\r\n" }
            ];
        }

        function test_saveSendsTheFields(data) {
            const device = connect({ DHCP: "1" });
            load(2);
            verify(item("dhcpButton").selected);
            verify(!item("staticIpMenu").visible);
            mouseClick(item("staticButton"));
            // The form shows the device's values; nothing is written or sent yet.
            verify(item("staticIpMenu").visible);
            verify(!item("dhcpIpMenu").visible);
            verify(item("dhcpButton").selected);
            compare(item("staticIpMenuIpTextField").text, "192.168.1.20");
            compare(item("staticIpMenuMaskTextField").text, "255.255.255.0");
            compare(item("staticIpMenuGatewayTextField").text, "192.168.1.1");
            compare(settings(), []);

            item("staticIpMenuIpTextField").text = data.ip;
            item("staticIpMenuMaskTextField").text = data.mask;
            item("staticIpMenuGatewayTextField").text = data.gateway;
            grown(2);
            mouseClick(item("saveButton"));
            compare(device.details.product.IPMode, 0);
            verify(item("staticButton").selected);
            compareSent(data.text);
            // The switcher took it, and the reading after its answer shows it.
            compare(device.details.product.IPMode, 0);
            compare(device.details.product.IPAddress, data.ip);
            verify(item("staticIpMenu").visible);
            verify(!item("untakenSettingsNotice").visible);
        }

        // The static form and an open list belong to the switcher they were opened for: when the
        // selection moves, by a selection of another or because the selected one left, they end,
        // and the page shows only the switcher now selected.
        function test_whatWasBegunEndsWithTheSwitcher_data() {
            return [
                { tag: "static form, another selected", menu: 2, gone: false },
                { tag: "static form, selected one gone", menu: 2, gone: true },
                { tag: "baud rate list, another selected", menu: 3, gone: false },
                { tag: "baud rate list, selected one gone", menu: 3, gone: true }
            ];
        }

        function test_whatWasBegunEndsWithTheSwitcher(data) {
            connect({ DHCP: "1" });
            const second = rig.plugAnother("JNP00077", "Second Room", { DHCP: "1", IP: "192.168.2.20" });
            load(data.menu);
            const box = item("baudRateComboBox");
            if (data.menu === 2) {
                mouseClick(item("staticButton"));
                item("staticIpMenuIpTextField").text = "10.9.8.7";
                verify(item("staticIpMenu").visible);
            } else {
                mouseClick(box);
                tryCompare(box.popup, "opened", true);
            }
            if (data.gone)
                rig.disconnect();
            ApplicationController.select(data.gone ? 0 : 1);
            // The selection's own read, on the switcher's thread, is over.
            verify(rig.settle());
            compare(ApplicationController.selectedDevice, second);
            if (data.menu === 2) {
                verify(!item("staticIpMenu").visible);
                verify(item("dhcpIpMenu").visible);
                compare(item("dhcpIpAddress").text, "192.168.2.20");
            } else {
                tryCompare(box.popup, "visible", false);
            }
            compare(settings(), []);
            compare(rig.commandsOf("JNP00077").filter(c => !/^(STATUS|EDID \d|HDCPCTL \d)\r\n$/.test(c)), []);
        }

        function test_dhcpShowsTheHeldAddress() {
            const device = connect();
            load(2);
            verify(item("staticButton").selected);
            verify(item("staticIpMenu").visible);
            verify(!item("dhcpIpMenu").visible);
            mouseClick(item("dhcpButton"));
            verify(item("dhcpButton").selected);
            verify(!item("staticIpMenu").visible);
            verify(item("dhcpIpMenu").visible);
            compare(item("dhcpIpAddress").text, "192.168.1.20");
            compare(item("dhcpSubnetMask").text, "255.255.255.0");
            compare(item("dhcpGateway").text, "192.168.1.1");
            compareSent("NETWORK dhcp\r\n");

            // After a press the IP mode moves the highlight, not the form.
            rig.setStatus("DHCP", "0");
            rig.fetch();
            verify(item("staticButton").selected);
            verify(item("dhcpIpMenu").visible);
            verify(!item("staticIpMenu").visible);
        }

        // Typed texts stay until the device announces a new value for their field; the mask and the
        // gateway share one announcement.
        function test_typedTextsFollowTheDevice() {
            connect();
            load(2);
            const ip = item("staticIpMenuIpTextField");
            const mask = item("staticIpMenuMaskTextField");
            const gateway = item("staticIpMenuGatewayTextField");
            for (const [field, text] of [[ip, "10.1.1.1"], [mask, "255.0.0.0"], [gateway, "10.1.1.254"]]) {
                field.forceActiveFocus();
                field.selectAll();
                keyClick(Qt.Key_Delete);
                for (const c of text)
                    keyClick(c);
                compare(field.text, text);
            }
            mouseClick(item("dhcpButton"));
            mouseClick(item("staticButton"));
            compare(ip.text, "10.1.1.1");
            compare(gateway.text, "10.1.1.254");
            rig.setStatus("GATEWAY", "192.168.1.254");
            rig.fetch();
            compare(ip.text, "10.1.1.1");
            compare(mask.text, "255.255.255.0");
            compare(gateway.text, "192.168.1.254");
        }

        // The static form hides under the field that holds the keyboard: the field lets go of it,
        // and a key typed next reaches no hidden field.
        function test_aHiddenFieldLetsGoOfTheKeyboard() {
            connect();
            load(2);
            const ip = item("staticIpMenuIpTextField");
            mouseClick(ip);
            verify(ip.activeFocus);
            mouseClick(item("dhcpButton"));
            verify(!item("staticIpMenu").visible);
            tryVerify(() => !ip.activeFocus);
            const text = ip.text;
            keyClick(Qt.Key_7);
            compare(ip.text, text);
        }

        function test_withoutSelectedDevice_data() {
            return [
                { tag: "security", menu: 1 },
                { tag: "network", menu: 2 },
                { tag: "rs-232", menu: 3 },
                { tag: "gpi", menu: 4 }
            ];
        }

        // A listed switcher that is not selected: nothing shows as its state, and no control
        // writes it or sends to it.
        function test_withoutSelectedDevice(data) {
            const device = rig.plug();
            rig.fetch();
            rig.clearReports();
            compare(ApplicationController.selectedDevice, null);
            load(data.menu);
            for (const name of choiceButtons())
                verify(!item(name).selected, name);
            if (data.menu === 2) {
                verify(!item("staticIpMenu").visible);
                verify(!item("dhcpIpMenu").visible);
            }
            compare(item("baudRateComboBox").displayText, "9600");

            const before = [device.telnetEnabled, device.httpEnabled, device.details.product.IPMode,
                            device.rs232BaudRate, device.gpin1Mode, device.gpin2Mode, device.voutLevel];
            if (data.menu === 3) {
                pick(item("baudRateComboBox"), 2);
            } else {
                for (const name of choiceButtons().concat(["saveButton"])) {
                    const button = item(name);
                    if (button.visible)
                        mouseClick(button);
                }
            }
            compare([device.telnetEnabled, device.httpEnabled, device.details.product.IPMode,
                     device.rs232BaudRate, device.gpin1Mode, device.gpin2Mode, device.voutLevel], before);
            compare(rig.textReports(), []);
            for (const name of choiceButtons())
                verify(!item(name).selected, name);
        }

        // "DHCP" and "Static" still switch the form, which then has empty texts.
        function test_formsWithoutSelectedDevice() {
            load(2);
            mouseClick(item("staticButton"));
            verify(item("staticIpMenu").visible);
            compare(item("staticIpMenuIpTextField").text, "");
            compare(item("staticIpMenuMaskTextField").text, "");
            compare(item("staticIpMenuGatewayTextField").text, "");
            mouseClick(item("dhcpButton"));
            verify(item("dhcpIpMenu").visible);
            verify(!item("staticIpMenu").visible);
            compare(item("dhcpIpAddress").text, "");
        }
    }
}
