import QtQuick
import QtQuick.Controls
import QtTest
import KelvaraModule

Item {
    id: root
    width: 1600
    height: 700

    // The device the window gives the page.
    property var selectedDevice: null

    Loader {
        id: page
        anchors.fill: parent
        active: false
        source: "qrc:/StatusSection.qml"
    }

    Binding {
        target: page.item
        property: "device"
        value: root.selectedDevice
        when: page.status === Loader.Ready
    }

    TestCase {
        name: "StatusSection"
        when: windowShown

        function init() {
            page.active = true;
            tryCompare(page, "status", Loader.Ready);
        }

        function cleanup() {
            root.height = 700;
            root.selectedDevice = null;
            page.active = false;
            rig.unplug();
        }

        function value(name) {
            return findChild(page.item, name).text;
        }

        function plugAndSelect() {
            const device = rig.plug();
            rig.fetch();
            root.selectedDevice = device;
            return device;
        }

        function test_withoutDevice_data() {
            return [
                { tag: "firmware", name: "firmwareVersion", text: "" },
                { tag: "hardware", name: "hardwareRevision", text: "" },
                { tag: "mac", name: "macAddress", text: "Not Detected" },
                { tag: "ip mode", name: "ipMode", text: "Not Detected" },
                { tag: "ip", name: "ipAddress", text: "Not Detected" },
                { tag: "subnet", name: "subnetMask", text: "Not Detected" },
                { tag: "gateway", name: "gateway", text: "Not Detected" },
                { tag: "operation mode", name: "operationMode", text: "" },
                { tag: "display switching", name: "displaySwitchingMode", text: "" },
                { tag: "share switching", name: "shareSwitchingMode", text: "" },
                { tag: "usb switching", name: "usbSwitchingMode", text: "" },
                { tag: "display source", name: "selectedDisplaySource", text: "" },
                { tag: "share source", name: "selectedShareSource", text: "" },
                { tag: "usb host", name: "selectedUsbHost", text: "" },
                { tag: "4k60", name: "usbc4k60", text: "" },
                { tag: "display output", name: "displaySelectedSource", text: "" },
                { tag: "share output", name: "shareSelectedSource", text: "" },
                { tag: "input 0 resolution", name: "input0Resolution", text: "No Video" },
                { tag: "input 1 resolution", name: "input1Resolution", text: "No Video" },
                { tag: "input 2 resolution", name: "input2Resolution", text: "No Video" },
                { tag: "input 0 hdcp", name: "input0Hdcp", text: "OFF" },
                { tag: "input 1 hdcp", name: "input1Hdcp", text: "OFF" },
                { tag: "input 2 hdcp", name: "input2Hdcp", text: "OFF" },
                { tag: "input 0 edid", name: "input0EdidMode", text: "Not Detected" },
                { tag: "input 1 edid", name: "input1EdidMode", text: "Not Detected" },
                { tag: "input 2 edid", name: "input2EdidMode", text: "Not Detected" }
            ];
        }

        function test_withoutDevice(data) {
            compare(value(data.name), data.text);
        }

        function test_deviceValues_data() {
            const orFallback = (text, fallback) => text ? text : fallback;
            const input = (d, i) => d.details.IOVideoDetailsInputs.inputs[i];
            return [
                { tag: "firmware", name: "firmwareVersion", expected: d => d.details.firmware.version },
                { tag: "hardware", name: "hardwareRevision", expected: d => d.details.firmware.boardRevision },
                { tag: "mac", name: "macAddress", expected: d => orFallback(d.details.product.MACAddress, "Not Detected") },
                { tag: "ip", name: "ipAddress", expected: d => d.details.product.IPAddress },
                { tag: "subnet", name: "subnetMask", expected: d => d.details.product.IPSubnetMask },
                { tag: "gateway", name: "gateway", expected: d => d.details.product.IPGateway },
                { tag: "operation mode", name: "operationMode", expected: d => d.details.product.operationMode },
                { tag: "display switching", name: "displaySwitchingMode", expected: d => d.details.product.displaySwitchingMode },
                { tag: "share switching", name: "shareSwitchingMode", expected: d => d.details.product.shareSwitchingMode },
                { tag: "usb switching", name: "usbSwitchingMode", expected: d => d.details.product.USBHostSwitchingMode },
                { tag: "display source", name: "selectedDisplaySource", expected: d => d.details.product.selectedDisplaySource },
                { tag: "share source", name: "selectedShareSource", expected: d => d.details.product.selectedShareSource },
                { tag: "display source twice", name: "displaySelectedSource", expected: d => d.details.product.selectedDisplaySource },
                { tag: "share source twice", name: "shareSelectedSource", expected: d => d.details.product.selectedShareSource },
                { tag: "usb host", name: "selectedUsbHost", expected: d => d.details.product.USBHost },
                { tag: "input 0 resolution", name: "input0Resolution", expected: d => orFallback(input(d, 0).videoInfo, "No Video") },
                { tag: "input 1 resolution", name: "input1Resolution", expected: d => orFallback(input(d, 1).videoInfo, "No Video") },
                { tag: "input 2 resolution", name: "input2Resolution", expected: d => orFallback(input(d, 2).videoInfo, "No Video") },
                { tag: "input 0 hdcp", name: "input0Hdcp", expected: d => orFallback(input(d, 0).ioVideoHDCPMode, "OFF") },
                { tag: "input 2 edid", name: "input2EdidMode", expected: d => orFallback(input(d, 2).ioVideoEDIDMode, "Not Detected") }
            ];
        }

        function test_deviceValues(data) {
            const device = plugAndSelect();
            const expected = data.expected(device);
            compare(value(data.name), expected);
            verify(expected !== "" || data.tag.indexOf("source") < 0, "the emulator reports a source");
        }

        // The switcher's board revision is 2; a switcher never read (one back in its bootloader is
        // not) has none to show.
        function test_hardwareRevisionOnceRead_data() {
            return [
                { tag: "never read", read: false, text: "" },
                { tag: "read", read: true, text: "1.2" }
            ];
        }

        function test_hardwareRevisionOnceRead(data) {
            const device = rig.plug();
            if (data.read)
                rig.fetch();
            root.selectedDevice = device;
            compare(value("hardwareRevision"), data.text);
        }

        function test_sampleReply() {
            plugAndSelect();
            compare(value("ipAddress"), "192.168.1.20");
            compare(value("input0Resolution"), "3840x2160p @60.00HZ");
            // An input without a locked signal has no video text.
            compare(value("input1Resolution"), "No Video");
            compare(value("operationMode"), "RoomPC with BYOD");
        }

        function test_rules_data() {
            return [
                { tag: "dhcp", key: "DHCP", status: "1", name: "ipMode", text: "DHCP" },
                { tag: "static", key: "DHCP", status: "0", name: "ipMode", text: "STATIC" },
                { tag: "4k60 off (USB 3.0)", key: "USBC4K60EN", status: "0", name: "usbc4k60", text: "OFF" },
                { tag: "4k60 on (USB 2.0)", key: "USBC4K60EN", status: "1", name: "usbc4k60", text: "ON" },
                { tag: "empty ip address", key: "IP", status: "0.0.0.0", name: "ipAddress", text: "Not Detected" },
                { tag: "empty gateway", key: "GATEWAY", status: "0.1.2.3", name: "gateway", text: "Not Detected" },
                { tag: "zero mac", key: "MAC", status: "00:00:00:00:00:00", name: "macAddress", text: "Not Detected" },
                { tag: "no video on room pc", key: "ROOMPC", status: "Unlocked", name: "input2Resolution", text: "No Video" },
                { tag: "a format without its HDCP field", key: "ROOMPC", status: "1920x1080p59.94Hz", name: "input2Hdcp", text: "Undefined" },
                { tag: "a format that cannot be read", key: "ROOMPC", status: "1920x1080i59.94Hz/YUV444/8bit/HDCP1.4", name: "input2Resolution", text: "Undefined" }
            ];
        }

        function test_rules(data) {
            rig.plug();
            rig.setStatus(data.key, data.status);
            rig.fetch();
            root.selectedDevice = rig.device;
            compare(value(data.name), data.text);
        }

        // The switcher is in DHCP with USB-C 4K60 off. Until a reading brings the two settings they
        // read "Undefined", as the operation mode beside them does when no reading brought it,
        // never a state of their own; a full reading then shows the device's values. The window
        // does not poll a switcher in its bootloader.
        function test_settingsNoReadingBroughtReadUndefined_data() {
            return [
                { tag: "STATUS refused", operationMode: "Undefined",
                  unread: () => {
                      rig.refuse(["STATUS\r\n"]);
                      rig.fetch();
                  },
                  read: () => rig.answer("STATUS\r\n", "") },
                { tag: "a reading that stops before DHCP", operationMode: "Undefined",
                  unread: () => {
                      rig.setStatus("MAC", "a=b");
                      rig.fetch();
                  },
                  read: () => rig.setStatus("MAC", "00:1a:2B:3c:4D:5e") },
                { tag: "values unreadable after a good reading", operationMode: "RoomPC with BYOD",
                  unread: () => {
                      rig.fetch();
                      rig.setStatus("DHCP", "on");
                      rig.setStatus("USBC4K60EN", "-");
                      rig.fetch();
                  },
                  read: () => {
                      rig.setStatus("DHCP", "1");
                      rig.setStatus("USBC4K60EN", "0");
                  } },
                { tag: "in its bootloader", operationMode: "Undefined",
                  unread: () => {
                      rig.disconnect();
                      rig.reconnect(true);
                  },
                  read: () => {
                      rig.disconnect();
                      rig.reconnect();
                  } }
            ];
        }

        function test_settingsNoReadingBroughtReadUndefined(data) {
            rig.plug();
            rig.setStatus("DHCP", "1");
            rig.setStatus("USBC4K60EN", "0");
            data.unread();
            root.selectedDevice = rig.device;
            compare(value("ipMode"), "Undefined");
            compare(value("usbc4k60"), "Undefined");
            compare(value("operationMode"), data.operationMode);

            data.read();
            rig.fetch();
            root.selectedDevice = rig.device;
            compare(value("ipMode"), "DHCP");
            compare(value("usbc4k60"), "OFF");
        }

        // Until a reading brings them, and again once the switcher gives values that cannot be
        // read, the firmware version, the addresses and each input's resolution and HDCP state
        // read "Undefined", never "no video", "Not Detected", a blank or a value of before; a full
        // reading then shows what the switcher reports: the laptop HDMI input has no signal.
        function test_readingsNoReadingBroughtReadUndefined_data() {
            const videoKeys = ["LAPTOP-USBC", "LAPTOP-HDMI", "ROOMPC", "DISPLAY-OUT", "SHARE-OUT"];
            return [
                { tag: "STATUS refused",
                  unread: () => {
                      rig.refuse(["STATUS\r\n"]);
                      rig.fetch();
                  },
                  read: () => rig.answer("STATUS\r\n", "") },
                { tag: "a reading that stops before them",
                  unread: () => {
                      rig.setStatus("MAJOR", "a=b");
                      rig.fetch();
                  },
                  read: () => rig.setStatus("MAJOR", "1") },
                { tag: "values unreadable after a good reading",
                  unread: () => {
                      rig.fetch();
                      compare(value("input0Resolution"), "3840x2160p @60.00HZ");
                      compare(value("firmwareVersion"), "1.4");
                      rig.setStatus("MAJOR", "1.x");
                      rig.setStatus("MAC", "00:1a:2B:3c:4D");
                      rig.setStatus("IP", "192.168.1");
                      rig.setStatus("SUBNET", "255.255.255.256");
                      rig.setStatus("GATEWAY", "none");
                      for (const key of videoKeys)
                          rig.setStatus(key, "1920x1080");
                      rig.fetch();
                  },
                  read: () => {
                      rig.setStatus("MAJOR", "1");
                      rig.setStatus("IP", "192.168.1.20");
                      rig.setStatus("SUBNET", "255.255.255.0");
                      rig.setStatus("GATEWAY", "192.168.1.1");
                      rig.setStatus("MAC", "00:1a:2B:3c:4D:5e");
                      rig.setStatus("LAPTOP-USBC", "3840x2160p60.00Hz/RGB/8bit/HDCP2.2");
                      rig.setStatus("LAPTOP-HDMI", "Unlocked");
                      rig.setStatus("ROOMPC", "1920x1080p59.94Hz/YUV444/8bit/HDCP1.4");
                  } },
                { tag: "in its bootloader",
                  unread: () => {
                      rig.disconnect();
                      rig.reconnect(true);
                  },
                  read: () => {
                      rig.disconnect();
                      rig.reconnect();
                  } }
            ];
        }

        function test_readingsNoReadingBroughtReadUndefined(data) {
            root.selectedDevice = rig.plug();
            data.unread();
            root.selectedDevice = rig.device;
            const names = ["firmwareVersion", "macAddress", "ipAddress", "subnetMask", "gateway", "input0Resolution",
                           "input0Hdcp", "input1Resolution", "input1Hdcp", "input2Resolution", "input2Hdcp"];
            compare(names.map(name => name + ": " + value(name)).join(", "),
                    names.map(name => name + ": Undefined").join(", "));

            data.read();
            rig.fetch();
            root.selectedDevice = rig.device;
            compare(value("firmwareVersion"), "1.4");
            compare(value("ipAddress"), "192.168.1.20");
            compare(value("subnetMask"), "255.255.255.0");
            compare(value("gateway"), "192.168.1.1");
            compare(value("macAddress"), "00:1A:2B:3C:4D:5E");
            compare(value("input0Resolution"), "3840x2160p @60.00HZ");
            compare(value("input0Hdcp"), "HDCP2.2");
            compare(value("input1Resolution"), "No Video");
            compare(value("input1Hdcp"), "OFF");
            compare(value("input2Resolution"), "1920x1080p @59.94HZ");
            compare(value("input2Hdcp"), "HDCP1.4");
        }

        function test_valuesFollowRefreshes() {
            plugAndSelect();
            compare(value("ipMode"), "STATIC");
            rig.setStatus("DHCP", "1");
            rig.setStatus("OPMODE", "1");
            rig.setStatus("MAJOR", "2");
            rig.fetch();
            compare(value("ipMode"), "DHCP");
            compare(value("operationMode"), "BYOM");
            compare(value("firmwareVersion"), rig.device.details.firmware.version);
            verify(value("firmwareVersion").startsWith("2."));
            // Deselecting falls back at once.
            root.selectedDevice = null;
            compare(value("ipMode"), "Not Detected");
            compare(value("operationMode"), "");
        }

        function test_scrollStaysWithinTheContent_data() {
            return [
                { tag: "short page", height: 1050 },
                { tag: "tall content", height: 300 }
            ];
        }

        function test_scrollStaysWithinTheContent(data) {
            root.height = data.height;
            plugAndSelect();
            const flickable = findChild(page.item, "flickable");
            waitForRendering(page.item);
            const limit = Math.max(0, flickable.contentHeight - flickable.height);
            compare(flickable.contentY, 0);
            flickable.contentY = -40;
            compare(flickable.contentY, 0);
            flickable.contentY = limit + 100;
            compare(flickable.contentY, limit);
            flickable.contentX = 30;
            compare(flickable.contentX, 0);
            verify(data.height > 1000 ? limit === 0 : limit > 0);
            root.height = 700;
        }

        // The contrast of two opaque colours, as the web's accessibility guidelines count it.
        function contrast(a, b) {
            const channel = c => c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
            const luminance = c => 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
            const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
            return (light + 0.05) / (dark + 0.05);
        }

        // A page far taller than its view: the bar's handle lies on an opaque track of its own,
        // whatever the page shows under it, at least 3:1 against it at rest and pressed, and is at
        // least 24 px long.
        function test_scrollBarHandleStandsOut() {
            root.height = 120;
            plugAndSelect();
            const flickable = findChild(page.item, "flickable");
            waitForRendering(page.item);
            const view = flickable.parent;
            const bar = view.ScrollBar.vertical;
            verify(bar.visible);
            verify(bar.contentItem.visible && bar.background.visible, "handle and track shown");
            compare(bar.contentItem.opacity * bar.background.opacity, 1, "opaque");
            compare(bar.background.color.a, 1, "the track hides what lies under it");
            verify(contrast(bar.contentItem.color, bar.background.color) >= 3, "handle against its track");
            verify(contrast(Style.scrollBarPressedColor, bar.background.color) >= 3, "pressed handle against its track");
            verify(bar.contentItem.height >= 24, "handle " + bar.contentItem.height + " px long");
        }
    }
}
