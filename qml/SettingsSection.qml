import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts
import QtQuick.Dialogs
import QtCore
import Kelvara.ApplicationController
import KelvaraModule
import "SettingCommands.js" as Commands

// Page of the SETTINGS tab: the room switcher's configuration, video and CEC display control.
// Every setting control writes its property on the window's selectedDevice first, then sends its
// command; nothing is sent while the page loads or when a reading moves a control.
Item {
    id: root

    readonly property QtObject product: selectedDevice ? selectedDevice.details.product : null
    readonly property var hdcpEntries: [qsTr("OFF"), qsTr("HDCP 1.4"), qsTr("HDCP 2.2"), qsTr("Auto")]
    readonly property var edidEntries: [qsTr("Passthrough"), qsTr("User EDID"), qsTr("4K60"), qsTr("4K50"), qsTr("4K30"), qsTr("4K25"), qsTr("1080p60"), qsTr("1080p50"), qsTr("720p60"), qsTr("720p50"), qsTr("5120x2160p30"), qsTr("5120x2160p25")]
    readonly property var sourceEntries: [qsTr("Room PC"), qsTr("Laptop USB-C"), qsTr("Laptop HDMI"), qsTr("OFF")]
    readonly property var switchingEntries: [qsTr("Automatic"), qsTr("Manual"), qsTr("Manual with fallback")]
    // The device's power mask property of each USB host number.
    readonly property var powerMasks: ["roompcDevVbusEnable", "usbcDevVbusEnable", "laptopDevVbusEnable", "noHostDevVbusEnable"]
    readonly property int userEdidMode: 1
    readonly property int edidNameLength: 16

    function setOperationMode(mode) {
        if (!product)
            return;
        product.operationModeValue = mode;
        ApplicationController.sendUartCommand(Commands.operationMode(mode));
    }

    function setUsbc4k60(on) {
        if (!product)
            return;
        product.USBCSpeedValue = on ? 1 : 0;
        ApplicationController.sendUartCommand(Commands.usbc4k60(on));
    }

    // One port of one host: the host's whole new mask goes out.
    function setPortPower(host, bit, on) {
        if (!selectedDevice)
            return;
        const name = powerMasks[host];
        const mask = selectedDevice[name];
        selectedDevice[name] = on ? (mask | bit) : (mask & ~bit);
        ApplicationController.sendUartCommand(Commands.usbDevicePower(host, selectedDevice[name]));
    }

    function setAutoCecPower(on) {
        if (!selectedDevice)
            return;
        selectedDevice.autoHdmiCecPwr = on;
        ApplicationController.sendUartCommand(Commands.autoCecPower(on));
    }

    function basename(str) {
        const text = String(str);
        const name = text.substring(text.lastIndexOf("/") + 1);
        try {
            return decodeURIComponent(name);
        } catch (e) {
            return name;
        }
    }

    function handleUserEdidFileSelection(fileNameLabel, edidDialog) {
        const name = basename(edidDialog.selectedFile);
        fileNameLabel.text = name.length > edidNameLength ? name.substring(0, edidNameLength) + "[...].bin" : name;
    }

    function handleSendCustomEdidCommandReturnValue(result, cmdResponseLabel, edidDialog) {
        switch (result) {
        case 1:
            cmdResponseLabel.text = qsTr("EDID applied");
            cmdResponseLabel.color = "green";
            break;
        case 0:
            cmdResponseLabel.text = qsTr("Failed to write EDID");
            cmdResponseLabel.color = Style.errorColor;
            break;
        case -2:
            cmdResponseLabel.text = qsTr("EDID is invalid");
            cmdResponseLabel.color = Style.errorColor;
            break;
        default:
            cmdResponseLabel.text = qsTr("Cannot open file");
            cmdResponseLabel.color = Style.errorColor;
            break;
        }
    }

    function applyUserEdid(input, edidDialog, cmdResponseLabel) {
        handleSendCustomEdidCommandReturnValue(ApplicationController.sendCustomEdidCommand(input, edidDialog.acceptedFile), cmdResponseLabel, edidDialog);
    }

    component SwitchingModeBox: SettingComboBox {
        Layout.preferredWidth: 300
        Layout.preferredHeight: 40
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        source: root.product
        model: root.switchingEntries
    }

    component Caption300: CaptionBar {
        Layout.preferredWidth: 300
        Layout.preferredHeight: 45
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
    }

    component Caption250: CaptionBar {
        Layout.preferredWidth: 250
        Layout.preferredHeight: 45
    }

    // The label before a row of the video columns, as wide as the room left of the first column.
    component RowLabel: Text {
        Layout.leftMargin: Style.subSectionTextLeftMargin
        Layout.preferredWidth: 90
        wrapMode: Text.WordWrap
        Layout.alignment: Qt.AlignVCenter
    }

    component VideoBox: SettingComboBox {
        Layout.preferredWidth: 250
        Layout.preferredHeight: 40
    }

    // On and Off of one port of one host; they act on press.
    component PowerCell: RowLayout {
        id: cell

        property int host
        property int bit
        readonly property int mask: selectedDevice ? selectedDevice[root.powerMasks[host]] : 0

        spacing: 6

        ChoiceButton {
            objectName: "power" + cell.host + "on" + cell.bit
            Layout.preferredWidth: 72
            Layout.preferredHeight: 45
            text: qsTr("On")
            lightStyle: true
            actOnPress: true
            selected: (cell.mask & cell.bit) !== 0
            onTriggered: root.setPortPower(cell.host, cell.bit, true)
        }
        ChoiceButton {
            objectName: "power" + cell.host + "off" + cell.bit
            Layout.preferredWidth: 72
            Layout.preferredHeight: 45
            text: qsTr("Off")
            lightStyle: true
            actOnPress: true
            selected: (cell.mask & cell.bit) === 0
            onTriggered: root.setPortPower(cell.host, cell.bit, false)
        }
    }

    component PowerRowLabel: Text {
        Layout.preferredWidth: 10
        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
    }

    component PortTitle: Rectangle {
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

    // One input's user-EDID file: its name and the Browse button.
    component UserEdidFileBox: Item {
        property alias label: fileLabel
        property alias labelName: fileLabel.objectName
        property bool shown: false
        property FileDialog dialog

        Layout.preferredWidth: 250
        Layout.maximumWidth: 250
        Layout.preferredHeight: browse.implicitHeight

        Text {
            id: fileLabel
            anchors.left: parent.left
            anchors.right: browse.left
            anchors.verticalCenter: parent.verticalCenter
            visible: parent.shown
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: qsTr("Choose file")
        }

        Button {
            id: browse
            objectName: fileLabel.objectName + "Browse"
            anchors.right: parent.right
            visible: parent.shown
            text: qsTr("Browse")
            onClicked: parent.dialog.open()
        }
    }

    // One input's Apply button and the result of its last Apply.
    component UserEdidApplyBox: Item {
        id: applyBox

        property alias label: resultLabel
        property alias labelName: resultLabel.objectName
        property bool shown: false
        signal apply

        Layout.preferredWidth: 250
        Layout.maximumWidth: 250
        Layout.preferredHeight: 40

        Text {
            id: resultLabel
            anchors.left: parent.left
            anchors.right: applyButton.left
            anchors.verticalCenter: parent.verticalCenter
            visible: applyBox.shown
            wrapMode: Text.WordWrap
        }

        Button {
            id: applyButton
            objectName: resultLabel.objectName + "Apply"
            anchors.right: parent.right
            width: 100
            height: 40
            visible: applyBox.shown
            background: Rectangle {
                color: Style.buttonSelectedColor
            }
            contentItem: Text {
                text: qsTr("Apply")
                color: Style.buttonTextSelectedColor
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: applyBox.apply()
        }
    }

    // A key of the display's remote control: no state, one command per click.
    component RemoteKey: ChoiceButton {
        Layout.preferredHeight: 45
        lightStyle: true
        highlightText: true
    }

    component VolumeKey: RemoteKey {
        id: volumeKey

        property string icon

        Layout.preferredWidth: 97

        Image {
            anchors.fill: parent
            anchors.margins: 2
            fillMode: Image.PreserveAspectFit
            mipmap: true
            source: "assets/icons/" + volumeKey.icon + (volumeKey.hovered ? "-highlight.svg" : ".svg")
        }
    }

    component CecGroupTitle: CaptionBar {
        Layout.preferredWidth: 300
        Layout.preferredHeight: 45
        Layout.topMargin: 10
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
    }

    // One input's EDID file dialog; it shows the accepted file's name in fileLabel.
    component EdidFileDialog: FileDialog {
        id: edidDialog

        // The file of the last accept; browsing without accepting changes nothing.
        property string acceptedFile
        property Text fileLabel

        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Binary File (*.bin)")]
        onAccepted: {
            acceptedFile = selectedFile.toString();
            root.handleUserEdidFileSelection(fileLabel, edidDialog);
        }
    }

    EdidFileDialog {
        id: userEDIDLaptopUSBC
        objectName: "userEDIDLaptopUSBC"
        fileLabel: laptopUsbcFile.label
    }

    EdidFileDialog {
        id: userEDIDLaptopHDMI
        objectName: "userEDIDLaptopHDMI"
        fileLabel: laptopHdmiFile.label
    }

    EdidFileDialog {
        id: userEDIDRoomPC
        objectName: "userEDIDRoomPC"
        fileLabel: roomPcFile.label
    }

    SectionFrame {
        id: statusLayout
        objectName: "statusLayout"
        anchors.fill: parent

        CollapsibleMenu {
            id: configurationMenu
            title: qsTr("DEVICE CONFIGURATION")
            headerName: "configurationbutton"
            dropDownName: "firstSettingButtonDropDownArea"
            separatorName: "firstSettingSeparator"

            ColumnLayout {
                id: content
                objectName: "content"
                width: parent.width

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
                            selected: !!root.product && root.product.operationModeValue === index
                            onTriggered: root.setOperationMode(index)
                        }
                    }
                }

                ColumnLayout {
                    id: switchingModes
                    objectName: "switchingModes"
                    readonly property bool custom: !!root.product && root.product.operationModeValue === 2
                    Layout.topMargin: 5
                    spacing: 0

                    RowLayout {
                        visible: switchingModes.custom
                        spacing: 25

                        Caption300 {
                            Layout.leftMargin: Style.subSectionTextLeftMargin
                            caption: qsTr("DISPLAY switching mode")
                        }
                        Caption300 {
                            caption: qsTr("SHARE switching mode")
                        }
                        Caption300 {
                            caption: qsTr("USB switching mode")
                        }
                    }

                    RowLayout {
                        visible: switchingModes.custom
                        spacing: 25

                        SwitchingModeBox {
                            id: displaySwitchingModeComboBox
                            objectName: "displaySwitchingModeComboBox"
                            Layout.leftMargin: Style.subSectionTextLeftMargin
                            propertyName: "displaySwitchingModeValue"
                            onChosen: index => ApplicationController.sendUartCommand(Commands.displaySwitchingMode(index))
                        }
                        SwitchingModeBox {
                            id: shareSwitchingModeComboBox
                            objectName: "shareSwitchingModeComboBox"
                            propertyName: "shareSwitchingModeValue"
                            onChosen: index => ApplicationController.sendUartCommand(Commands.shareSwitchingMode(index))
                        }
                        SwitchingModeBox {
                            id: usbSwitchingModeComboBox
                            objectName: "usbSwitchingModeComboBox"
                            propertyName: "USBHostSwitchingModeValue"
                            onChosen: index => ApplicationController.sendUartCommand(Commands.usbHostSwitchingMode(index))
                        }
                    }
                }

                SubSectionSeparator {
                    id: separator
                    objectName: "separator"
                    pageWidth: statusLayout.width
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
                        Caption300 {
                            caption: qsTr("Selected USB host")
                        }
                        SettingComboBox {
                            id: selectedUSBSourceComboBox
                            objectName: "selectedUSBSourceComboBox"
                            Layout.preferredWidth: 300
                            Layout.preferredHeight: 45
                            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                            model: [qsTr("Room PC"), qsTr("Laptop USB-C"), qsTr("Laptop USB-B"), qsTr("OFF")]
                            source: root.product
                            propertyName: "USBHostValue"
                            onChosen: index => ApplicationController.sendUartCommand(Commands.usbHost(index))
                        }
                    }

                    ColumnLayout {
                        Caption300 {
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
                                selected: !!root.product && root.product.USBCSpeedValue === 1
                                onTriggered: root.setUsbc4k60(true)
                            }
                            ChoiceButton {
                                objectName: "usbc4k60Off"
                                Layout.preferredWidth: 147
                                Layout.preferredHeight: 45
                                text: qsTr("Off")
                                lightStyle: true
                                selected: !!root.product && root.product.USBCSpeedValue === 0
                                onTriggered: root.setUsbc4k60(false)
                            }
                        }
                    }
                }

                SubSectionSeparator {
                    pageWidth: statusLayout.width
                }

                SubSectionTitle {
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    text: qsTr("USB devices power control")
                }

                GridLayout {
                    objectName: "powerGrid"
                    Layout.leftMargin: 50
                    Layout.topMargin: 10
                    columns: 4
                    columnSpacing: 0

                    Item {
                        Layout.preferredWidth: 150
                        Layout.preferredHeight: 45
                    }
                    PortTitle {
                        Layout.rightMargin: 25
                        text: qsTr("USB #1")
                    }
                    PortTitle {
                        Layout.rightMargin: 25
                        text: qsTr("USB #2")
                    }
                    PortTitle {
                        text: qsTr("USB #3")
                    }

                    PowerRowLabel {
                        text: qsTr("Room PC")
                    }
                    PowerCell {
                        Layout.rightMargin: 25
                        host: 0
                        bit: 1
                    }
                    PowerCell {
                        Layout.rightMargin: 25
                        host: 0
                        bit: 2
                    }
                    PowerCell {
                        host: 0
                        bit: 4
                    }

                    PowerRowLabel {
                        text: qsTr("Laptop USB-C")
                    }
                    PowerCell {
                        Layout.rightMargin: 25
                        host: 1
                        bit: 1
                    }
                    PowerCell {
                        Layout.rightMargin: 25
                        host: 1
                        bit: 2
                    }
                    PowerCell {
                        host: 1
                        bit: 4
                    }

                    PowerRowLabel {
                        text: qsTr("Laptop USB-B")
                    }
                    PowerCell {
                        Layout.rightMargin: 25
                        host: 2
                        bit: 1
                    }
                    PowerCell {
                        Layout.rightMargin: 25
                        host: 2
                        bit: 2
                    }
                    PowerCell {
                        host: 2
                        bit: 4
                    }

                    PowerRowLabel {
                        text: qsTr("No host")
                    }
                    PowerCell {
                        Layout.rightMargin: 25
                        host: 3
                        bit: 1
                    }
                    PowerCell {
                        Layout.rightMargin: 25
                        host: 3
                        bit: 2
                    }
                    PowerCell {
                        host: 3
                        bit: 4
                    }
                }
            }
        }

        CollapsibleMenu {
            id: videoMenu
            title: qsTr("VIDEO")
            headerName: "videoButton"
            dropDownName: "secondSettingButtonDropDownArea"
            separatorName: "secondSettingSeparator"
            closedHeight: 0
            animated: false

            ColumnLayout {
                id: contentExpandableArea
                objectName: "contentExpandableArea"
                width: parent.width

                SubSectionTitle {
                    text: qsTr("Video Inputs")
                }

                RowLayout {
                    spacing: 25

                    Caption250 {
                        Layout.leftMargin: 165
                        caption: qsTr("Laptop USB-C")
                    }
                    Caption250 {
                        caption: qsTr("Laptop HDMI")
                    }
                    Caption250 {
                        caption: qsTr("Room PC")
                    }
                }

                RowLayout {
                    Layout.topMargin: 1
                    spacing: 25

                    RowLabel {
                        text: qsTr("HDCP")
                    }
                    VideoBox {
                        id: hdcpLaptopUSBCComboBox
                        objectName: "hdcpLaptopUSBCComboBox"
                        model: root.hdcpEntries
                        source: selectedDevice ? selectedDevice.UsbcDpVideoInput : null
                        propertyName: "ioVideoHDCPSettingValue"
                        onChosen: index => ApplicationController.sendUartCommand(Commands.hdcp(1, index))
                    }
                    VideoBox {
                        id: hdcpLaptopHDMIComboBox
                        objectName: "hdcpLaptopHDMIComboBox"
                        model: root.hdcpEntries
                        source: selectedDevice ? selectedDevice.LaptopHdmiVideoInput : null
                        propertyName: "ioVideoHDCPSettingValue"
                        onChosen: index => ApplicationController.sendUartCommand(Commands.hdcp(2, index))
                    }
                    VideoBox {
                        id: hdcpRoomPCComboBox
                        objectName: "hdcpRoomPCComboBox"
                        model: root.hdcpEntries
                        source: selectedDevice ? selectedDevice.RoomPChHDMIInput : null
                        propertyName: "ioVideoHDCPSettingValue"
                        onChosen: index => ApplicationController.sendUartCommand(Commands.hdcp(0, index))
                    }
                }

                RowLayout {
                    Layout.topMargin: 1
                    spacing: 25

                    RowLabel {
                        text: qsTr("EDID mode")
                    }
                    VideoBox {
                        id: edidModelaptopUSBCComboBox
                        objectName: "edidModelaptopUSBCComboBox"
                        model: root.edidEntries
                        source: selectedDevice ? selectedDevice.UsbcDpVideoInput : null
                        propertyName: "ioVideoEDIDModeValue"
                        onChosen: index => ApplicationController.sendUartCommand(Commands.edidMode(1, index))
                    }
                    VideoBox {
                        id: edidModelaptopHDMIComboBox
                        objectName: "edidModelaptopHDMIComboBox"
                        model: root.edidEntries
                        source: selectedDevice ? selectedDevice.LaptopHdmiVideoInput : null
                        propertyName: "ioVideoEDIDModeValue"
                        onChosen: index => ApplicationController.sendUartCommand(Commands.edidMode(2, index))
                    }
                    VideoBox {
                        id: edidModeroomPCComboBox
                        objectName: "edidModeroomPCComboBox"
                        model: root.edidEntries
                        source: selectedDevice ? selectedDevice.RoomPChHDMIInput : null
                        propertyName: "ioVideoEDIDModeValue"
                        onChosen: index => ApplicationController.sendUartCommand(Commands.edidMode(0, index))
                    }
                }

                RowLayout {
                    id: userEdidLayout
                    objectName: "userEdidLayout"
                    // With no input on User EDID both rows and the caption take no room.
                    visible: edidModelaptopUSBCComboBox.currentIndex === root.userEdidMode || edidModelaptopHDMIComboBox.currentIndex === root.userEdidMode || edidModeroomPCComboBox.currentIndex === root.userEdidMode
                    Layout.topMargin: 10
                    spacing: 25

                    RowLabel {
                        objectName: "userEdidCaption"
                        text: qsTr("User EDID")
                    }
                    UserEdidFileBox {
                        id: laptopUsbcFile
                        labelName: "edidUserLaptopUSBCSelectedFileLabel"
                        shown: edidModelaptopUSBCComboBox.currentIndex === root.userEdidMode
                        dialog: userEDIDLaptopUSBC
                    }
                    UserEdidFileBox {
                        id: laptopHdmiFile
                        labelName: "edidUserLaptopHdmiSelectedFileLabel"
                        shown: edidModelaptopHDMIComboBox.currentIndex === root.userEdidMode
                        dialog: userEDIDLaptopHDMI
                    }
                    UserEdidFileBox {
                        id: roomPcFile
                        labelName: "edidUserRoomPcSelectedFileFileLabel"
                        shown: edidModeroomPCComboBox.currentIndex === root.userEdidMode
                        dialog: userEDIDRoomPC
                    }
                }

                RowLayout {
                    id: userEdidApplyLayout
                    objectName: "userEdidApplyLayout"
                    visible: userEdidLayout.visible
                    Layout.topMargin: 10
                    Layout.leftMargin: 165
                    spacing: 25

                    UserEdidApplyBox {
                        id: laptopUsbcResult
                        labelName: "edidUserLaptopUsbcCmdResponse"
                        shown: edidModelaptopUSBCComboBox.currentIndex === root.userEdidMode
                        onApply: root.applyUserEdid(1, userEDIDLaptopUSBC, laptopUsbcResult.label)
                    }
                    UserEdidApplyBox {
                        id: laptopHdmiResult
                        labelName: "edidUserLaptopHdmiCmdResponse"
                        shown: edidModelaptopHDMIComboBox.currentIndex === root.userEdidMode
                        onApply: root.applyUserEdid(2, userEDIDLaptopHDMI, laptopHdmiResult.label)
                    }
                    UserEdidApplyBox {
                        id: roomPcResult
                        labelName: "edidUserRoompcCmdResponse"
                        shown: edidModeroomPCComboBox.currentIndex === root.userEdidMode
                        onApply: root.applyUserEdid(0, userEDIDRoomPC, roomPcResult.label)
                    }
                }

                SubSectionSeparator {
                    pageWidth: statusLayout.width
                }

                SubSectionTitle {
                    text: qsTr("Video Outputs")
                }

                RowLayout {
                    spacing: 25

                    Caption250 {
                        Layout.leftMargin: 165
                        caption: qsTr("DISPLAY")
                    }
                    Caption250 {
                        caption: qsTr("SHARE")
                    }
                }

                RowLayout {
                    Layout.bottomMargin: 10
                    spacing: 25

                    RowLabel {
                        text: qsTr("Selected source")
                    }
                    VideoBox {
                        id: displayComboBox
                        objectName: "displayComboBox"
                        Layout.preferredHeight: 45
                        model: root.sourceEntries
                        source: root.product
                        propertyName: "selectedDisplaySourceValue"
                        onChosen: index => ApplicationController.sendUartCommand(Commands.displaySource(index))
                    }
                    VideoBox {
                        id: shareComboBox
                        objectName: "shareComboBox"
                        Layout.preferredHeight: 45
                        model: root.sourceEntries
                        source: root.product
                        propertyName: "selectedShareSourceValue"
                        onChosen: index => ApplicationController.sendUartCommand(Commands.shareSource(index))
                    }
                }
            }
        }

        CollapsibleMenu {
            id: displayControlMenu
            title: qsTr("CEC DISPLAY CONTROL")
            headerName: "displayControlButton"
            dropDownName: "dropDownCECDisplayControlArea"
            separatorName: "thirdSettingSeparator"
            closedHeight: 0
            animated: false
            hideSeparatorWhenOpen: true
            openStateName: "closeCECDisplayControl"

            RowLayout {
                id: displayControlcontentExpandableArea
                objectName: "displayControlcontentExpandableArea"
                x: 50
                spacing: 25

                ColumnLayout {
                    Layout.fillWidth: false

                    CecGroupTitle {
                        caption: qsTr("Power")
                    }
                    RowLayout {
                        spacing: 6

                        RemoteKey {
                            objectName: "cecPowerOn"
                            Layout.preferredWidth: 147
                            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                            text: qsTr("On")
                            onTriggered: ApplicationController.sendUartCommand(Commands.cecPower(true))
                        }
                        RemoteKey {
                            objectName: "cecPowerOff"
                            Layout.preferredWidth: 147
                            text: qsTr("Off")
                            onTriggered: ApplicationController.sendUartCommand(Commands.cecPower(false))
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: false

                    CecGroupTitle {
                        caption: qsTr("Volume")
                    }
                    RowLayout {
                        spacing: 5

                        VolumeKey {
                            objectName: "cecVolumeUp"
                            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                            icon: "volume-up"
                            onTriggered: ApplicationController.sendUartCommand(Commands.cecVolumeUp())
                        }
                        VolumeKey {
                            objectName: "cecVolumeDown"
                            icon: "volume-down"
                            onTriggered: ApplicationController.sendUartCommand(Commands.cecVolumeDown())
                        }
                        RemoteKey {
                            objectName: "cecMute"
                            Layout.preferredWidth: 97
                            text: qsTr("Mute")
                            onTriggered: ApplicationController.sendUartCommand(Commands.cecToggleMute())
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true

                    CecGroupTitle {
                        caption: qsTr("Automatic CEC power")
                    }
                    RowLayout {
                        spacing: 6

                        ChoiceButton {
                            objectName: "autoCecPowerOn"
                            Layout.preferredWidth: 147
                            Layout.preferredHeight: 45
                            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                            text: qsTr("On")
                            lightStyle: true
                            highlightText: true
                            selected: !!selectedDevice && selectedDevice.autoHdmiCecPwr
                            onTriggered: root.setAutoCecPower(true)
                        }
                        ChoiceButton {
                            objectName: "autoCecPowerOff"
                            Layout.preferredWidth: 147
                            Layout.preferredHeight: 45
                            text: qsTr("Off")
                            lightStyle: true
                            highlightText: true
                            selected: !!selectedDevice && !selectedDevice.autoHdmiCecPwr
                            onTriggered: root.setAutoCecPower(false)
                        }
                    }
                }
            }
        }
    }
}
