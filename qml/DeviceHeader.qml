import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvara
import KelvaraModule
import "SettingCommands.js" as Commands

// Top band of the main panel: the selected room switcher's name with its editor, a summary of its
// state, and the reboot and operation-mode actions.
Rectangle {
    id: deviceHeader
    objectName: "deviceHeader"

    // The selected switcher, the window's tab and its busy state, as the window gives them.
    property PeltraxDevice device: null
    property int selectedTab: 1
    property bool busy: false
    // While the name's editor is open.
    property bool editingFriendlyName: false

    readonly property alias friendlyNameText: deviceFriendlyNameText.text
    // The names committed here, each its own switcher's ({ device, name }): shown for it until that
    // device object leaves the list, through its reboots and returns. The program never reads the
    // name back: the device's own name is its USB product string.
    property var typedNames: []
    // The switcher the open editor was opened for; a commit goes to it alone.
    property PeltraxDevice editedDevice: null

    // A switcher's name as the header and the device list show it: the one typed for it, else its own.
    function nameOf(device: PeltraxDevice): string {
        if (!device)
            return "";
        const typed = typedNames.find(entry => entry.device === device);
        return typed ? typed.name : device.name;
    }

    function orFallback(text: string, fallback: string): string {
        return text ? text : fallback;
    }

    // Entry i's video as the switcher reported it, else the fall-back for no signal; "Undefined"
    // while no reading brought it or it could not be read.
    function videoText(list: IOVideoDetails, i: int, fallback: string): string {
        const entries = list ? list.inputs : null;
        if (!entries || i >= entries.length)
            return fallback;
        return entries[i].videoInfoKnown ? orFallback(entries[i].videoInfo, fallback) : qsTr("Undefined");
    }

    function inputVideo(i: int): string {
        return videoText(deviceHeader.device ? deviceHeader.device.details.IOVideoDetailsInputs : null, i, qsTr("No Video"));
    }

    function outputVideo(i: int): string {
        return videoText(deviceHeader.device ? deviceHeader.device.details.IOVideoDetailsOutputs : null, i, qsTr("No Output"));
    }

    // What the user adds to a name can only be blanks, digits and ASCII letters; what the name held
    // already stays as the switcher has it, so that opening and closing the editor changes nothing.
    function typedOnly(text: string): string {
        return text.replace(/[^ 0-9A-Za-z]/g, "");
    }

    // The field's text after an edit, with what the edit put in between the text kept before and
    // after it cleaned of every other character.
    function keepTypedOnly(): void {
        const field = deviceFriendlyNameTextInput;
        const before = field.textBefore;
        const after = field.text;
        let head = 0;
        while (head < before.length && head < after.length && before[head] === after[head])
            ++head;
        let tail = 0;
        while (tail < before.length - head && tail < after.length - head && before[before.length - 1 - tail] === after[after.length - 1 - tail])
            ++tail;
        const inserted = after.substring(head, after.length - tail);
        const cleaned = typedOnly(inserted);
        if (cleaned !== inserted) {
            field.text = after.substring(0, head) + cleaned + after.substring(after.length - tail);
            field.cursorPosition = head + cleaned.length;
        }
        field.textBefore = field.text;
    }

    function openEditor(): void {
        editedDevice = deviceHeader.device;
        deviceFriendlyNameTextInput.text = deviceFriendlyNameText.text;
        deviceFriendlyNameTextInput.textBefore = deviceFriendlyNameTextInput.text;
        deviceHeader.editingFriendlyName = true;
        // The keys typed next replace the name, and Return commits them.
        deviceFriendlyNameTextInput.selectAll();
        deviceFriendlyNameTextInput.forceActiveFocus();
    }

    // The editor belongs to the switcher it was opened for: it only ever commits to that one.
    function commitFriendlyName(): void {
        const device = editedDevice;
        if (!device || device !== deviceHeader.device)
            return;
        const name = deviceFriendlyNameTextInput.text;
        typedNames = typedNames.filter(entry => entry.device !== device).concat([{
                    "device": device,
                    "name": name
                }]);
        ApplicationController.sendUartCommandTo(device, Commands.hostName(name));
    }

    // The hidden field lets go of the keyboard, which would otherwise go on typing into it, its
    // cursor blinking unseen.
    function closeEditor(): void {
        deviceHeader.editingFriendlyName = false;
        editedDevice = null;
        deviceFriendlyNameTextInput.focus = false;
    }

    // Taller by the name's own line where the name stands apart, less the room its titles give up.
    implicitHeight: 240 + topGrid.nameLineShift - 24 + topGrid.blockTop
    color: "#E9EDF1"
    visible: !ApplicationController.isInIdleState

    // Whatever was begun for one switcher ends when the selection moves or that switcher goes.
    Connections {
        target: ApplicationController

        function onSelectedDeviceChanged(): void {
            deviceHeader.closeEditor();
        }

        function onConnectedDevicesChanged(): void {
            const listed = ApplicationController.connectedDevices;
            if (deviceHeader.typedNames.some(entry => listed.indexOf(entry.device) < 0))
                deviceHeader.typedNames = deviceHeader.typedNames.filter(entry => listed.indexOf(entry.device) >= 0);
        }
    }

    component BlockTitle: Text {
        Layout.fillWidth: true
        Layout.preferredHeight: 20
        Layout.leftMargin: 15
        font.pointSize: Style.main.generalInfosSectionNameFontPointSize
        color: Style.fontColor
    }

    component BlockLine: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 2
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        color: "#262626"
    }

    // One line of an information block: the label at the left, the value at the right, each cut
    // short with an ellipsis where it does not fit. The value comes first: it takes the room it
    // needs, less an eighth of the line kept for the label (its first letters and the ellipsis), so
    // that even a long value leaves its line named.
    component InfoRow: Item {
        id: infoRow

        property alias label: rowLabel.text
        property alias labelColor: rowLabel.color
        property alias value: rowValue.text
        property alias valueName: rowValue.objectName
        readonly property real spacing: 5

        // The width that shows both whole.
        readonly property real need: rowLabel.implicitWidth + spacing + rowValue.implicitWidth

        Layout.fillWidth: true
        implicitHeight: Math.max(rowLabel.implicitHeight, rowValue.implicitHeight)

        Text {
            id: rowLabel
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, infoRow.width - rowValue.width - infoRow.spacing)
            elide: Text.ElideRight
            font.pointSize: Style.main.generalInfosFontPointSize
            color: Style.fontColor
        }

        Text {
            id: rowValue
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, infoRow.width - Math.min(rowLabel.implicitWidth, infoRow.width / 8) - infoRow.spacing))
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            font.pointSize: Style.main.generalInfosFontPointSize
            color: Style.fontColor
            textFormat: Text.PlainText
        }
    }

    component ActionButton: Rectangle {
        id: actionButton

        property alias label: actionLabel
        property alias text: actionLabel.text
        property alias textColor: actionLabel.color
        property alias bold: actionLabel.font.bold
        readonly property bool hovered: hover.hovered
        // While the program is busy, a click does nothing.
        property bool busy: false
        signal clicked

        x: 5
        width: parent.width - 5
        height: parent.height / 2

        Text {
            id: actionLabel
            anchors.fill: parent
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignTop
            wrapMode: Text.WordWrap
            // Smaller where the label's widest word is wider than a narrow cell, rather than cut;
            // a little more than in proportion, as hinting does not scale exactly.
            font.pointSize: width <= 0 || width >= widestWord.contentWidth ? Style.main.buttonsFontPointSize : Math.max(6, Style.main.buttonsFontPointSize * 0.95 * width / widestWord.contentWidth)
        }

        // The label at its full size with one word a line: as wide as its widest word.
        Text {
            id: widestWord
            visible: false
            width: 1
            wrapMode: Text.WordWrap
            text: actionLabel.text
            font.pointSize: Style.main.buttonsFontPointSize
            font.bold: actionLabel.font.bold
        }

        HoverHandler {
            id: hover
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            visible: !actionButton.busy
            onClicked: actionButton.clicked()
        }
    }

    GridLayout {
        id: topGrid

        // The widest need of the rows in these blocks, in whole pixels as the grid gives them out,
        // with the blocks' margins.
        function rowsNeed(blocks: var): real {
            let need = 0;
            for (const block of blocks) {
                for (let i = 0; i < block.children.length; ++i)
                    need = Math.max(need, block.children[i].need ?? 0);
            }
            return Math.ceil(need) + 20;
        }

        // Each of the five columns has a fifth of the band. The two information blocks take more
        // where their rows need it, from the name's cell first, then from the actions'; with no
        // more to take, their labels give way.
        readonly property real share: width / 5
        readonly property real generalWidth: Math.max(share, rowsNeed([generalRows, usbHostRows]))
        readonly property real videoWidth: Math.max(share, rowsNeed([inputRows, outputRows]))
        readonly property real restWidth: Math.max(width - generalWidth - videoWidth, 0)
        readonly property real actionWidth: Math.min(share, restWidth / 2)
        readonly property real nameWidth: restWidth - actionWidth
        // A name that its cell cannot hold beside the pencil stands on a line of its own above the
        // information blocks, which move down under it, their titles 10 px under its line.
        // So does the open editor where the cell gives it less than about twelve characters.
        readonly property real nameRoom: nameWidth - 30 - pencil.width - 5
        readonly property bool nameApart: deviceFriendlyNameText.implicitWidth > nameRoom || deviceHeader.editingFriendlyName && nameRoom < editorMetrics.averageCharacterWidth * 12 + deviceFriendlyNameTextInput.leftPadding + deviceFriendlyNameTextInput.rightPadding
        readonly property real nameLineShift: nameApart ? nameRow.height : 0
        readonly property real blockTop: nameApart ? 10 : 24

        anchors.fill: parent
        columns: 5
        rows: 2
        rowSpacing: 0
        columnSpacing: 0

        ColumnLayout {
            id: nameCell
            Layout.columnSpan: 2
            Layout.rowSpan: 2
            Layout.preferredWidth: topGrid.nameWidth
            Layout.maximumWidth: topGrid.nameWidth
            Layout.maximumHeight: topGrid.height - topGrid.nameLineShift
            Layout.topMargin: topGrid.nameLineShift
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 5

            // The room of the name's row while the cell holds it.
            Item {
                visible: !topGrid.nameApart
                Layout.preferredHeight: nameRow.height
                Layout.fillWidth: true
            }

            Image {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: topGrid.nameWidth
                Layout.maximumWidth: topGrid.nameWidth
                source: "assets/images/juniper.png"
                fillMode: Image.PreserveAspectFit
                mipmap: true
            }
        }

        ColumnLayout {
            id: secondCell
            Layout.rowSpan: 2
            Layout.preferredWidth: topGrid.generalWidth
            Layout.maximumWidth: topGrid.generalWidth
            Layout.maximumHeight: topGrid.height - topGrid.nameLineShift
            Layout.topMargin: topGrid.nameLineShift
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 5

            BlockTitle {
                Layout.topMargin: topGrid.blockTop
                Layout.rightMargin: 15
                text: qsTr("GENERAL")
            }
            BlockLine {}
            ColumnLayout {
                id: generalRows
                Layout.fillWidth: true
                Layout.margins: 10
                spacing: 4

                InfoRow {
                    label: qsTr("Firmware version")
                    valueName: "firmwareVersion"
                    value: !deviceHeader.device ? "" : deviceHeader.device.details.firmware.versionKnown ? deviceHeader.device.details.firmware.version : qsTr("Undefined")
                }
                InfoRow {
                    labelColor: "black"
                    label: qsTr("MAC address")
                    valueName: "macAddress"
                    value: !deviceHeader.device ? "" : deviceHeader.device.details.product.MACAddressKnown ? deviceHeader.device.details.product.MACAddress : qsTr("Undefined")
                }
                InfoRow {
                    label: qsTr("IP address")
                    valueName: "ipAddress"
                    value: !deviceHeader.device ? qsTr("Not Detected") : deviceHeader.device.details.product.IPAddressKnown ? deviceHeader.orFallback(deviceHeader.device.details.product.IPAddress, qsTr("Not Detected")) : qsTr("Undefined")
                }
                InfoRow {
                    label: qsTr("Serial number")
                    valueName: "serialNumber"
                    value: deviceHeader.device ? deviceHeader.device.details.product.serialNumber : ""
                }
            }

            BlockTitle {
                Layout.topMargin: 5
                verticalAlignment: Text.AlignBottom
                text: qsTr("USB HOST")
            }
            BlockLine {}
            ColumnLayout {
                id: usbHostRows
                Layout.fillWidth: true
                Layout.margins: 10
                Layout.bottomMargin: 24
                spacing: 5

                InfoRow {
                    label: qsTr("Selected USB Host")
                    valueName: "usbHost"
                    value: deviceHeader.device ? deviceHeader.device.details.product.USBHost : ""
                }
            }
        }

        ColumnLayout {
            id: thirdCell
            Layout.rowSpan: 2
            Layout.preferredWidth: topGrid.videoWidth
            Layout.maximumWidth: topGrid.videoWidth
            Layout.maximumHeight: topGrid.height - topGrid.nameLineShift
            Layout.topMargin: topGrid.nameLineShift
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 5

            BlockTitle {
                Layout.topMargin: topGrid.blockTop
                Layout.rightMargin: 15
                text: qsTr("INPUTS")
            }
            BlockLine {}
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 10
                spacing: 0

                ColumnLayout {
                    id: inputRows
                    Layout.fillWidth: true
                    spacing: 5

                    InfoRow {
                        label: qsTr("USB-C DisplayPort")
                        valueName: "input0"
                        value: deviceHeader.inputVideo(0)
                    }
                    InfoRow {
                        label: qsTr("Laptop HDMI")
                        valueName: "input1"
                        value: deviceHeader.inputVideo(1)
                    }
                    InfoRow {
                        label: qsTr("Room PC HDMI")
                        valueName: "input2"
                        value: deviceHeader.inputVideo(2)
                    }
                }

                Item {
                    Layout.fillHeight: true
                }
            }

            BlockTitle {
                Layout.topMargin: 5
                Layout.rightMargin: 15
                verticalAlignment: Text.AlignVCenter
                text: qsTr("OUTPUTS")
            }
            BlockLine {}
            ColumnLayout {
                id: outputRows
                Layout.fillWidth: true
                Layout.margins: 10
                Layout.bottomMargin: 24
                spacing: 5

                InfoRow {
                    label: qsTr("Display")
                    valueName: "output0"
                    value: deviceHeader.outputVideo(0)
                }
                InfoRow {
                    label: qsTr("Share")
                    valueName: "output1"
                    value: deviceHeader.outputVideo(1)
                }
            }
        }

        Rectangle {
            id: actionCell
            objectName: "actionCell"
            Layout.rowSpan: 2
            Layout.preferredWidth: topGrid.actionWidth
            Layout.maximumWidth: topGrid.actionWidth
            Layout.maximumHeight: topGrid.height
            Layout.preferredHeight: topGrid.height
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "white"

            Column {
                anchors.fill: parent

                ActionButton {
                    id: rebootButton
                    objectName: "rebootButton"
                    busy: deviceHeader.busy
                    color: hovered ? Style.buttonNotSelectedHightlightColor : Style.buttonNotSelectedColor
                    text: qsTr("REBOOT DEVICE")
                    textColor: Style.fontColor
                    onClicked: ApplicationController.sendUartCommand(Commands.reboot())
                }

                ActionButton {
                    id: operationModeButton
                    objectName: "operationModeButton"
                    busy: deviceHeader.busy

                    readonly property bool laptopHosts: !!deviceHeader.device && deviceHeader.device.details.product.operationModeValue === 1

                    color: laptopHosts ? Style.buttonSelectedColor : hovered ? Style.buttonNotSelectedHightlightColor : Style.buttonNotSelectedColor
                    text: qsTr("LAPTOP HOSTS THE MEETING")
                    textColor: laptopHosts ? Style.buttonTextSelectedColor : Style.buttonTextNotSelectedColor
                    bold: laptopHosts
                    onClicked: {
                        if (!deviceHeader.device)
                            return;
                        const product = deviceHeader.device.details.product;
                        // The settings pages read the property instead of the poller on tabs 2 and 3.
                        const pagesWriteProperties = deviceHeader.selectedTab === 2 || deviceHeader.selectedTab === 3;
                        if (product.operationModeValue === 0) {
                            if (pagesWriteProperties)
                                product.operationModeValue = 1;
                            ApplicationController.sendUartCommand(Commands.operationMode(1));
                        } else if (product.operationModeValue === 1) {
                            if (pagesWriteProperties)
                                product.operationModeValue = 0;
                            ApplicationController.sendUartCommand(Commands.operationMode(0));
                        }
                    }
                }
            }
        }
    }

    // The name with its pencil and its editor, and the line under them: at the top of the name
    // cell, or on a line of its own across the name cell and the information blocks.
    Item {
        id: nameRow
        objectName: "nameRow"
        // From the grid's shares, not from the cells it lays out, so that no hint of the grid
        // follows what it gives out (no polish loop).
        width: topGrid.nameApart ? topGrid.width - topGrid.actionWidth : topGrid.nameWidth
        height: deviceFriendlyNameEditorContainer.y + deviceFriendlyNameEditorContainer.height + 10 + nameLine.height

        Item {
            id: deviceFriendlyNameEditorContainer
            x: 15
            y: 7
            width: parent.width - 30
            // A name longer than even its own line wraps, so that it still shows whole.
            height: Math.max(32, deviceFriendlyNameText.height)

            Text {
                id: deviceFriendlyNameText
                objectName: "deviceFriendlyNameText"
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                width: Math.min(implicitWidth, Math.max(0, parent.width - pencil.width - 5))
                wrapMode: Text.Wrap
                visible: !deviceHeader.editingFriendlyName
                text: deviceHeader.nameOf(deviceHeader.device)
                textFormat: Text.PlainText
                font.pointSize: Style.main.friendlyNameFontPointSize
                color: Style.fontColor
            }

            // As wide as the name's place, short of the pencil; a longer text scrolls inside it.
            TextField {
                id: deviceFriendlyNameTextInput
                objectName: "deviceFriendlyNameTextInput"

                // The text before the user's last edit.
                property string textBefore: ""

                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: pencil.left
                anchors.rightMargin: 5
                clip: true
                visible: deviceHeader.editingFriendlyName
                font.pointSize: Style.main.friendlyNameFontPointSize
                placeholderText: qsTr("enter a friendly name...")

                onTextEdited: deviceHeader.keepTypedOnly()
                // An empty name is incomplete: Return leaves the editor open.
                onAccepted: {
                    if (deviceHeader.editingFriendlyName && text.length > 0) {
                        deviceHeader.commitFriendlyName();
                        deviceHeader.closeEditor();
                    }
                }
                Keys.onEscapePressed: deviceHeader.closeEditor()
            }

            FontMetrics {
                id: editorMetrics
                font: deviceFriendlyNameTextInput.font
            }

            Image {
                id: pencil
                objectName: "pencil"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 20
                height: 20
                source: "assets/icons/Signature.png"
                fillMode: Image.PreserveAspectFit
                mipmap: true

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (!deviceHeader.editingFriendlyName) {
                            deviceHeader.openEditor();
                            return;
                        }
                        // An empty name is never sent; the pencil then leaves the editor with the
                        // shown name unchanged.
                        if (deviceFriendlyNameTextInput.text.length > 0)
                            deviceHeader.commitFriendlyName();
                        deviceHeader.closeEditor();
                    }
                }
            }
        }

        Rectangle {
            id: nameLine
            x: 15
            y: deviceFriendlyNameEditorContainer.y + deviceFriendlyNameEditorContainer.height + 10
            width: parent.width - 30
            height: 2
            color: "#262626"
        }
    }
}
