import QtQuick
import QtQuick.Layouts
import Kelvara.ApplicationController
import KelvaraModule
import "SettingCommands.js" as Commands

// DEVICE CONFIGURATION: the operation mode and its switching modes, the USB host, USB-C 4K60 and
// the power of each USB device port for each host.
ColumnLayout {
    id: content

    // The selected room switcher and its product details, null while none is selected.
    property var device: null
    property QtObject product: null
    // The page's width, which the separators span.
    property real pageWidth: 0

    readonly property var switchingEntries: [qsTr("Automatic"), qsTr("Manual"), qsTr("Manual with fallback")]

    // The switching modes of the Custom operation mode, one box each.
    readonly property var switchingModes: [
        { caption: qsTr("DISPLAY switching mode"), box: "displaySwitchingModeComboBox", setting: "displaySwitchingModeValue", command: Commands.displaySwitchingMode },
        { caption: qsTr("SHARE switching mode"), box: "shareSwitchingModeComboBox", setting: "shareSwitchingModeValue", command: Commands.shareSwitchingMode },
        { caption: qsTr("USB switching mode"), box: "usbSwitchingModeComboBox", setting: "USBHostSwitchingModeValue", command: Commands.usbHostSwitchingMode }
    ]

    // The rows of the USB power grid: each USB host number's power mask on the device.
    readonly property var powerHosts: [
        { label: qsTr("Room PC"), mask: "roompcDevVbusEnable" },
        { label: qsTr("Laptop USB-C"), mask: "usbcDevVbusEnable" },
        { label: qsTr("Laptop USB-B"), mask: "laptopDevVbusEnable" },
        { label: qsTr("No host"), mask: "noHostDevVbusEnable" }
    ]
    // Its columns: the device ports and their bits in every mask.
    readonly property var powerPorts: [
        { title: qsTr("USB #1"), bit: 1 },
        { title: qsTr("USB #2"), bit: 2 },
        { title: qsTr("USB #3"), bit: 4 }
    ]

    function setOperationMode(mode) {
        if (!product)
            return;
        product.operationModeValue = mode;
        ApplicationController.sendSetting(Commands.operationMode(mode));
    }

    function setUsbc4k60(on) {
        if (!product)
            return;
        product.USBCSpeedValue = on ? 1 : 0;
        ApplicationController.sendSetting(Commands.usbc4k60(on));
    }

    // A host's power mask, or -1 while it is unknown: no device, or a reading whose value could not
    // be read (the device then holds a negative mask).
    function powerMask(host) {
        const mask = device ? device[powerHosts[host].mask] : -1;
        return mask >= 0 ? mask : -1;
    }

    // One port of one host: the host's whole new mask goes out. Nothing is derived from an
    // unknown mask.
    function setPortPower(host, bit, on) {
        const mask = powerMask(host);
        if (mask < 0)
            return;
        const name = powerHosts[host].mask;
        device[name] = on ? (mask | bit) : (mask & ~bit);
        ApplicationController.sendSetting(Commands.usbDevicePower(host, device[name]));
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
                selected: !!content.product && content.product.operationModeValue === index
                onTriggered: content.setOperationMode(index)
            }
        }
    }

    // Outside the Custom mode the block takes no room but its top margin. Its own height
    // decides, not the hidden rows': a layout hidden with its menu keeps their old size.
    Item {
        id: switchingModeBlock

        readonly property bool custom: !!content.product && content.product.operationModeValue === 2 // qmllint disable type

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
                        model: content.switchingEntries
                        source: content.product
                        propertyName: modelData.setting
                        onChosen: value => ApplicationController.sendSetting(modelData.command(value))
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
                    selected: !!content.product && content.product.USBCSpeedValue === 1 // qmllint disable type
                    onTriggered: content.setUsbc4k60(true)
                }
                ChoiceButton {
                    objectName: "usbc4k60Off"
                    Layout.preferredWidth: 147
                    Layout.preferredHeight: 45
                    text: qsTr("Off")
                    lightStyle: true
                    selected: !!content.product && content.product.USBCSpeedValue === 0 // qmllint disable type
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
                    required property int index
                    required property var modelData
                    Layout.rightMargin: index < content.powerPorts.length - 1 ? 25 : 0
                    text: modelData.title
                }
            }
        }

        Repeater {
            model: content.powerHosts

            RowLayout {
                id: hostRow

                required property int index
                required property var modelData

                spacing: 0

                // The label is drawn whole into the first column.
                Text {
                    Layout.preferredWidth: 150
                    Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                    text: hostRow.modelData.label
                }
                Repeater {
                    model: content.powerPorts

                    PowerCell {
                        required property int index
                        required property var modelData
                        Layout.rightMargin: index < content.powerPorts.length - 1 ? 25 : 0
                        host: hostRow.index
                        bit: modelData.bit
                        mask: content.powerMask(hostRow.index)
                        onSwitched: on => content.setPortPower(host, bit, on)
                    }
                }
            }
        }
    }
}
