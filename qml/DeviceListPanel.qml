import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Kelvara.ApplicationController
import Kelvara.ConnectedDevicesModel
import Kelvara.Devices
import KelvaraModule

// The window's side panel: the program's logo, the list of the detected room switchers, where a
// click selects one, and the notes on the program's version.
ColumnLayout {
    id: panel

    // The listed switchers, and the header whose names the rows show.
    required property ConnectedDevicesModel devices
    required property DeviceHeader header
    // The height the window gives the panel.
    property real availableHeight: 0
    // While the program is busy, a click selects nothing.
    property bool busy: false

    readonly property real panelWidth: Screen.devicePixelRatio > 1.25 ? 200 : 250
    // The gaps inside the rows are drawn for the 250 pixel panel; a narrower one has
    // narrower gaps.
    readonly property real gapScale: panelWidth / 250
    // Where the panel is too low for its logo, its heading, one whole row of the list
    // and its notes, the notes give way first, then the gaps around the heading, then
    // the logo. Worked out from the room the window gives the panel, not from the
    // panel's own height, which its layout makes from these.
    readonly property real listNeed: kelvaraLogo.implicitHeight + detectedDevicesHeading.implicitHeight + deviceList.rowHeight
    readonly property real notesNeed: betaVersionNotifier.Layout.preferredHeight + betaVersionNotifier.Layout.bottomMargin
    readonly property bool notesShown: panel.availableHeight >= listNeed + 60 + notesNeed
    readonly property real headingGap: Math.max(0, Math.min(30, (panel.availableHeight - listNeed - (notesShown ? notesNeed : 0)) / 2))

    spacing: 0
    Layout.preferredWidth: panelWidth
    Layout.maximumWidth: panelWidth
    Layout.preferredHeight: panel.availableHeight
    Layout.fillWidth: true
    Layout.fillHeight: true

    // While switchers are listed, one is selected: once the selected one has left, the switcher
    // now in the current row is, and is read as a click would read it.
    function selectCurrentRow(): void {
        const count = deviceList.count;
        if (ApplicationController.selectedDevice || count === 0)
            return;
        const row = Math.min(Math.max(deviceList.currentIndex, 0), count - 1);
        if (deviceList.currentIndex === row)
            ApplicationController.select(row);
        else
            deviceList.currentIndex = row;
    }

    // Later, so that the selection's read is not made inside the handling of the departure.
    Timer {
        id: reselection
        interval: 0
        onTriggered: panel.selectCurrentRow()
    }

    Connections {
        target: ApplicationController

        function onSelectedDeviceChanged(): void {
            if (!ApplicationController.selectedDevice)
                reselection.restart();
        }
    }

    component DeviceRowText: Text {
        font.pointSize: Style.main.detectedDevicesInfosFontPointSize
        color: Style.fontColor
        textFormat: Text.PlainText
    }

    // The left column of a device row gives way to the right one.
    component DeviceRowLabel: DeviceRowText {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        elide: Text.ElideRight
    }

    // A value of a device row: always whole, aligned right.
    component DeviceRowValue: DeviceRowText {
        Layout.fillWidth: true
        Layout.minimumWidth: implicitWidth
        horizontalAlignment: Text.AlignRight
    }

    Image {
        id: kelvaraLogo
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        source: "assets/images/kelvaraLogo.png"
        // Lower than its picture only where the panel has no other room to give.
        fillMode: height < implicitHeight ? Image.PreserveAspectFit : Image.Stretch
        mipmap: true
    }

    // Smaller where the panel is too narrow for it.
    Text {
        id: detectedDevicesHeading
        objectName: "detectedDevicesHeading"
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        Layout.topMargin: panel.headingGap
        Layout.bottomMargin: panel.headingGap
        Layout.minimumHeight: implicitHeight
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("DETECTED DEVICES")
        font.pointSize: 18
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 8
        color: Style.fontColor
    }

    // The list holds at least one whole row. Its bar shows, also at rest, while its rows
    // do not fit, in the panel's right margin, so that the rows keep their width.
    PageScrollView {
        Layout.leftMargin: 10
        Layout.rightMargin: 10 - rightPadding
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: deviceList.rowHeight
        rightPadding: ScrollBar.vertical.visible ? Math.min(10, ScrollBar.vertical.width) : 0
        ScrollBar.vertical.policy: deviceList.contentHeight > deviceList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        DeviceListView {
            id: deviceList
            objectName: "deviceList"

            devices: panel.devices
            deviceHeader: panel.header
            gapScale: panel.gapScale
            busy: panel.busy

            // The rows are all of one height.
            readonly property real rowHeight: count > 0 ? contentHeight / count : 0

            clip: true
            model: panel.devices
            boundsBehavior: Flickable.StopAtBounds

            onCurrentIndexChanged: {
                if (currentIndex > -1)
                    ApplicationController.select(currentIndex);
            }
            onContentXChanged: {
                const limit = Math.max(0, contentWidth - width);
                if (contentX < 0)
                    contentX = 0;
                else if (contentX > limit)
                    contentX = limit;
            }
            onContentYChanged: {
                const limit = Math.max(0, contentHeight - height);
                if (contentY < 0)
                    contentY = 0;
                else if (contentY > limit)
                    contentY = limit;
            }

            delegate: Rectangle {
                id: deviceRow

                required property int index
                required property string friendlyName
                readonly property DeviceListView list: ListView.view as DeviceListView
                // Every value of a row is its own device's, whichever device is selected.
                readonly property PeltraxDevice device: deviceRow.list.devices.source[deviceRow.index] ?? null

                width: ListView.view.width
                height: rowGrid.implicitHeight + 5 + rowLine.height
                color: "white"

                GridLayout {
                    id: rowGrid
                    objectName: "rowGrid"
                    width: parent.width
                    columns: 2

                    Image {
                        Layout.columnSpan: 2
                        Layout.fillWidth: true
                        Layout.preferredHeight: 30
                        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                        sourceSize.height: 30
                        horizontalAlignment: Image.AlignLeft
                        fillMode: Image.PreserveAspectFit
                        source: "assets/images/juniperFront.png"
                    }

                    // The values keep their whole width in the right column; the
                    // name and the labels take what is left and are cut short.
                    DeviceRowLabel {
                        id: nameText
                        objectName: "nameText"
                        // The name the header shows for this row's device, typed or read.
                        text: deviceRow.device ? deviceRow.list.deviceHeader.nameOf(deviceRow.device) || deviceRow.device.serialNumber : ""

                        // Two names alike but for their ends tell apart: one cut short shows whole
                        // while the pointer is on its row.
                        ToolTip {
                            objectName: "nameToolTip"
                            visible: nameText.truncated && rowHover.hovered
                            delay: 500
                            contentItem: Text {
                                text: nameText.text
                                textFormat: Text.PlainText
                                color: Style.fontColor
                            }
                        }
                    }
                    DeviceRowValue {
                        objectName: "typeText"
                        text: deviceRow.friendlyName ? deviceRow.friendlyName : qsTr("Unkown")
                    }

                    DeviceRowLabel {
                        objectName: "connectionLabel"
                        text: qsTr("Connection")
                    }
                    DeviceRowValue {
                        objectName: "connectionText"
                        Layout.leftMargin: 30 * deviceRow.list.gapScale
                        text: qsTr("USB")
                    }

                    DeviceRowLabel {
                        objectName: "firmwareLabel"
                        text: qsTr("Firmware Version")
                    }
                    DeviceRowValue {
                        objectName: "firmwareText"
                        Layout.leftMargin: 50 * deviceRow.list.gapScale
                        text: !deviceRow.device ? "" : deviceRow.device.details.firmware.versionKnown ? deviceRow.device.details.firmware.version : qsTr("Undefined")
                    }
                }

                Rectangle {
                    id: rowLine
                    anchors.top: rowGrid.bottom
                    anchors.topMargin: 5
                    width: parent.width
                    height: 2
                    color: "#262626"
                }

                HoverHandler {
                    id: rowHover
                }

                MouseArea {
                    anchors.fill: rowGrid
                    cursorShape: Qt.PointingHandCursor
                    visible: !deviceRow.list.busy
                    onClicked: {
                        // A row that is already current is selected again: after the
                        // selected device left, the row that moved into its place
                        // keeps the current index without being selected.
                        if (deviceRow.list.currentIndex === deviceRow.index)
                            ApplicationController.select(deviceRow.index);
                        else
                            deviceRow.list.currentIndex = deviceRow.index;
                    }
                }
            }
        }
    }

    // The notes wrap inside the panel, which grows for them.
    Item {
        id: betaVersionNotifier
        objectName: "betaVersionNotifier"
        visible: panel.notesShown
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(70, notes.implicitHeight)
        Layout.bottomMargin: 20

        Column {
            id: notes
            anchors.centerIn: parent
            width: parent.width - 20
            spacing: 0

            Row {
                anchors.horizontalCenter: parent.horizontalCenter

                Image {
                    id: kelvara
                    width: 64
                    height: 34
                    source: "assets/icons/kelvara-logo.svg"
                    sourceSize { width: 128; height: 68 }
                    fillMode: Image.PreserveAspectFit
                    mipmap: true
                }

                Text {
                    objectName: "betaVersionText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, notes.width - kelvara.width)
                    wrapMode: Text.Wrap
                    text: qsTr("Beta version - v%1").arg(Qt.application.version)
                    color: Style.fontColor
                }
            }

            Row {
                width: parent.width

                Text {
                    id: supportText
                    objectName: "supportText"
                    width: parent.width - warningIcon.width
                    wrapMode: Text.Wrap
                    textFormat: Text.RichText
                    color: Style.errorColor
                    linkColor: Style.errorColor
                    font.pointSize: 10
                    text: qsTr("Please check <a href=\"%1\"><b><u>PELTRAX's website</u></b></a><br/> for latest version.").arg(Style.makerSite + "/support/software-tools/")
                    onLinkActivated: link => Qt.openUrlExternally(link)

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.NoButton
                        cursorShape: Qt.PointingHandCursor
                    }
                }

                Image {
                    id: warningIcon
                    width: 24
                    height: 24
                    source: "assets/icons/warning-noback.svg"
                    sourceSize { width: 48; height: 48 }
                    fillMode: Image.PreserveAspectFit
                    mipmap: true
                }
            }
        }
    }
}
