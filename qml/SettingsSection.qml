import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts
import QtQuick.Dialogs
import Kelvara.ApplicationController
import KelvaraModule
import "SettingCommands.js" as Commands

// Page of the SETTINGS tab: the room switcher's configuration, video and CEC display control.
// Every setting control writes its property on the window's selectedDevice first, then sends its
// command; nothing is sent while the page loads or when a reading moves a control.
Item {
    id: root

    readonly property QtObject product: selectedDevice ? selectedDevice.details.product : null
    // The device the page shows. The user EDID files, their names and results belong to the
    // device they were chosen for and applied to: another device (or none) starts without them.
    readonly property var device: selectedDevice
    readonly property var hdcpEntries: [qsTr("OFF"), qsTr("HDCP 1.4"), qsTr("HDCP 2.2"), qsTr("Auto")]
    readonly property var edidEntries: [qsTr("Passthrough"), qsTr("User EDID"), qsTr("4K60"), qsTr("4K50"), qsTr("4K30"), qsTr("4K25"), qsTr("1080p60"), qsTr("1080p50"), qsTr("720p60"), qsTr("720p50"), qsTr("5120x2160p30"), qsTr("5120x2160p25")]
    readonly property var sourceEntries: [qsTr("Room PC"), qsTr("Laptop USB-C"), qsTr("Laptop HDMI"), qsTr("OFF")]
    readonly property var switchingEntries: [qsTr("Automatic"), qsTr("Manual"), qsTr("Manual with fallback")]
    readonly property int userEdidMode: 1
    // What sendCustomEdidCommandTo returns for a file it handed over to the device.
    readonly property int edidHandedOver: 2
    readonly property int edidNameLength: 16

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

    // The columns of the video input grid, in the order the device lists its inputs; each sends its
    // own input number.
    readonly property var videoInputs: [
        { caption: qsTr("Laptop USB-C"), input: 1, video: "UsbcDpVideoInput", fileLabel: "edidUserLaptopUSBCSelectedFileLabel", resultLabel: "edidUserLaptopUsbcCmdResponse" },
        { caption: qsTr("Laptop HDMI"), input: 2, video: "LaptopHdmiVideoInput", fileLabel: "edidUserLaptopHdmiSelectedFileLabel", resultLabel: "edidUserLaptopHdmiCmdResponse" },
        { caption: qsTr("Room PC"), input: 0, video: "RoomPChHDMIInput", fileLabel: "edidUserRoomPcSelectedFileFileLabel", resultLabel: "edidUserRoompcCmdResponse" }
    ]
    // Its rows of settings, one box per input column (box names in column order).
    readonly property var videoInputSettings: [
        { label: qsTr("HDCP"), entries: hdcpEntries, setting: "ioVideoHDCPSettingValue", command: Commands.hdcp, boxes: ["hdcpLaptopUSBCComboBox", "hdcpLaptopHDMIComboBox", "hdcpRoomPCComboBox"] },
        { label: qsTr("EDID mode"), entries: edidEntries, setting: "ioVideoEDIDModeValue", command: Commands.edidMode, boxes: ["edidModelaptopUSBCComboBox", "edidModelaptopHDMIComboBox", "edidModeroomPCComboBox"] }
    ]
    // The row of videoInputSettings whose boxes show and hide the User EDID controls.
    readonly property int edidModeRow: 1
    readonly property bool anyUserEdid: videoInputs.some((input, column) => showsUserEdid(column))
    // The columns of the video output grid.
    readonly property var videoOutputs: [
        { caption: qsTr("DISPLAY"), box: "displayComboBox", setting: "selectedDisplaySourceValue", command: Commands.displaySource },
        { caption: qsTr("SHARE"), box: "shareComboBox", setting: "selectedShareSourceValue", command: Commands.shareSource }
    ]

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

    // A host's power mask, or -1 while it is unknown: no device, or a reading whose value could not
    // be read (the device then holds a negative mask).
    function powerMask(host) {
        const mask = selectedDevice ? selectedDevice[powerHosts[host].mask] : -1;
        return mask >= 0 ? mask : -1;
    }

    // One port of one host: the host's whole new mask goes out. Nothing is derived from an
    // unknown mask.
    function setPortPower(host, bit, on) {
        const mask = powerMask(host);
        if (mask < 0)
            return;
        const name = powerHosts[host].mask;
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

    // Whether an input column's EDID-mode box shows User EDID; a binding that calls it follows the
    // box once the grid is built.
    function showsUserEdid(column) {
        const row = videoInputRows.count > edidModeRow ? videoInputRows.itemAt(edidModeRow) : null;
        const box = row && row.boxes.count > column ? row.boxes.itemAt(column) : null; // qmllint disable type
        return !!box && box.currentIndex === userEdidMode;
    }

    // A file the device's thread takes shows its result when the write ends (customEdidWritten);
    // the last result goes until then.
    function applyUserEdid(column) {
        const dialog = edidDialogs[column];
        const result = ApplicationController.sendCustomEdidCommandTo(dialog.acceptedFor, videoInputs[column].input, dialog.acceptedFile);
        if (result === edidHandedOver)
            userEdidResults.itemAt(column).clear(); // qmllint disable type
        else
            handleSendCustomEdidCommandReturnValue(result, userEdidResults.itemAt(column).label, dialog); // qmllint disable type
    }

    Connections {
        target: ApplicationController

        // The end of a write this page's device was given; the input names the column.
        function onCustomEdidWritten(device, hdmiInput, result) {
            if (!device || device !== root.device)
                return;
            const column = root.videoInputs.findIndex(entry => entry.input === hdmiInput);
            if (column >= 0)
                root.handleSendCustomEdidCommandReturnValue(result, userEdidResults.itemAt(column).label, root.edidDialogs[column]); // qmllint disable type
        }
    }

    onDeviceChanged: {
        for (let column = 0; column < videoInputs.length; ++column) {
            edidDialogs[column].forget();
            userEdidFiles.itemAt(column)?.clear();
            userEdidResults.itemAt(column)?.clear();
        }
    }

    // A caption bar over a setting control of the DEVICE CONFIGURATION menu.
    component SettingCaption: CaptionBar {
        Layout.preferredWidth: 300
        Layout.preferredHeight: 45
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
    }

    // The caption bar over one column of the video grids.
    component VideoColumnCaption: CaptionBar {
        Layout.preferredWidth: 250
        Layout.preferredHeight: 45
    }

    // The label before a row of a video grid, in the room left of the first column. Its text keeps
    // one line at its natural width, which may pass into the spacing before the first column.
    component VideoRowLabel: Item {
        property alias text: labelText.text
        readonly property alias textItem: labelText

        Layout.leftMargin: Style.subSectionTextLeftMargin
        Layout.preferredWidth: 90
        Layout.preferredHeight: labelText.implicitHeight
        Layout.alignment: Qt.AlignVCenter

        Text {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    component VideoSettingBox: SettingComboBox {
        Layout.preferredWidth: 250
        Layout.preferredHeight: 40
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

    // One input's user-EDID file: the chosen file's name and the Browse button.
    component UserEdidFileBox: Item {
        id: fileBox

        property alias label: fileLabel
        property alias labelName: fileLabel.objectName
        property bool shown: false
        signal browse

        function clear() {
            fileLabel.text = qsTr("Choose file");
        }

        Layout.preferredWidth: 250
        Layout.maximumWidth: 250
        Layout.preferredHeight: Math.max(browse.implicitHeight, fileLabel.implicitHeight)

        // A cut name ("[...].bin" at its end) fits one line beside the button; a name wider still
        // takes a second line rather than lose its end.
        Text {
            id: fileLabel
            anchors.left: parent.left
            anchors.right: browse.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: fileBox.shown
            wrapMode: Text.WrapAnywhere
            textFormat: Text.PlainText
            text: qsTr("Choose file")
        }

        Button {
            id: browse
            objectName: fileLabel.objectName + "Browse"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            // As wide as its text, not the style's 100 px, to leave the name its room.
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            visible: fileBox.shown
            text: qsTr("Browse")
            onClicked: fileBox.browse()
        }
    }

    // One input's Apply button and the result of its last Apply.
    component UserEdidApplyBox: Item {
        id: applyBox

        property alias label: resultLabel
        property alias labelName: resultLabel.objectName
        property bool shown: false
        signal apply

        function clear() {
            resultLabel.text = "";
        }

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

    // The EDID file dialog of one video input column.
    component EdidFileDialog: FileDialog {
        id: edidDialog

        // The file of the last accept and the device it was chosen for; browsing without accepting
        // changes nothing.
        property string acceptedFile
        property var acceptedFor: null
        // The device the dialog was opened for. A platform dialog may outlive its close(), so an
        // accept that comes once another device is shown is that of a dialog already given up.
        property var openedFor: null

        // An accept for the device the dialog was opened for, which is still the one shown.
        signal chosen

        function forget() {
            if (visible)
                close();
            acceptedFile = "";
            acceptedFor = null;
            openedFor = null;
        }

        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Binary File (*.bin)")]
        onVisibleChanged: {
            if (visible)
                openedFor = root.device;
        }
        onAccepted: {
            if (!openedFor || openedFor !== root.device)
                return;
            acceptedFile = selectedFile.toString();
            acceptedFor = openedFor;
            edidDialog.chosen();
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

    // One file dialog per video input column, in column order.
    readonly property var edidDialogs: [userEDIDLaptopUSBC, userEDIDLaptopHDMI, userEDIDRoomPC]

    EdidFileDialog {
        id: userEDIDLaptopUSBC
        objectName: "userEDIDLaptopUSBC"
    }

    EdidFileDialog {
        id: userEDIDLaptopHDMI
        objectName: "userEDIDLaptopHDMI"
    }

    EdidFileDialog {
        id: userEDIDRoomPC
        objectName: "userEDIDRoomPC"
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

                // Outside the Custom mode the block takes no room but its top margin. Its own height
                // decides, not the hidden rows': a layout hidden with its menu keeps their old size.
                Item {
                    id: switchingModeBlock

                    readonly property bool custom: !!root.product && root.product.operationModeValue === 2 // qmllint disable type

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
                                model: root.switchingModes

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
                                model: root.switchingModes

                                SettingComboBox {
                                    required property int index
                                    required property var modelData
                                    objectName: modelData.box
                                    Layout.preferredWidth: 300
                                    Layout.preferredHeight: 40
                                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                                    Layout.leftMargin: index === 0 ? Style.subSectionTextLeftMargin : 0
                                    model: root.switchingEntries
                                    source: root.product
                                    propertyName: modelData.setting
                                    onChosen: value => ApplicationController.sendUartCommand(modelData.command(value))
                                }
                            }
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
                            source: root.product
                            propertyName: "USBHostValue"
                            onChosen: index => ApplicationController.sendUartCommand(Commands.usbHost(index))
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
                                selected: !!root.product && root.product.USBCSpeedValue === 1 // qmllint disable type
                                onTriggered: root.setUsbc4k60(true)
                            }
                            ChoiceButton {
                                objectName: "usbc4k60Off"
                                Layout.preferredWidth: 147
                                Layout.preferredHeight: 45
                                text: qsTr("Off")
                                lightStyle: true
                                selected: !!root.product && root.product.USBCSpeedValue === 0 // qmllint disable type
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
                            model: root.powerPorts

                            PortTitle {
                                required property int index
                                required property var modelData
                                Layout.rightMargin: index < root.powerPorts.length - 1 ? 25 : 0
                                text: modelData.title
                            }
                        }
                    }

                    Repeater {
                        model: root.powerHosts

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
                                model: root.powerPorts

                                PowerCell {
                                    required property int index
                                    required property var modelData
                                    Layout.rightMargin: index < root.powerPorts.length - 1 ? 25 : 0
                                    host: hostRow.index
                                    bit: modelData.bit
                                    mask: root.powerMask(hostRow.index)
                                    onSwitched: on => root.setPortPower(host, bit, on)
                                }
                            }
                        }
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

                    Repeater {
                        model: root.videoInputs

                        VideoColumnCaption {
                            required property int index
                            required property var modelData
                            Layout.leftMargin: index === 0 ? 165 : 0
                            caption: modelData.caption
                        }
                    }
                }

                Repeater {
                    id: videoInputRows
                    model: root.videoInputSettings

                    RowLayout {
                        id: settingRow

                        required property var modelData
                        readonly property alias boxes: boxes

                        Layout.topMargin: 1
                        spacing: 25

                        VideoRowLabel {
                            text: settingRow.modelData.label
                        }
                        Repeater {
                            id: boxes
                            model: root.videoInputs

                            VideoSettingBox {
                                required property int index
                                required property var modelData
                                objectName: settingRow.modelData.boxes[index]
                                model: settingRow.modelData.entries
                                source: selectedDevice ? selectedDevice[modelData.video] : null
                                propertyName: settingRow.modelData.setting
                                onChosen: value => ApplicationController.sendUartCommand(settingRow.modelData.command(modelData.input, value))
                            }
                        }
                    }
                }

                RowLayout {
                    id: userEdidLayout
                    objectName: "userEdidLayout"
                    // With no input on User EDID both rows and the caption take no room.
                    visible: root.anyUserEdid
                    Layout.topMargin: 10
                    spacing: 25

                    VideoRowLabel {
                        objectName: "userEdidCaption"
                        text: qsTr("User EDID")
                    }
                    Repeater {
                        id: userEdidFiles
                        model: root.videoInputs

                        UserEdidFileBox {
                            id: fileBox

                            required property int index
                            required property var modelData
                            readonly property FileDialog dialog: root.edidDialogs[index]

                            labelName: modelData.fileLabel
                            shown: root.showsUserEdid(index)
                            onBrowse: dialog.open()

                            Connections {
                                target: fileBox.dialog
                                function onChosen() {
                                    root.handleUserEdidFileSelection(fileBox.label, fileBox.dialog);
                                }
                            }
                        }
                    }
                }

                RowLayout {
                    id: userEdidApplyLayout
                    objectName: "userEdidApplyLayout"
                    visible: userEdidLayout.visible
                    Layout.topMargin: 10
                    Layout.leftMargin: 165
                    spacing: 25

                    Repeater {
                        id: userEdidResults
                        model: root.videoInputs

                        UserEdidApplyBox {
                            required property int index
                            required property var modelData
                            labelName: modelData.resultLabel
                            shown: root.showsUserEdid(index)
                            onApply: root.applyUserEdid(index)
                        }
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

                    Repeater {
                        model: root.videoOutputs

                        VideoColumnCaption {
                            required property int index
                            required property var modelData
                            Layout.leftMargin: index === 0 ? 165 : 0
                            caption: modelData.caption
                        }
                    }
                }

                RowLayout {
                    Layout.bottomMargin: 10
                    spacing: 25

                    VideoRowLabel {
                        objectName: "selectedSourceLabel"
                        text: qsTr("Selected source")
                    }
                    Repeater {
                        model: root.videoOutputs

                        VideoSettingBox {
                            required property var modelData
                            objectName: modelData.box
                            Layout.preferredHeight: 45
                            model: root.sourceEntries
                            source: root.product
                            propertyName: modelData.setting
                            onChosen: value => ApplicationController.sendUartCommand(modelData.command(value))
                        }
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
                            selected: !!selectedDevice && selectedDevice.autoHdmiCecPwrKnown && selectedDevice.autoHdmiCecPwr
                            onTriggered: root.setAutoCecPower(true)
                        }
                        ChoiceButton {
                            objectName: "autoCecPowerOff"
                            Layout.preferredWidth: 147
                            Layout.preferredHeight: 45
                            text: qsTr("Off")
                            lightStyle: true
                            highlightText: true
                            selected: !!selectedDevice && selectedDevice.autoHdmiCecPwrKnown && !selectedDevice.autoHdmiCecPwr
                            onTriggered: root.setAutoCecPower(false)
                        }
                    }
                }
            }
        }
    }
}
