import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvara.Devices
import KelvaraModule

// Read-only view of the selected room switcher: GENERAL and VIDEO INPUTS on the left, DEVICE
// CONFIGURATION and VIDEO OUTPUTS on the right.
Item {
    id: root

    // The switcher shown, as the window gives it; null while none is selected.
    property PeltraxDevice device: null

    function orFallback(text: string, fallback: string): string {
        return text ? text : fallback;
    }

    // The text of a setting's value among its choices. A value never read, or not readable (-1, or
    // out of range), is unknown and reads "Undefined", as the device's own setting texts do.
    function choiceText(value: int, texts: var): string {
        return value >= 0 && value < texts.length ? texts[value] : qsTr("Undefined");
    }

    // A reported value: "Undefined" while no reading brought it or it could not be read, as the
    // settings beside it; else its text, or the fall-back where the device reported none.
    function readText(known: bool, text: string, fallback: string): string {
        return known ? orFallback(text, fallback) : qsTr("Undefined");
    }

    // Input i's resolution and HDCP state as read, with the device's words for a port without a
    // signal.
    function inputResolution(i: int): string {
        const port = input(i);
        return port ? readText(port.videoInfoKnown, port.videoInfo, qsTr("No Video")) : qsTr("No Video");
    }

    function inputHdcp(i: int): string {
        const port = input(i);
        return port ? readText(port.ioVideoHDCPModeKnown, port.ioVideoHDCPMode, qsTr("OFF")) : qsTr("OFF");
    }

    // Whether a value that two columns side by side would cut shows whole with one column under
    // the other (values too long for either are cut in both and do not count).
    function stackedColumns(twoColumns: real, oneColumn: real): bool {
        for (const grid of valueGrids) {
            for (let i = 0; i < grid.children.length; ++i) {
                const need = grid.children[i].valueNeed ?? 0;
                if (need > twoColumns && need <= oneColumn)
                    return true;
            }
        }
        return false;
    }

    readonly property var valueGrids: [generalItemLayout, videoInputsFirstItemLayout, videoInputsSecondItemLayout, videoInputsThirdItemLayout, deviceConfigurationItemsLayout, videoOutputsFirstItemLayout, videoOutputsSecondItemLayout]

    // Entry i of the device's video inputs, or null while there is none to show.
    function input(i: int): IOVideo {
        const inputs = root.device ? root.device.details.IOVideoDetailsInputs.inputs : null;
        return inputs && i < inputs.length ? inputs[i] : null;
    }

    component HeaderBar: Rectangle {
        property alias title: headerTitle.text
        property alias titleColor: headerTitle.color

        Layout.fillWidth: true
        Layout.preferredHeight: 30
        color: Style.section.headerColor

        Text {
            id: headerTitle
            anchors.left: parent.left
            anchors.leftMargin: 65
            anchors.verticalCenter: parent.verticalCenter
            color: Style.fontColor
            font.pointSize: Style.section.headerTextFontPointSize
        }
    }

    component PortTitle: Rectangle {
        property alias title: portTitle.text
        // The first input's title keeps the default colour and size.
        property bool plainTitle: false

        Layout.fillWidth: true
        Layout.preferredHeight: 30
        color: Style.section.backgroundColor

        Text {
            id: portTitle
            anchors.left: parent.left
            anchors.leftMargin: 65
            anchors.verticalCenter: parent.verticalCenter
            font.bold: true
            color: parent.plainTitle ? "black" : Style.fontColor
            font.pointSize: parent.plainTitle ? Application.font.pointSize : Style.section.textFontPointSize
        }
    }

    // Label and value columns are equally wide; a text longer than its column is cut short with an
    // ellipsis, so that it never runs into the next column. A value ends where the rows' separators
    // end. A label keeps a gap before its value, also where it just fits its column.
    component RowLabel: Text {
        Layout.leftMargin: 65
        rightPadding: 10
        Layout.fillWidth: true
        Layout.preferredWidth: parent.width / 2 - Layout.leftMargin
        Layout.maximumWidth: Layout.preferredWidth
        elide: Text.ElideRight
        lineHeight: Style.section.textLineHeight
        color: Style.fontColor
        font.pointSize: Style.section.textFontPointSize
    }

    component RowValue: Text {
        readonly property real valueNeed: implicitWidth

        Layout.rightMargin: 65
        Layout.fillWidth: true
        Layout.preferredWidth: parent.width / 2 - Layout.rightMargin
        Layout.maximumWidth: Layout.preferredWidth
        elide: Text.ElideRight
        lineHeight: Style.section.textLineHeight
        color: Style.fontColor
        font.pointSize: Style.section.textFontPointSize
        textFormat: Text.PlainText
    }

    component RowSeparator: Rectangle {
        Layout.columnSpan: 2
        Layout.fillWidth: true
        Layout.preferredHeight: 2
        Layout.leftMargin: 65
        Layout.rightMargin: 65
        Layout.bottomMargin: 5
        color: Style.separator.color
    }

    Rectangle {
        id: baseRectangle
        anchors.fill: parent
        color: Style.section.backgroundColor

        PageScrollView {
            id: scrollView
            anchors.fill: parent
            clip: true
            contentWidth: rowLayout.width
            contentHeight: rowLayout.height
            // Each bar shows, also at rest, while the page is wider (or taller) than its view.
            ScrollBar.horizontal.policy: flickable.contentWidth > flickable.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            ScrollBar.vertical.policy: flickable.contentHeight > flickable.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

            PageFlickable {
                id: flickable
                anchors.fill: parent
                contentWidth: rowLayout.width
                contentHeight: Math.max(rowLayout.height, height)

                GridLayout {
                    id: rowLayout
                    objectName: "rowLayout"

                    // Each column takes half the page, or all of it where they stand one under the
                    // other; a value has half of its column less the margin.
                    readonly property real columnWidth: stacked ? width : (width - columnSpacing) / 2
                    readonly property bool stacked: root.stackedColumns((width - columnSpacing) / 4 - 65, width / 2 - 65)

                    width: flickable.width
                    columns: stacked ? 1 : 2
                    columnSpacing: 5
                    rowSpacing: 5

                    ColumnLayout {
                        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                        Layout.fillWidth: true
                        Layout.preferredWidth: rowLayout.columnWidth
                        spacing: 2

                        HeaderBar {
                            id: generalHeader
                            title: qsTr("GENERAL")
                        }
                        Rectangle {
                            id: generalInfos
                            Layout.fillWidth: true
                            Layout.minimumHeight: 295
                            color: Style.section.backgroundColor

                            GridLayout {
                                id: generalItemLayout
                                anchors.fill: parent
                                anchors.topMargin: 10
                                anchors.bottomMargin: 50
                                columns: 2
                                rowSpacing: 0

                                RowLabel {
                                    text: qsTr("Firmware Version")
                                }
                                RowValue {
                                    objectName: "firmwareVersion"
                                    text: root.device ? root.readText(root.device.details.firmware.versionKnown, root.device.details.firmware.version, "") : ""
                                }
                                RowSeparator {}

                                RowLabel {
                                    text: qsTr("Hardware Revision")
                                }
                                RowValue {
                                    objectName: "hardwareRevision"
                                    text: root.device ? root.device.details.firmware.boardRevision : ""
                                }
                                RowSeparator {}

                                RowLabel {
                                    text: qsTr("MAC Address")
                                }
                                RowValue {
                                    objectName: "macAddress"
                                    text: root.device ? root.readText(root.device.details.product.MACAddressKnown, root.device.details.product.MACAddress, qsTr("Not Detected")) : qsTr("Not Detected")
                                }
                                RowSeparator {}

                                RowLabel {
                                    text: qsTr("IP Mode")
                                }
                                RowValue {
                                    objectName: "ipMode"
                                    text: !root.device ? qsTr("Not Detected") : root.choiceText(root.device.details.product.IPMode, ["STATIC", "DHCP"])
                                }
                                RowSeparator {}

                                RowLabel {
                                    text: qsTr("IP Address")
                                }
                                RowValue {
                                    objectName: "ipAddress"
                                    text: root.device ? root.readText(root.device.details.product.IPAddressKnown, root.device.details.product.IPAddress, qsTr("Not Detected")) : qsTr("Not Detected")
                                }
                                RowSeparator {}

                                RowLabel {
                                    text: qsTr("Subnet mask")
                                }
                                RowValue {
                                    objectName: "subnetMask"
                                    text: root.device ? root.readText(root.device.details.product.IPSubnetMaskKnown, root.device.details.product.IPSubnetMask, qsTr("Not Detected")) : qsTr("Not Detected")
                                }
                                RowSeparator {}

                                RowLabel {
                                    text: qsTr("Gateway")
                                }
                                RowValue {
                                    objectName: "gateway"
                                    text: root.device ? root.readText(root.device.details.product.IPGatewayKnown, root.device.details.product.IPGateway, qsTr("Not Detected")) : qsTr("Not Detected")
                                }
                            }
                        }
                        HeaderBar {
                            id: videoInputsHeader
                            title: qsTr("VIDEO INPUTS")
                        }
                        PortTitle {
                            id: videoInputsfirstItemHeader
                            title: qsTr("Laptop USB-C")
                            plainTitle: true
                            Layout.minimumHeight: 30
                            Layout.topMargin: 10
                        }
                        Rectangle {
                            id: videoInputsfirstItemInfos
                            Layout.fillWidth: true
                            Layout.preferredHeight: 100
                            Layout.minimumHeight: 100
                            color: Style.section.backgroundColor

                            GridLayout {
                                id: videoInputsFirstItemLayout
                                anchors.fill: parent
                                columns: 2
                                rowSpacing: 0
                                columnSpacing: 0

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("Resolution")
                                }
                                RowValue {
                                    objectName: "input0Resolution"
                                    text: root.inputResolution(0)
                                }
                                RowSeparator {}

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("HDCP")
                                }
                                RowValue {
                                    objectName: "input0Hdcp"
                                    text: root.inputHdcp(0)
                                }
                                RowSeparator {}

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("EDID mode")
                                }
                                RowValue {
                                    objectName: "input0EdidMode"
                                    text: root.orFallback(root.input(0) ? root.input(0).ioVideoEDIDMode : "", qsTr("Not Detected"))
                                }
                            }
                        }
                        PortTitle {
                            id: videoInputsSecondItemHeader
                            title: qsTr("Laptop HDMI")
                            Layout.minimumHeight: 30
                            Layout.topMargin: 0
                        }
                        Rectangle {
                            id: videoInputsSecondItemInfos
                            Layout.fillWidth: true
                            Layout.preferredHeight: 100
                            Layout.minimumHeight: 100
                            color: Style.section.backgroundColor

                            GridLayout {
                                id: videoInputsSecondItemLayout
                                anchors.fill: parent
                                anchors.topMargin: 0
                                columns: 2
                                rowSpacing: 0
                                columnSpacing: 0

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("Resolution")
                                }
                                RowValue {
                                    objectName: "input1Resolution"
                                    text: root.inputResolution(1)
                                }
                                RowSeparator {}

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("HDCP")
                                }
                                RowValue {
                                    objectName: "input1Hdcp"
                                    text: root.inputHdcp(1)
                                }
                                RowSeparator {}

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("EDID mode")
                                }
                                RowValue {
                                    objectName: "input1EdidMode"
                                    text: root.orFallback(root.input(1) ? root.input(1).ioVideoEDIDMode : "", qsTr("Not Detected"))
                                }
                            }
                        }
                        PortTitle {
                            id: videoInputsThirdItemHeader
                            title: qsTr("Room PC")
                            Layout.minimumHeight: 30
                            Layout.topMargin: 0
                        }
                        Rectangle {
                            id: videoInputsThirdItemInfos
                            Layout.fillWidth: true
                            Layout.preferredHeight: 100
                            Layout.minimumHeight: 100
                            color: Style.section.backgroundColor

                            GridLayout {
                                id: videoInputsThirdItemLayout
                                anchors.fill: parent
                                anchors.topMargin: 0
                                anchors.bottomMargin: 20
                                columns: 2
                                rowSpacing: 0
                                columnSpacing: 0

                                RowLabel {
                                    Layout.leftMargin: 100
                                    color: "black"
                                    text: qsTr("Resolution")
                                }
                                RowValue {
                                    objectName: "input2Resolution"
                                    color: "black"
                                    text: root.inputResolution(2)
                                }
                                RowSeparator {}

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("HDCP")
                                }
                                RowValue {
                                    objectName: "input2Hdcp"
                                    text: root.inputHdcp(2)
                                }
                                RowSeparator {}

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("EDID mode")
                                }
                                RowValue {
                                    objectName: "input2EdidMode"
                                    text: root.orFallback(root.input(2) ? root.input(2).ioVideoEDIDMode : "", qsTr("Not Detected"))
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.alignment: Qt.AlignRight | Qt.AlignTop
                        Layout.fillWidth: true
                        Layout.preferredWidth: rowLayout.columnWidth
                        spacing: 2

                        HeaderBar {
                            id: deviceConfigurationHeader
                            title: qsTr("DEVICE CONFIGURATION")
                        }
                        Rectangle {
                            id: deviceConfigurationInfos
                            Layout.fillWidth: true
                            Layout.minimumHeight: 295
                            color: Style.section.backgroundColor

                            GridLayout {
                                id: deviceConfigurationItemsLayout
                                anchors.fill: parent
                                anchors.topMargin: 10
                                anchors.bottomMargin: 20
                                columns: 2
                                rowSpacing: 0
                                columnSpacing: 0

                                RowLabel {
                                    text: qsTr("Operation Mode")
                                }
                                RowValue {
                                    objectName: "operationMode"
                                    text: root.device ? root.device.details.product.operationMode : ""
                                }
                                RowSeparator {}

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("DISPLAY switching mode")
                                }
                                RowValue {
                                    objectName: "displaySwitchingMode"
                                    text: root.device ? root.device.details.product.displaySwitchingMode : ""
                                }
                                RowSeparator {}

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("SHARE switching mode")
                                }
                                RowValue {
                                    objectName: "shareSwitchingMode"
                                    text: root.device ? root.device.details.product.shareSwitchingMode : ""
                                }
                                RowSeparator {}

                                RowLabel {
                                    Layout.leftMargin: 100
                                    text: qsTr("USB switching mode")
                                }
                                RowValue {
                                    objectName: "usbSwitchingMode"
                                    text: root.device ? root.device.details.product.USBHostSwitchingMode : ""
                                }
                                RowSeparator {}

                                RowLabel {
                                    text: qsTr("Selected DISPLAY source")
                                }
                                RowValue {
                                    objectName: "selectedDisplaySource"
                                    text: root.device ? root.device.details.product.selectedDisplaySource : ""
                                }
                                RowSeparator {}

                                RowLabel {
                                    text: qsTr("Selected SHARE source")
                                }
                                RowValue {
                                    objectName: "selectedShareSource"
                                    text: root.device ? root.device.details.product.selectedShareSource : ""
                                }
                                RowSeparator {}

                                RowLabel {
                                    text: qsTr("Selected USB host ")
                                }
                                RowValue {
                                    objectName: "selectedUsbHost"
                                    text: root.device ? root.device.details.product.USBHost : ""
                                }
                                RowSeparator {}

                                RowLabel {
                                    text: qsTr("USB-C 4K60 support")
                                }
                                RowValue {
                                    objectName: "usbc4k60"
                                    text: !root.device ? "" : root.choiceText(root.device.details.product.USBCSpeedValue, [qsTr("OFF"), qsTr("ON")])
                                }
                            }
                        }
                        HeaderBar {
                            id: videoOutputsHeader
                            title: qsTr("VIDEO OUTPUTS")
                                titleColor: "black"
                        }
                        PortTitle {
                            id: videoOutputsFirstItemHeader
                            title: qsTr("Display")
                            Layout.topMargin: 10
                            Layout.bottomMargin: 16
                        }
                        Rectangle {
                            id: videoOutputsFirstItemInfos
                            Layout.fillWidth: true
                            Layout.preferredHeight: 60
                            color: Style.section.backgroundColor

                            GridLayout {
                                id: videoOutputsFirstItemLayout
                                anchors.fill: parent
                                anchors.topMargin: 0
                                anchors.bottomMargin: 5
                                columns: 2
                                rowSpacing: 0
                                columnSpacing: 0

                                RowLabel {
                                    Layout.leftMargin: 100
                                    Layout.alignment: Qt.AlignLeft
                                    lineHeight: 1
                                    text: qsTr("Selected source")
                                }
                                RowValue {
                                    objectName: "displaySelectedSource"
                                    Layout.alignment: Qt.AlignLeft
                                    lineHeight: 1
                                    text: root.device ? root.device.details.product.selectedDisplaySource : ""
                                }
                                RowSeparator {}
                            }
                        }
                        PortTitle {
                            id: videoOutputsSecondItemHeader
                            title: qsTr("Share")
                            Layout.topMargin: 16
                            Layout.bottomMargin: 16
                        }
                        Rectangle {
                            id: videoOutputsSecondItemInfos
                            Layout.fillWidth: true
                            Layout.preferredHeight: 60
                            Layout.topMargin: 0
                            color: Style.section.backgroundColor

                            GridLayout {
                                id: videoOutputsSecondItemLayout
                                anchors.fill: parent
                                anchors.topMargin: 0
                                columns: 2
                                rowSpacing: 0
                                columnSpacing: 0

                                RowLabel {
                                    Layout.leftMargin: 100
                                    Layout.alignment: Qt.AlignLeft
                                    lineHeight: 1
                                    text: qsTr("Selected source")
                                }
                                RowValue {
                                    objectName: "shareSelectedSource"
                                    Layout.alignment: Qt.AlignLeft
                                    lineHeight: 1
                                    text: root.device ? root.device.details.product.selectedShareSource : ""
                                }
                                RowSeparator {}
                            }
                        }
                    }
                }
            }
        }
    }
}
