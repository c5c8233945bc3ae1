import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs
import Kelvara.ApplicationController
import Kelvara.Devices
import KelvaraModule
import "SettingCommands.js" as Commands

// VIDEO: the HDCP and EDID mode of each video input, the user EDID file of each input on User EDID
// and its upload, and the source of each video output.
ColumnLayout {
    id: content

    // The selected room switcher and its product details, null while none is selected. The user
    // EDID files, their names and results belong to the device they were chosen for and applied
    // to: another device (or none) starts without them.
    property PeltraxDevice device: null
    property Product product: null
    // The page's width, which the separators span.
    property real pageWidth: 0

    readonly property var hdcpEntries: [qsTr("OFF"), qsTr("HDCP 1.4"), qsTr("HDCP 2.2"), qsTr("Auto")]
    readonly property var edidEntries: [qsTr("Passthrough"), qsTr("User EDID"), qsTr("4K60"), qsTr("4K50"), qsTr("4K30"), qsTr("4K25"), qsTr("1080p60"), qsTr("1080p50"), qsTr("720p60"), qsTr("720p50"), qsTr("5120x2160p30"), qsTr("5120x2160p25")]
    readonly property var sourceEntries: [qsTr("Room PC"), qsTr("Laptop USB-C"), qsTr("Laptop HDMI"), qsTr("OFF")]
    readonly property int userEdidMode: 1
    // What sendCustomEdidCommandTo returns for a file it handed over to the device.
    readonly property int edidHandedOver: 2
    readonly property int edidNameLength: 16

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

    function basename(str: string): string {
        const text = String(str);
        const name = text.substring(text.lastIndexOf("/") + 1);
        try {
            return decodeURIComponent(name);
        } catch (e) {
            return name;
        }
    }

    function handleUserEdidFileSelection(fileNameLabel: Text, edidDialog: EdidFileDialog): void {
        const name = basename(edidDialog.selectedFile);
        fileNameLabel.text = name.length > edidNameLength ? name.substring(0, edidNameLength) + "[...].bin" : name;
    }

    function handleSendCustomEdidCommandReturnValue(result: int, cmdResponseLabel: Text, edidDialog: EdidFileDialog): void {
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
    function showsUserEdid(column: int): bool {
        const row = videoInputRows.count > edidModeRow ? videoInputRows.itemAt(edidModeRow) : null;
        const box = row && row.boxes.count > column ? row.boxes.itemAt(column) : null; // qmllint disable type
        return !!box && box.currentIndex === userEdidMode;
    }

    // A file the device's thread takes shows its result when the write ends (customEdidWritten);
    // the last result goes until then.
    function applyUserEdid(column: int): void {
        const dialog = edidDialogs[column];
        const result = ApplicationController.sendCustomEdidCommandTo(dialog.acceptedFor, videoInputs[column].input, dialog.acceptedFile);
        if (result === edidHandedOver)
            userEdidResults.itemAt(column).clear(); // qmllint disable type
        else
            handleSendCustomEdidCommandReturnValue(result, userEdidResults.itemAt(column).label, dialog); // qmllint disable type
    }

    // The page's inputs and device reach each row of the video input grid from here, as a
    // delegate reaches nothing of the page; so do the entries and product each output's box.
    function wireInputRow(row: VideoInputSettingRow): void {
        row.device = Qt.binding(() => content.device);
        row.inputs = content.videoInputs;
    }

    function wireSourceBox(box: VideoSettingBox): void {
        box.model = content.sourceEntries;
        box.source = Qt.binding(() => content.product);
        box.follow();
    }

    // Each user-EDID box's column, dialog and file reach it from here.
    function wireUserEdidFile(column: int, fileBox: UserEdidFileBox): void {
        const dialog = content.edidDialogs[column];
        fileBox.shown = Qt.binding(() => content.showsUserEdid(column));
        fileBox.browse.connect(() => dialog.open());
        dialog.chosen.connect(() => content.handleUserEdidFileSelection(fileBox.label, dialog));
    }

    function wireUserEdidApply(column: int, applyBox: UserEdidApplyBox): void {
        applyBox.shown = Qt.binding(() => content.showsUserEdid(column));
        applyBox.apply.connect(() => content.applyUserEdid(column));
    }

    Connections {
        target: ApplicationController

        // The end of a write this page's device was given; the input names the column.
        function onCustomEdidWritten(device: PeltraxDevice, hdmiInput: int, result: int): void {
            if (!device || device !== content.device)
                return;
            const column = content.videoInputs.findIndex(entry => entry.input === hdmiInput);
            if (column >= 0)
                content.handleSendCustomEdidCommandReturnValue(result, userEdidResults.itemAt(column).label, content.edidDialogs[column]); // qmllint disable type
        }
    }

    onDeviceChanged: {
        for (let column = 0; column < videoInputs.length; ++column) {
            edidDialogs[column].forget();
            userEdidFiles.itemAt(column)?.clear();
            userEdidResults.itemAt(column)?.clear();
        }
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

    // One input's user-EDID file: the chosen file's name and the Browse button.
    component UserEdidFileBox: Item {
        id: fileBox

        property alias label: fileLabel
        property alias labelName: fileLabel.objectName
        property bool shown: false
        signal browse

        function clear(): void {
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

            FocusFrame {}
        }
    }

    // One input's Apply button and the result of its last Apply.
    component UserEdidApplyBox: Item {
        id: applyBox

        property alias label: resultLabel
        property alias labelName: resultLabel.objectName
        property bool shown: false
        signal apply

        function clear(): void {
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

            FocusFrame {}
        }
    }

    // One row of the video input grid: its label, then one box per input column.
    component VideoInputSettingRow: RowLayout {
        id: settingRow

        required property var modelData
        readonly property alias boxes: boxes
        property PeltraxDevice device: null
        property var inputs: []

        Layout.topMargin: 1
        spacing: 25

        // The row's setting and device reach each box from here, as a delegate reaches nothing of
        // the row.
        function wireBox(index: int, box: VideoSettingBox): void {
            const input = settingRow.inputs[index];
            box.objectName = settingRow.modelData.boxes[index];
            box.model = settingRow.modelData.entries;
            box.propertyName = settingRow.modelData.setting;
            box.source = Qt.binding(() => settingRow.device ? settingRow.device[input.video] : null);
            // A model given to a built box selects its first entry: the box shows the device's again.
            box.follow();
            box.chosen.connect(value => ApplicationController.sendSetting(settingRow.modelData.command(input.input, value)));
        }

        VideoRowLabel {
            text: settingRow.modelData.label
        }
        Repeater {
            id: boxes
            model: settingRow.inputs

            VideoSettingBox {}

            onItemAdded: (index, item) => settingRow.wireBox(index, item)
        }
    }

    // The EDID file dialog of one video input column.
    component EdidFileDialog: FileDialog {
        id: edidDialog

        // The file of the last accept and the device it was chosen for; browsing without accepting
        // changes nothing.
        property string acceptedFile
        property PeltraxDevice acceptedFor: null
        // The device the dialog was opened for. A platform dialog may outlive its close(), so an
        // accept that comes once another device is shown is that of a dialog already given up.
        property PeltraxDevice openedFor: null
        // The device shown.
        property PeltraxDevice device: null

        // An accept for the device the dialog was opened for, which is still the one shown.
        signal chosen

        function forget(): void {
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
                openedFor = edidDialog.device;
        }
        onAccepted: {
            if (!openedFor || openedFor !== edidDialog.device)
                return;
            acceptedFile = String(selectedFile);
            acceptedFor = openedFor;
            edidDialog.chosen();
        }
    }

    // One file dialog per video input column, in column order.
    readonly property var edidDialogs: [userEDIDLaptopUSBC, userEDIDLaptopHDMI, userEDIDRoomPC]

    EdidFileDialog {
        id: userEDIDLaptopUSBC
        objectName: "userEDIDLaptopUSBC"
        device: content.device
    }

    EdidFileDialog {
        id: userEDIDLaptopHDMI
        objectName: "userEDIDLaptopHDMI"
        device: content.device
    }

    EdidFileDialog {
        id: userEDIDRoomPC
        objectName: "userEDIDRoomPC"
        device: content.device
    }

    SubSectionTitle {
        text: qsTr("Video Inputs")
    }

    RowLayout {
        spacing: 25

        Repeater {
            model: content.videoInputs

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
        model: content.videoInputSettings

        VideoInputSettingRow {}

        onItemAdded: (index, item) => content.wireInputRow(item)
    }

    RowLayout {
        id: userEdidLayout
        objectName: "userEdidLayout"
        // With no input on User EDID both rows and the caption take no room.
        visible: content.anyUserEdid
        Layout.topMargin: 10
        spacing: 25

        VideoRowLabel {
            objectName: "userEdidCaption"
            text: qsTr("User EDID")
        }
        Repeater {
            id: userEdidFiles
            model: content.videoInputs

            UserEdidFileBox {
                required property var modelData
                labelName: modelData.fileLabel
            }

            onItemAdded: (index, item) => content.wireUserEdidFile(index, item)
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
            model: content.videoInputs

            UserEdidApplyBox {
                required property var modelData
                labelName: modelData.resultLabel
            }

            onItemAdded: (index, item) => content.wireUserEdidApply(index, item)
        }
    }

    SubSectionSeparator {
        pageWidth: content.pageWidth
    }

    SubSectionTitle {
        text: qsTr("Video Outputs")
    }

    RowLayout {
        spacing: 25

        Repeater {
            model: content.videoOutputs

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
            model: content.videoOutputs

            VideoSettingBox {
                required property var modelData
                objectName: modelData.box
                Layout.preferredHeight: 45
                propertyName: modelData.setting
                onChosen: value => ApplicationController.sendSetting(modelData.command(value))
            }

            onItemAdded: (index, item) => content.wireSourceBox(item)
        }
    }
}
