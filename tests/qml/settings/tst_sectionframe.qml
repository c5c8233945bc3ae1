import QtQuick
import QtTest
import KelvaraModule

// The frame of the settings and system pages: the menus' open and closed looks, separators,
// animations, the scroll clamp and the system page's menu open at creation.
Item {
    id: main
    width: 1600
    height: 900

    // The device the window gives the page.
    property var selectedDevice: null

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

    TestCase {
        name: "SectionFrame"
        when: windowShown

        function init() {
            // The pages log nothing while they load and work.
            failOnWarning(/.?/);
        }

        function load(source, properties) {
            page.setSource("qrc:/" + source, properties || {});
            tryCompare(page, "status", Loader.Ready);
            waitForRendering(page.item);
        }

        function cleanup() {
            page.source = "";
            main.height = 900;
            main.selectedDevice = null;
            rig.unplug();
        }

        function child(name) {
            const item = findChild(page.item, name);
            verify(item, name);
            return item;
        }

        function menus() {
            return [
                { tag: "device configuration", page: "SettingsSection.qml", header: "configurationbutton", dropDown: "firstSettingButtonDropDownArea", content: "content", separator: "firstSettingSeparator", title: "DEVICE CONFIGURATION", large: true, closed: 10, animated: true, hides: false, state: "" },
                { tag: "video", page: "SettingsSection.qml", header: "videoButton", dropDown: "secondSettingButtonDropDownArea", content: "contentExpandableArea", separator: "secondSettingSeparator", title: "VIDEO", large: true, closed: 0, animated: false, hides: false, state: "" },
                { tag: "cec", page: "SettingsSection.qml", header: "displayControlButton", dropDown: "dropDownCECDisplayControlArea", content: "displayControlcontentExpandableArea", separator: "thirdSettingSeparator", title: "CEC DISPLAY CONTROL", large: true, closed: 0, animated: false, hides: true, state: "closeCECDisplayControl" },
                { tag: "security", page: "SystemSection.qml", header: "securityDropDownbutton", dropDown: "dropDownSecurityControlArea", content: "contentSecurity", separator: "securitySeparator", title: "SECURITY", large: true, closed: 10, animated: true, hides: false, state: "closeSecurityDropDownArea", number: 1 },
                { tag: "network", page: "SystemSection.qml", header: "networkDropDownbutton", dropDown: "dropDownNetworkControlArea", content: "contentNetwork", separator: "networkSeparator", title: "NETWORK", large: false, closed: 10, animated: true, hides: false, state: "closeNetworkDropDownArea", number: 2 },
                { tag: "rs-232", page: "SystemSection.qml", header: "rs232DropDownButton", dropDown: "dropDownRs232ControlArea", content: "contentRs232", separator: "rs232Separator", title: "RS-232", large: false, closed: 10, animated: false, hides: false, state: "closeRs232DropDownArea", number: 3 },
                { tag: "gpi", page: "SystemSection.qml", header: "gpinDropDownbutton", dropDown: "dropDownGpinControlArea", content: "contentGpin", separator: "gpinSeparator", title: "GPI", large: false, closed: 10, animated: true, hides: false, state: "closeGpinDropDownArea", number: 4 },
                { tag: "update", page: "SystemSection.qml", header: "updateDropDownbutton", dropDown: "dropDownUpdateControlArea", content: "contentUpdate", separator: "uploadSeparator", title: "UPDATE", large: false, closed: 10, animated: true, hides: true, state: "closeUpdateDropDownAreal", number: 5 }
            ];
        }

        function verifyLook(data, open) {
            const header = child(data.header);
            const title = header.contentItem.children[0];
            compare(title.text, data.title);
            compare(title.font.bold, open);
            compare(title.font.pointSize, data.large ? Style.menuFontPointSize : Qt.application.font.pointSize);
            compare(header.background.color, open ? Style.menuExpandedColor : Style.menuNotExpandedColor);
            compare(header.height, 45);
            compare(header.width, page.width);
            verify(findChild(header, "menuIcon").source.toString().endsWith(open ? "assets/icons/ClosedMenu.png" : "assets/icons/OpenedMenu.png"));
            compare(child(data.dropDown).visible, open);
            const separator = child(data.separator);
            compare(separator.height, Style.separatorThickness);
            compare(separator.width, page.width);
            compare(separator.visible, !(open && data.hides));
            if (separator.visible) {
                const above = open ? child(data.dropDown) : header;
                const gap = open ? Style.menuExpandedTopMargin : 0;
                tryVerify(() => separator.y === above.y + above.height + gap, 2000, "separator gap " + gap);
            }
            if (data.state !== "")
                compare(separator.state, open ? data.state : "");
        }

        function test_menuToggles_data() {
            return menus();
        }

        function test_menuToggles(data) {
            load(data.page);
            verifyLook(data, false);
            const dropDown = child(data.dropDown);
            const content = child(data.content);
            // Every height the drop-down takes on its way: however few frames a loaded machine draws,
            // an animated one passes through one at least, a plain one jumps.
            const heights = [];
            const record = () => heights.push(dropDown.height);
            dropDown.heightChanged.connect(record);
            mouseClick(child(data.header));
            const openHeight = content.implicitHeight;
            tryCompare(dropDown, "height", openHeight, 10000);
            dropDown.heightChanged.disconnect(record);
            if (openHeight > data.closed) {
                if (data.animated)
                    verify(heights.some(height => height > data.closed && height < openHeight), "the height animates: " + heights);
                else
                    compare(heights[0], openHeight);
            }
            verifyLook(data, true);
            // A right click does nothing; a second left click restores the first state.
            mouseClick(child(data.header), 10, 10, Qt.RightButton);
            verifyLook(data, true);
            mouseClick(child(data.header));
            verifyLook(data, false);
        }

        function test_defaultSectionExpanded_data() {
            return [
                { tag: "0", expanded: 0 },
                { tag: "6", expanded: 6 },
                { tag: "-1", expanded: -1 },
                { tag: "1 security", expanded: 1 },
                { tag: "3 rs-232", expanded: 3 },
                { tag: "5 update", expanded: 5 }
            ];
        }

        function test_defaultSectionExpanded(data) {
            load("SystemSection.qml", { defaultSectionExpanded: data.expanded });
            for (const menu of menus()) {
                if (menu.page === "SystemSection.qml")
                    verifyLook(menu, menu.number === data.expanded);
            }
        }

        function test_settingsMenusStartClosed() {
            load("SettingsSection.qml");
            for (const menu of menus()) {
                if (menu.page === "SettingsSection.qml")
                    verifyLook(menu, false);
            }
        }

        function test_menusAreIndependent() {
            load("SystemSection.qml");
            mouseClick(child("securityDropDownbutton"));
            mouseClick(child("updateDropDownbutton"));
            const security = child("dropDownSecurityControlArea");
            const update = child("updateDropDownbutton");
            verify(security.visible && child("dropDownUpdateControlArea").visible);
            verify(!child("dropDownNetworkControlArea").visible);
            tryVerify(() => update.mapToItem(page.item, 0, 0).y >= security.mapToItem(page.item, 0, security.height).y);
        }

        function test_scrollClamp_data() {
            return [
                { tag: "settings, all closed", page: "SettingsSection.qml", height: 900, open: [] },
                { tag: "settings, open and short view", page: "SettingsSection.qml", height: 100, open: ["configurationbutton", "videoButton", "displayControlButton"] },
                { tag: "system, all closed", page: "SystemSection.qml", height: 900, open: [] },
                { tag: "system, short view", page: "SystemSection.qml", height: 150, open: ["securityDropDownbutton", "updateDropDownbutton"] }
            ];
        }

        function test_scrollClamp(data) {
            main.height = data.height;
            load(data.page);
            for (const header of data.open)
                mouseClick(child(header));
            const flickable = child("flickable");
            wait(400);
            const limit = flickable.contentHeight - flickable.height;
            verify(limit >= 0);
            compare(flickable.contentWidth, flickable.width);
            flickable.contentY = -50;
            compare(flickable.contentY, 0);
            flickable.contentY = limit + 80;
            compare(flickable.contentY, limit);
            flickable.contentX = 25;
            compare(flickable.contentX, 0);
            if (data.open.length === 0) {
                // The filler takes the rest: nothing to scroll.
                compare(limit, 0);
                verify(child("filler").height > 0);
            } else {
                verify(limit > 0);
            }
        }

        // Inside the view of the page's flickable, which the page scrolls to show it.
        function inView(item) {
            const flickable = child("flickable");
            const area = item.mapToItem(flickable, 0, 0, item.width, item.height);
            return area.y >= 0 && area.y + area.height <= flickable.height && area.x >= 0 && area.x + area.width <= flickable.width;
        }

        // Tab moves the focus onto a control below the view: the page scrolls to show it, and it
        // shows its focus frame in the accent colour. Nothing else shows one.
        function test_tabShowsTheFocusedControl_data() {
            return [
                { tag: "settings, USB host box", page: "SettingsSection.qml", header: "configurationbutton", dropDown: "firstSettingButtonDropDownArea", control: "selectedUSBSourceComboBox", tabs: 1 },
                { tag: "system, baud rate box", page: "SystemSection.qml", expanded: 3, dropDown: "dropDownRs232ControlArea", control: "baudRateComboBox", tabs: 1 },
                { tag: "system, factory reset", page: "SystemSection.qml", expanded: 5, dropDown: "dropDownUpdateControlArea", control: "resetBtn", tabs: 2 }
            ];
        }

        function test_tabShowsTheFocusedControl(data) {
            main.height = 160;
            load(data.page, data.expanded ? { defaultSectionExpanded: data.expanded } : {});
            if (data.header)
                mouseClick(child(data.header));
            const dropDown = child(data.dropDown);
            tryVerify(() => dropDown.height === dropDown.children[0].implicitHeight, 2000);
            const control = child(data.control);
            verify(control.visible);
            verify(!inView(control));
            const frame = findChild(control, "focusFrame");
            verify(frame);
            compare(frame.border.color, Style.accentColor);
            verify(!frame.visible);
            for (let tab = 0; tab < data.tabs; ++tab)
                keyClick(Qt.Key_Tab);
            verify(control.activeFocus);
            verify(frame.visible);
            compare(frame.border.width, 2);
            verify(inView(control));
            // The focus leaves: the frame goes with it.
            child("flickable").forceActiveFocus();
            verify(!control.activeFocus);
            verify(!frame.visible);
        }

        function test_keysScrollThePageWithNothingFocused_data() {
            return [
                { tag: "down", key: Qt.Key_Down, from: 0, to: 60 },
                { tag: "up", key: Qt.Key_Up, from: 200, to: 140 },
                { tag: "page down", key: Qt.Key_PageDown, from: 0, to: 100 },
                { tag: "page up", key: Qt.Key_PageUp, from: 300, to: 200 },
                { tag: "end", key: Qt.Key_End, from: 0, to: -1 },
                { tag: "home", key: Qt.Key_Home, from: 300, to: 0 }
            ];
        }

        // With no control focused the page takes the keys and moves as the wheel does; a key sends
        // nothing and moves no control.
        function test_keysScrollThePageWithNothingFocused(data) {
            main.height = 160;
            load("SystemSection.qml", { defaultSectionExpanded: 5 });
            mouseClick(child("securityDropDownbutton"));
            const flickable = child("flickable");
            tryVerify(() => flickable.contentHeight - flickable.height > 400, 2000);
            const limit = flickable.contentHeight - flickable.height;
            verify(flickable.activeFocus);
            flickable.contentY = data.from;
            keyClick(data.key);
            compare(flickable.contentY, data.to < 0 ? limit : data.to);
            verify(flickable.activeFocus);
        }
    }
}
