import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvara
import KelvaraModule
import "SettingCommands.js" as Commands

// Top band of the main panel: the selected room switcher's name with its editor, a summary of its
// state, and the reboot and operation-mode actions. It reads the window's selectedDevice,
// selectedTab, isApplicationBusy and editingFriendlyName.
Rectangle {
    id: deviceHeader

    // Shown by every row of the window's device list as well.
    readonly property alias friendlyNameText: deviceFriendlyNameText.text

    function orFallback(text, fallback) {
        return text ? text : fallback;
    }

    function videoText(list, i) {
        const entries = list ? list.inputs : null;
        return entries && i < entries.length ? entries[i].videoInfo : "";
    }

    function commitFriendlyName() {
        deviceFriendlyNameText.text = deviceFriendlyNameTextInput.text;
        ApplicationController.sendUartCommand(Commands.hostName(deviceFriendlyNameText.text));
    }

    color: "#E9EDF1"
    visible: !ApplicationController.isInIdleState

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

    component InfoLabel: Text {
        Layout.fillWidth: true
        font.pointSize: Style.main.generalInfosFontPointSize
        color: Style.fontColor
    }

    component InfoValue: Text {
        Layout.alignment: Qt.AlignRight
        horizontalAlignment: Text.AlignRight
        font.pointSize: Style.main.generalInfosFontPointSize
        color: Style.fontColor
        textFormat: Text.PlainText
    }

    component ActionButton: Rectangle {
        id: actionButton

        property alias label: actionLabel
        readonly property bool hovered: hover.hovered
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
            font.pointSize: Style.main.buttonsFontPointSize
        }

        HoverHandler {
            id: hover
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            visible: !isApplicationBusy
            onClicked: actionButton.clicked()
        }
    }

    GridLayout {
        id: topGrid

        function prefWidth(item) {
            return topGrid.width / 5 * item.Layout.columnSpan;
        }

        anchors.fill: parent
        columns: 5
        rows: 2
        rowSpacing: 0
        columnSpacing: 0

        ColumnLayout {
            id: nameCell
            Layout.columnSpan: 2
            Layout.rowSpan: 2
            Layout.preferredWidth: topGrid.prefWidth(nameCell)
            Layout.maximumWidth: topGrid.prefWidth(nameCell)
            Layout.maximumHeight: topGrid.height
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 5

            Item {
                id: deviceFriendlyNameEditorContainer
                Layout.preferredHeight: 32
                Layout.preferredWidth: nameCell.width - 30
                Layout.leftMargin: 15
                Layout.rightMargin: 15
                Layout.topMargin: 7
                Layout.bottomMargin: 5

                Text {
                    id: deviceFriendlyNameText
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    visible: !editingFriendlyName
                    text: selectedDevice ? selectedDevice.name : ""
                    textFormat: Text.PlainText
                    font.pointSize: Style.main.friendlyNameFontPointSize
                    color: Style.fontColor
                }

                TextField {
                    id: deviceFriendlyNameTextInput
                    objectName: "deviceFriendlyNameTextInput"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    visible: editingFriendlyName
                    font.pointSize: Style.main.friendlyNameFontPointSize
                    placeholderText: qsTr("enter a friendly name...")
                    validator: RegularExpressionValidator {
                        regularExpression: /([ 0-9A-Za-z])+$/
                    }
                    // Reported only while the validator accepts the whole text.
                    onAccepted: {
                        if (editingFriendlyName) {
                            deviceHeader.commitFriendlyName();
                            editingFriendlyName = false;
                        }
                    }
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
                            if (!editingFriendlyName) {
                                deviceFriendlyNameTextInput.text = deviceFriendlyNameText.text;
                            } else {
                                // A name the validator does not accept (an empty one) is never
                                // sent: the editor stays open.
                                if (!deviceFriendlyNameTextInput.acceptableInput)
                                    return;
                                deviceHeader.commitFriendlyName();
                            }
                            editingFriendlyName = !editingFriendlyName;
                        }
                    }
                }
            }

            Rectangle {
                Layout.preferredHeight: 2
                Layout.preferredWidth: nameCell.width - 30
                Layout.leftMargin: 15
                Layout.rightMargin: 15
                Layout.alignment: Qt.AlignLeft
                color: "#262626"
            }

            Image {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: topGrid.prefWidth(nameCell)
                Layout.maximumWidth: topGrid.prefWidth(nameCell)
                source: "assets/images/juniper.png"
                fillMode: Image.PreserveAspectFit
                mipmap: true
            }
        }

        ColumnLayout {
            id: secondCell
            Layout.rowSpan: 2
            Layout.preferredWidth: topGrid.prefWidth(secondCell)
            Layout.maximumWidth: topGrid.prefWidth(secondCell)
            Layout.maximumHeight: topGrid.height
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 5

            BlockTitle {
                Layout.topMargin: 24
                Layout.rightMargin: 15
                text: qsTr("GENERAL")
            }
            BlockLine {}
            GridLayout {
                Layout.fillWidth: true
                Layout.margins: 10
                columns: 2
                rowSpacing: 4

                InfoLabel {
                    text: qsTr("Firmware version")
                }
                InfoValue {
                    objectName: "firmwareVersion"
                    text: selectedDevice ? selectedDevice.details.firmware.version : ""
                }
                InfoLabel {
                    color: "black"
                    text: qsTr("MAC address")
                }
                InfoValue {
                    objectName: "macAddress"
                    text: selectedDevice ? selectedDevice.details.product.MACAddress : ""
                }
                InfoLabel {
                    text: qsTr("IP address")
                }
                InfoValue {
                    objectName: "ipAddress"
                    text: deviceHeader.orFallback(selectedDevice ? selectedDevice.details.product.IPAddress : "", qsTr("Not Detected"))
                }
                InfoLabel {
                    text: qsTr("Serial number")
                }
                InfoValue {
                    objectName: "serialNumber"
                    text: selectedDevice ? selectedDevice.details.product.serialNumber : ""
                }
            }

            BlockTitle {
                Layout.topMargin: 5
                verticalAlignment: Text.AlignBottom
                text: qsTr("USB HOST")
            }
            BlockLine {}
            GridLayout {
                Layout.fillWidth: true
                Layout.margins: 10
                Layout.bottomMargin: 24
                columns: 2

                InfoLabel {
                    text: qsTr("Selected USB Host")
                }
                InfoValue {
                    objectName: "usbHost"
                    text: selectedDevice ? selectedDevice.details.product.USBHost : ""
                }
            }
        }

        ColumnLayout {
            id: thirdCell
            Layout.rowSpan: 2
            Layout.preferredWidth: topGrid.prefWidth(thirdCell)
            Layout.maximumWidth: topGrid.prefWidth(thirdCell)
            Layout.maximumHeight: topGrid.height
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 5

            BlockTitle {
                Layout.topMargin: 24
                Layout.rightMargin: 15
                text: qsTr("INPUTS")
            }
            BlockLine {}
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 10
                spacing: 0

                GridLayout {
                    Layout.fillWidth: true
                    columns: 2

                    InfoLabel {
                        text: qsTr("USB-C DisplayPort")
                    }
                    InfoValue {
                        objectName: "input0"
                        text: deviceHeader.orFallback(selectedDevice ? deviceHeader.videoText(selectedDevice.details.IOVideoDetailsInputs, 0) : "", qsTr("No Video"))
                    }
                    InfoLabel {
                        text: qsTr("Laptop HDMI")
                    }
                    InfoValue {
                        objectName: "input1"
                        text: deviceHeader.orFallback(selectedDevice ? deviceHeader.videoText(selectedDevice.details.IOVideoDetailsInputs, 1) : "", qsTr("No Video"))
                    }
                    InfoLabel {
                        text: qsTr("Room PC HDMI")
                    }
                    InfoValue {
                        objectName: "input2"
                        text: deviceHeader.orFallback(selectedDevice ? deviceHeader.videoText(selectedDevice.details.IOVideoDetailsInputs, 2) : "", qsTr("No Video"))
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
            GridLayout {
                Layout.fillWidth: true
                Layout.margins: 10
                Layout.bottomMargin: 24
                columns: 2

                InfoLabel {
                    text: qsTr("Display")
                }
                InfoValue {
                    objectName: "output0"
                    text: deviceHeader.orFallback(selectedDevice ? deviceHeader.videoText(selectedDevice.details.IOVideoDetailsOutputs, 0) : "", qsTr("No Output"))
                }
                InfoLabel {
                    text: qsTr("Share")
                }
                InfoValue {
                    objectName: "output1"
                    text: deviceHeader.orFallback(selectedDevice ? deviceHeader.videoText(selectedDevice.details.IOVideoDetailsOutputs, 1) : "", qsTr("No Output"))
                }
            }
        }

        Rectangle {
            id: actionCell
            objectName: "actionCell"
            Layout.rowSpan: 2
            Layout.preferredWidth: topGrid.prefWidth(actionCell)
            Layout.maximumWidth: topGrid.prefWidth(actionCell)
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
                    color: hovered ? Style.buttonNotSelectedHightlightColor : Style.buttonNotSelectedColor
                    label.text: qsTr("REBOOT DEVICE")
                    label.color: Style.fontColor
                    onClicked: ApplicationController.sendUartCommand(Commands.reboot())
                }

                ActionButton {
                    id: operationModeButton
                    objectName: "operationModeButton"

                    readonly property bool laptopHosts: !!selectedDevice && selectedDevice.details.product.operationModeValue === 1

                    color: laptopHosts ? Style.buttonSelectedColor : hovered ? Style.buttonNotSelectedHightlightColor : Style.buttonNotSelectedColor
                    label.text: qsTr("LAPTOP HOSTS THE MEETING")
                    label.color: laptopHosts ? Style.buttonTextSelectedColor : Style.buttonTextNotSelectedColor
                    label.font.bold: laptopHosts
                    onClicked: {
                        if (!selectedDevice)
                            return;
                        const product = selectedDevice.details.product;
                        // The settings pages read the property instead of the poller on tabs 2 and 3.
                        const pagesWriteProperties = selectedTab === 2 || selectedTab === 3;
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
}
