import QtQuick
import QtQuick.Layouts
import Kelvara.ApplicationController
import Kelvara.Devices
import KelvaraModule
import "SettingCommands.js" as Commands

// DEVICE CONFIGURATION: the operation mode and its switching modes, the USB host, USB-C 4K60 and
// the power of each USB device port for each host.
ColumnLayout {
    id: content

    // The selected room switcher and its product details, null while none is selected.
    property PeltraxDevice device: null
    property Product product: null
    // The page's width, which the separators span.
    property real pageWidth: 0

    readonly property var switchingEntries: [qsTr("Automatic"), qsTr("Manual"), qsTr("Manual with fallback")]

    // The switching modes of the Custom operation mode, one box each.
    readonly property var switchingModes: [
        { caption: qsTr("DISPLAY switching mode"), box: "displaySwitchingModeComboBox", setting: "displaySwitchingModeValue", command: Commands.displaySwitchingMode },
        { caption: qsTr("SHARE switching mode"), box: "shareSwitchingModeComboBox", setting: "shareSwitchingModeValue", command: Commands.shareSwitchingMode },
        { caption: qsTr("USB switching mode"), box: "usbSwitchingModeComboBox", setting: "USBHostSwitchingModeValue", command: Commands.usbHostSwitchingMode }
    ]

    // The rows of the USB power grid: each USB host number's power mask on the device, and the
    // columns, which a row builds with itself: cells added to a row hidden with its menu would
    // leave the row its old size.
    readonly property var powerHosts: [
        { label: qsTr("Room PC"), mask: "roompcDevVbusEnable", ports: powerPorts },
        { label: qsTr("Laptop USB-C"), mask: "usbcDevVbusEnable", ports: powerPorts },
        { label: qsTr("Laptop USB-B"), mask: "laptopDevVbusEnable", ports: powerPorts },
        { label: qsTr("No host"), mask: "noHostDevVbusEnable", ports: powerPorts }
    ]
    // Its columns: the device ports, their bits in every mask and the room after each column.
    readonly property var powerPorts: [
        { title: qsTr("USB #1"), bit: 1, gap: 25 },
        { title: qsTr("USB #2"), bit: 2, gap: 25 },
        { title: qsTr("USB #3"), bit: 4, gap: 0 }
    ]

    function setOperationMode(mode: int): void {
        if (!product)
            return;
        product.operationModeValue = mode;
        ApplicationController.sendSetting(Commands.operationMode(mode));
    }

    function setUsbc4k60(on: bool): void {
        if (!product)
            return;
        product.USBCSpeedValue = on ? 1 : 0;
        ApplicationController.sendSetting(Commands.usbc4k60(on));
    }

    // A host's power mask, or -1 while it is unknown: no device, or a reading whose value could not
    // be read (the device then holds a negative mask).
    function powerMask(host: int): int {
        const mask = device ? device[powerHosts[host].mask] : -1;
        return mask >= 0 ? mask : -1;
    }

    // One port of one host: the host's whole new mask goes out. Nothing is derived from an
    // unknown mask.
    function setPortPower(host: int, bit: int, on: bool): void {
        const mask = powerMask(host);
        if (mask < 0)
            return;
        const name = powerHosts[host].mask;
        device[name] = on ? (mask | bit) : (mask & ~bit);
        ApplicationController.sendSetting(Commands.usbDevicePower(host, device[name]));
    }

    // The host's mask reaches each row of the power grid from here, as a delegate reaches nothing
    // of the page.
    function wirePowerRow(host: int, row: PowerHostRow): void {
        row.mask = Qt.binding(() => content.powerMask(host));
        row.switched.connect((bit, on) => content.setPortPower(host, bit, on));
    }

    // A caption bar over a setting control of the DEVICE CONFIGURATION menu.
    component SettingCaption: CaptionBar {
        Layout.preferredWidth: 300
        Layout.preferredHeight: 45
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
    }

    // On and Off of one port of one host; they act on press. Neither shows while the mask is
    // unknown (-1).
    component PowerCell: RowLayout {
        id: cell

        property int host
        property int bit
        property int mask: -1
        signal switched(bool on)

        spacing: 6

        ChoiceButton {
            objectName: "power" + cell.host + "on" + cell.bit
            Layout.preferredWidth: 72
            Layout.preferredHeight: 45
            text: qsTr("On")
            lightStyle: true
            actOnPress: true
            selected: cell.mask >= 0 && (cell.mask & cell.bit) !== 0
            onTriggered: cell.switched(true)
        }
        ChoiceButton {
            objectName: "power" + cell.host + "off" + cell.bit
            Layout.preferredWidth: 72
            Layout.preferredHeight: 45
            text: qsTr("Off")
            lightStyle: true
            actOnPress: true
            selected: cell.mask >= 0 && (cell.mask & cell.bit) === 0
            onTriggered: cell.switched(false)
        }
    }

    // One host's row of the USB power grid: its label, then a cell per port.
    component PowerHostRow: RowLayout {
        id: hostRow

        required property int index
        required property var modelData
        property int mask: -1
        signal switched(int bit, bool on)

        spacing: 0

        // The row's host and mask reach each cell from here, as a delegate reaches nothing of the
        // row.
        function wireCell(cell: PowerCell): void {
            cell.host = hostRow.index;
            cell.mask = Qt.binding(() => hostRow.mask);
            cell.switched.connect(on => hostRow.switched(cell.bit, on));
        }

        // The label is drawn whole into the first column.
        Text {
            Layout.preferredWidth: 150
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            text: hostRow.modelData.label
        }
        Repeater {
            model: hostRow.modelData.ports

            PowerCell {
                required property var modelData
                Layout.rightMargin: modelData.gap
                bit: modelData.bit
            }

            onItemAdded: (index, item) => hostRow.wireCell(item)
        }
    }

    component PowerPortTitle: Rectangle {
        property alias text: portTitleText.text

        Layout.preferredWidth: 150
        Layout.preferredHeight: 45
        color: Style.comboBoxTitleColor

        Text {
            id: portTitleText
            anchors.centerIn: parent
            color: Style.fontColor
        }
    }

    SubSectionTitle {
        id: firstItem
        objectName: "firstItem"
        textItem.objectName: "firstItemText"
        text: qsTr("Operation Mode")
    }

    RowLayout {
        spacing: 25

        Repeater {
            model: [qsTr("RoomPC + BYOD Content sharing"), qsTr("BYOM"), qsTr("Custom")]

            ChoiceButton {
                required property int index
                required property string modelData
                objectName: "operationMode" + index
                Layout.preferredWidth: 300
                Layout.preferredHeight: 40
                Layout.leftMargin: index === 0 ? Style.subSectionTextLeftMargin : 0
                text: modelData
            }

            // The page's product and mode setter reach each button from here, as a delegate
            // reaches nothing of the page.
            onItemAdded: (index, item) => {
                const button = item as ChoiceButton;
                button.selected = Qt.binding(() => !!content.product && content.product.operationModeValue === index);
                button.triggered.connect(() => content.setOperationMode(index));
            }
        }
    }

    // Outside the Custom mode the block takes no room but its top margin. Its own height
    // decides, not the hidden rows': a layout hidden with its menu keeps their old size.
    Item {
        id: switchingModeBlock

        readonly property bool custom: !!content.product && content.product.operationModeValue === 2

        Layout.topMargin: 5
        Layout.preferredWidth: switchingModes.implicitWidth
        Layout.preferredHeight: custom ? switchingModes.implicitHeight : 0

        ColumnLayout {
            id: switchingModes
            objectName: "switchingModes"
            visible: switchingModeBlock.custom
            spacing: 0

            RowLayout {
                spacing: 25

                Repeater {
                    model: content.switchingModes

                    SettingCaption {
                        required property int index
                        required property var modelData
                        Layout.leftMargin: index === 0 ? Style.subSectionTextLeftMargin : 0
                        caption: modelData.caption
                    }
                }
            }

            RowLayout {
                spacing: 25

                Repeater {
                    model: content.switchingModes

                    SettingComboBox {
                        required property int index
                        required property var modelData
                        objectName: modelData.box
                        Layout.preferredWidth: 300
                        Layout.preferredHeight: 40
                        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                        Layout.leftMargin: index === 0 ? Style.subSectionTextLeftMargin : 0
                        propertyName: modelData.setting
                        onChosen: value => ApplicationController.sendSetting(modelData.command(value))
                    }

                    // The entries and the page's product reach each box from here, as a delegate
                    // reaches nothing of the page.
                    onItemAdded: (index, item) => {
                        const box = item as SettingComboBox;
                        box.model = content.switchingEntries;
                        box.source = Qt.binding(() => content.product);
                        // A model given to a built box selects its first entry: the box shows
                        // the device's again.
                        box.follow();
                    }
                }
            }
        }
    }

    SubSectionSeparator {
        id: separator
        objectName: "separator"
        pageWidth: content.pageWidth
    }

    SubSectionTitle {
        id: secondItem
        objectName: "secondItem"
        textItem.objectName: "secondItemText"
        text: qsTr("USB")
    }

    RowLayout {
        Layout.leftMargin: Style.subSectionTextLeftMargin
        spacing: 25

        ColumnLayout {
            SettingCaption {
                caption: qsTr("Selected USB host")
            }
            SettingComboBox {
                id: selectedUSBSourceComboBox
                objectName: "selectedUSBSourceComboBox"
                Layout.preferredWidth: 300
                Layout.preferredHeight: 45
                Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                model: [qsTr("Room PC"), qsTr("Laptop USB-C"), qsTr("Laptop USB-B"), qsTr("OFF")]
                source: content.product
                propertyName: "USBHostValue"
                onChosen: index => ApplicationController.sendSetting(Commands.usbHost(index))
            }
        }

        ColumnLayout {
            SettingCaption {
                caption: qsTr("USB-C 4K60 support")
            }
            RowLayout {
                spacing: 6

                ChoiceButton {
                    objectName: "usbc4k60On"
                    Layout.preferredWidth: 147
                    Layout.preferredHeight: 45
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    text: qsTr("On")
                    lightStyle: true
                    selected: !!content.product && content.product.USBCSpeedValue === 1
                    onTriggered: content.setUsbc4k60(true)
                }
                ChoiceButton {
                    objectName: "usbc4k60Off"
                    Layout.preferredWidth: 147
                    Layout.preferredHeight: 45
                    text: qsTr("Off")
                    lightStyle: true
                    selected: !!content.product && content.product.USBCSpeedValue === 0
                    onTriggered: content.setUsbc4k60(false)
                }
            }
        }
    }

    SubSectionSeparator {
        pageWidth: content.pageWidth
    }

    SubSectionTitle {
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        text: qsTr("USB devices power control")
    }

    // Four columns of equal rows: the host labels under an empty corner, then one
    // column per port.
    ColumnLayout {
        objectName: "powerGrid"
        Layout.leftMargin: 50
        Layout.topMargin: 10

        RowLayout {
            spacing: 0

            Item {
                Layout.preferredWidth: 150
                Layout.preferredHeight: 45
            }
            Repeater {
                model: content.powerPorts

                PowerPortTitle {
                    required property var modelData
                    Layout.rightMargin: modelData.gap
                    text: modelData.title
                }
            }
        }

        Repeater {
            model: content.powerHosts

            PowerHostRow {}

            onItemAdded: (index, item) => content.wirePowerRow(index, item)
        }
    }
}
