import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Kelvara
import KelvaraModule

// The program's window: its own title bar, then either the idle view or the device list with the
// selected device's header, navigation bar and page. The title bar and the pages reach main,
// selectedDevice, selectedTab, tabLoader and detailsPoller through this window's scope.
ApplicationWindow {
    id: main

    property bool editingFriendlyName: false
    property var selectedDevice: ApplicationController.selectedDevice
    property int selectedTab: 1
    property bool isApplicationBusy: false

    // The room the screen leaves the window (without panels and task bars). The smallest size is
    // never larger, so that the title bar's buttons stay on the screen; the pages scroll instead.
    readonly property int roomWidth: Math.min(Screen.width, Screen.desktopAvailableWidth)
    readonly property int roomHeight: Math.min(Screen.height, Screen.desktopAvailableHeight)

    x: 0
    y: 0
    minimumWidth: Math.min(1350, roomWidth)
    minimumHeight: Math.min(800, roomHeight)
    // The size to come back to from maximized, and the size where no window manager maximizes.
    width: roomWidth
    height: roomHeight
    // Both stated, so they agree: visibility alone leaves visible false at completion.
    visible: true
    visibility: Window.Maximized
    title: "Kelvara"
    // No native caption (the window draws its own), but the native frame stays for resizing.
    flags: Qt.Window | Qt.CustomizeWindowHint | Qt.WindowSystemMenuHint | Qt.WindowMinimizeButtonHint

    // The "Reboot" choice: the device restarts into its normal firmware while the window waits.
    function rebootIntoFirmware() {
        // Announced, so the device stays listed and selected while it restarts, and its return ends
        // the wait in whatever mode it comes back.
        ApplicationController.rebootIntoFirmwareRequested();
        ApplicationController.markApplicationAsBusy(true);
        detailsPoller.stop();
        bootloaderDeviceFoundDialog.open();
        deviceController.reboot();
    }

    // The device did not come back in its normal mode: the wait ends and the user is told.
    function rebootGaveUp() {
        bootloaderDeviceFoundDialog.close();
        ApplicationController.cancelReboot();
        ApplicationController.markApplicationAsBusy(false);
        rebootFailedMessage.setMessage(qsTr("Reboot"), qsTr("The device did not come back after the reboot. <br/>Unplug it and plug it in again. "));
        // The reboot kept its device selected until now.
        rebootFailedDialog.device = main.selectedDevice;
        rebootFailedDialog.open();
        // A device that stays away leaves the list as an unplugged one does. Later, as this may
        // run inside the device's own signal and the device is deleted there.
        Qt.callLater(() => ApplicationController.checkApplicationState()); // qmllint disable type
    }

    // The first row of a list that was empty, unless something is selected by now.
    function selectFirstArrival() {
        if (!ApplicationController.selectedDevice && connectedDevices.rowCount() > 0)
            ApplicationController.select(0);
    }

    // A navigation tab's page. The page shown stays, however it was loaded: "Update" leaves the
    // loader with the page's resolved address, the tabs name the file.
    function showTab(tab, page) {
        selectedTab = tab;
        if (String(Qt.resolvedUrl(tabLoader.source)) !== String(Qt.resolvedUrl(page)))
            tabLoader.source = page;
    }

    Component.onCompleted: {
        // Covers a device selected while the window was still being built.
        if (ApplicationController.isDeviceOnPeltraxBootloaderMode)
            deviceNextActionChoiceDialog.openFor(ApplicationController.selectedDevice);
        else
            detailsPoller.start();
    }

    FontLoader {
        source: "assets/fonts/Lato-Semibold.ttf"
    }

    DetailsPoller {
        id: detailsPoller
        device: ApplicationController.selectedDevice
    }

    JuniperController {
        id: deviceController
        device: ApplicationController.selectedDevice
    }

    ConnectedDevicesModel {
        id: connectedDevices
        source: ApplicationController.connectedDevices
    }

    // Rows that appear in an empty list select the first one. The list makes its first row current
    // itself, but only when it next lays out: a departure and an arrival before that (a busy
    // window, or one that draws no frame) leave its current row at 0 all along, and nothing
    // selects. Later, so that the selection's details read is not made inside the warehouse's
    // handling of the arrival.
    Connections {
        target: connectedDevices

        function onRowsInserted(parent, first, last) {
            if (connectedDevices.rowCount() === last - first + 1)
                Qt.callLater(main.selectFirstArrival); // qmllint disable type
        }
    }

    Connections {
        target: ApplicationController

        function onApplicationBusyStateChanged(isBusy) {
            isApplicationBusy = isBusy;
            if (isBusy)
                detailsPoller.stop();
            else
                detailsPoller.start();
        }

        function onCurrentDeviceModeChanged(inBootloaderMode) {
            if (inBootloaderMode) {
                // The mode is signalled before the new selection, so the binding has not followed yet.
                deviceController.setDevice(ApplicationController.selectedDevice);
                // Back from the "Reboot" choice, but in its bootloader again: the wait is over.
                const restarted = bootloaderDeviceFoundDialog.visible;
                if (restarted) {
                    bootloaderDeviceFoundDialog.close();
                    ApplicationController.markApplicationAsBusy(false);
                }
                deviceNextActionChoiceDialog.restartedInBootloader = restarted;
                deviceNextActionChoiceDialog.openFor(ApplicationController.selectedDevice);
            } else {
                ApplicationController.markApplicationAsBusy(false);
                isApplicationBusy = false;
                bootloaderDeviceFoundDialog.close();
                // The choice is about a device in its bootloader, which this one no longer is.
                deviceNextActionChoiceDialog.close();
                detailsPoller.start();
            }
        }

        // The choice is about the switcher it was opened for, and goes with that switcher's
        // selection.
        function onSelectedDeviceChanged() {
            if (deviceNextActionChoiceDialog.visible && deviceNextActionChoiceDialog.device !== ApplicationController.selectedDevice)
                deviceNextActionChoiceDialog.close();
        }
    }

    TitleBar {
        id: titleBar
        objectName: "titleBar"

        property int previousX: 0
        property int previousY: 0
        // The window manager moves the window for this press; the position changes are not needed.
        property bool movedBySystem: false

        width: main.width
        height: 42

        Component.onCompleted: console.debug("title bar x y ", x, y)

        onPressed: mouse => {
            previousX = mouse.x;
            previousY = mouse.y;
            movedBySystem = false;
        }
        // Where the window system can move the window itself it follows the pointer there;
        // otherwise the position changes below move it.
        onMoveStarted: movedBySystem = main.startSystemMove()
        onDoubleClicked: {
            if (main.visibility === Window.Maximized)
                main.showNormal();
            else
                main.showMaximized();
        }
        onPositionChanged: mouse => {
            if (movedBySystem)
                return;
            main.x = main.x + mouse.x - previousX;
            main.y = main.y + mouse.y - previousY;
        }
    }

    component RowText: Text {
        font.pointSize: Style.main.detectedDevicesInfosFontPointSize
        color: Style.fontColor
        textFormat: Text.PlainText
    }

    // The left column of a device row gives way to the right one.
    component RowLabel: RowText {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        elide: Text.ElideRight
    }

    // A value of a device row: always whole, aligned right.
    component RowValue: RowText {
        Layout.fillWidth: true
        Layout.minimumWidth: implicitWidth
        horizontalAlignment: Text.AlignRight
    }

    component NavigationButton: Rectangle {
        id: navigationButton

        required property int tab
        required property string label
        signal clicked

        Layout.fillWidth: true
        Layout.fillHeight: true
        // Equal preferred widths, so the four buttons share the bar equally.
        Layout.preferredWidth: 1
        color: selectedTab === tab ? Style.buttonSelectedColor : hover.hovered ? Style.buttonNotSelectedHightlightColor : Style.buttonNotSelectedColor

        Text {
            anchors.fill: parent
            leftPadding: 10
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            text: navigationButton.label
            font.pointSize: Style.main.menuTabEntryFontPointSize
            color: selectedTab === navigationButton.tab ? Style.selectedElementFontColor : Style.fontColor
        }

        HoverHandler {
            id: hover
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            visible: !isApplicationBusy
            onClicked: navigationButton.clicked()
        }
    }

    Item {
        id: content
        y: titleBar.height
        width: main.width
        height: main.height - titleBar.height

        RowLayout {
            anchors.fill: parent
            spacing: 0

            ColumnLayout {
                id: sidePanelContainer
                objectName: "sidePanelContainer"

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
                readonly property bool notesShown: content.height >= listNeed + 60 + notesNeed
                readonly property real headingGap: Math.max(0, Math.min(30, (content.height - listNeed - (notesShown ? notesNeed : 0)) / 2))

                visible: !ApplicationController.isInIdleState
                spacing: 0
                Layout.preferredWidth: panelWidth
                Layout.maximumWidth: panelWidth
                Layout.preferredHeight: content.height
                Layout.fillWidth: true
                Layout.fillHeight: true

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
                    Layout.topMargin: sidePanelContainer.headingGap
                    Layout.bottomMargin: sidePanelContainer.headingGap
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
                ScrollView {
                    Layout.leftMargin: 10
                    Layout.rightMargin: 10 - rightPadding
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: deviceList.rowHeight
                    rightPadding: ScrollBar.vertical.visible ? Math.min(10, ScrollBar.vertical.width) : 0
                    ScrollBar.vertical.policy: deviceList.contentHeight > deviceList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                    ListView {
                        id: deviceList
                        objectName: "deviceList"

                        // The rows are all of one height.
                        readonly property real rowHeight: count > 0 ? contentHeight / count : 0

                        clip: true
                        model: connectedDevices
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
                            // Every value of a row is its own device's, whichever device is selected.
                            readonly property var device: connectedDevices.source[deviceRow.index] ?? null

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
                                RowLabel {
                                    objectName: "nameText"
                                    // The name the header shows for this row's device, typed or read.
                                    text: deviceRow.device ? deviceHeader.nameOf(deviceRow.device) || deviceRow.device.serialNumber : ""
                                }
                                RowValue {
                                    objectName: "typeText"
                                    text: deviceRow.friendlyName ? deviceRow.friendlyName : qsTr("Unkown")
                                }

                                RowLabel {
                                    objectName: "connectionLabel"
                                    text: qsTr("Connection")
                                }
                                RowValue {
                                    objectName: "connectionText"
                                    Layout.leftMargin: 30 * sidePanelContainer.gapScale
                                    text: qsTr("USB")
                                }

                                RowLabel {
                                    objectName: "firmwareLabel"
                                    text: qsTr("Firmware Version")
                                }
                                RowValue {
                                    objectName: "firmwareText"
                                    Layout.leftMargin: 50 * sidePanelContainer.gapScale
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

                            MouseArea {
                                anchors.fill: rowGrid
                                cursorShape: Qt.PointingHandCursor
                                visible: !isApplicationBusy
                                onClicked: {
                                    // A row that is already current is selected again: after the
                                    // selected device left, the row that moved into its place
                                    // keeps the current index without being selected.
                                    if (deviceList.currentIndex === deviceRow.index)
                                        ApplicationController.select(deviceRow.index);
                                    else
                                        deviceList.currentIndex = deviceRow.index;
                                }
                            }
                        }
                    }
                }

                // The notes wrap inside the panel, which grows for them.
                Item {
                    id: betaVersionNotifier
                    objectName: "betaVersionNotifier"
                    visible: sidePanelContainer.notesShown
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
                                text: qsTr("Beta version - v%1").arg(version)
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

            ColumnLayout {
                id: mainPanelContainer

                visible: !ApplicationController.isInIdleState
                spacing: 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: main.width - sidePanelContainer.panelWidth
                Layout.maximumWidth: main.width - sidePanelContainer.panelWidth

                DeviceHeader {
                    id: deviceHeader
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    Layout.rightMargin: 10
                }

                RowLayout {
                    id: navigationBar
                    Layout.fillWidth: true
                    Layout.preferredHeight: 50
                    Layout.maximumHeight: 50
                    Layout.fillHeight: false
                    Layout.rightMargin: 10
                    spacing: 0

                    NavigationButton {
                        objectName: "statusTab"
                        tab: 1
                        label: qsTr("STATUS")
                        onClicked: {
                            detailsPoller.start();
                            main.showTab(1, "StatusSection.qml");
                        }
                    }
                    NavigationButton {
                        objectName: "settingsTab"
                        tab: 2
                        label: qsTr("SETTINGS")
                        onClicked: {
                            detailsPoller.stop();
                            detailsPoller.runOnceInBackground();
                            main.showTab(2, "SettingsSection.qml");
                        }
                    }
                    NavigationButton {
                        objectName: "systemTab"
                        tab: 3
                        label: qsTr("SYSTEM")
                        onClicked: {
                            detailsPoller.stop();
                            detailsPoller.runOnceInBackground();
                            main.showTab(3, "SystemSection.qml");
                        }
                    }
                    NavigationButton {
                        objectName: "resourcesTab"
                        tab: 5
                        label: qsTr("RESOURCES")
                        onClicked: {
                            detailsPoller.start();
                            main.showTab(5, "ResourcesSection.qml");
                        }
                    }
                }

                Item {
                    id: pageArea
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.rightMargin: 10

                    Component.onCompleted: console.debug("item-loader", tabLoader.height, tabLoader.width)

                    Loader {
                        id: tabLoader
                        objectName: "tabLoader"
                        anchors.fill: parent
                        visible: !ApplicationController.isInIdleState
                        source: "StatusSection.qml"

                        Component.onCompleted: console.debug("loader", height, width)
                    }
                }
            }

            Item {
                id: initialApplicationStateMessage
                objectName: "initialApplicationStateMessage"
                visible: ApplicationController.isInIdleState
                Layout.fillWidth: true
                Layout.fillHeight: true

                onVisibleChanged: {
                    if (!visible)
                        return;
                    // The page goes with the last switcher: an update of it that the page tells of,
                    // or whose switcher has just left, is said by the window instead.
                    const page = tabLoader.item;
                    const lost = page && page.lostUpdate ? page.lostUpdate() : [];
                    selectedTab = 1;
                    tabLoader.source = "StatusSection.qml";
                    if (deviceNextActionChoiceDialog.visible)
                        deviceNextActionChoiceDialog.close();
                    if (lost.length === 2) {
                        updateLostMessage.setMessage(lost[0], lost[1]);
                        updateLostDialog.open();
                    }
                }

                ColumnLayout {
                    anchors.centerIn: parent
                    width: 700
                    height: 500
                    spacing: 0

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        color: "white"

                        Image {
                            anchors.top: parent.top
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 480
                            height: 480 * 1080 / 1920
                            source: "assets/icons/kelvara-startup-logo.svg"
                            sourceSize { width: 1920; height: 1080 }
                            fillMode: Image.PreserveAspectFit
                            mipmap: true
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: idleText.implicitHeight + 20
                        color: "#C6CCD3"

                        Text {
                            id: idleText
                            anchors.centerIn: parent
                            text: qsTr("Connect a JUNIPER device to start")
                            font.pointSize: 14
                            color: Style.fontColor
                        }
                    }
                }
            }
        }
    }

    SimpleUserChoiceDialog {
        id: deviceNextActionChoiceDialog
        objectName: "deviceNextActionChoiceDialog"

        // The device was rebooted into its firmware and came back in its bootloader all the same.
        property bool restartedInBootloader: false
        // The switcher in its bootloader that the choice is about.
        property QtObject device: null

        function openFor(switcher) {
            deviceNextActionChoiceDialog.device = switcher;
            open();
        }

        x: (main.width - width) / 2
        y: (main.height - height) / 2
        headerText: qsTr("Device in invalid mode")
        choice: restartedInBootloader ? qsTr("The device restarted in its bootloader, not in its firmware. <br/>What would you do?:<br/> Reboot to current firmware or perform a firmware update. ") : qsTr("The connected device is not in proper mode. <br/>What would you do?:<br/> Reboot to current firmware or perform a firmware update. ")
        firstChoiceBtnText: qsTr("Reboot")
        secondChoiceBtnText: qsTr("Update")

        onOpened: console.debug(x, y, width, height, contentHeight, contentWidth, parent.width, parent.height, parent.x, parent.y)

        onFirstChoiceBtnClicked: {
            close();
            const device = deviceNextActionChoiceDialog.device;
            if (device && device === ApplicationController.selectedDevice)
                main.rebootIntoFirmware();
        }

        onSecondChoiceBtnClicked: {
            close();
            const device = deviceNextActionChoiceDialog.device;
            if (!device || device !== ApplicationController.selectedDevice)
                return;
            detailsPoller.stop();
            selectedTab = 3;
            // A system page already shown is made anew, so that it opens on the update.
            tabLoader.source = "";
            tabLoader.setSource("SystemSection.qml", {
                "defaultSectionExpanded": 5,
                "runManualUpdate": true
            });
        }
    }

    Dialog {
        id: bootloaderDeviceFoundDialog
        objectName: "bootloaderDeviceFoundDialog"
        x: (main.width - width) / 2
        y: (main.height - height) / 2
        width: 900
        height: 130
        padding: 0
        modal: true
        closePolicy: Popup.NoAutoClose

        contentItem: ApplicationDialog {
            icon: "assets/icons/warning.svg"
            iconContainerColor: "yellow"
            header: qsTr("Device in invalid mode")
            contentText: qsTr("The connected device is not in proper mode. <br/>Please wait while the system tries to reboot it. ")

            interaction: BusyIndicator {
                anchors.centerIn: parent
                running: true
            }
        }
    }

    // The wait for the device is bounded: by the device's own reboot wait once it has left, and by
    // its boot delay and a margin whatever it does.
    Timer {
        id: rebootWait
        objectName: "rebootWait"
        interval: (main.selectedDevice ? main.selectedDevice.expectedBootDelay() : 0) + 30000
        running: bootloaderDeviceFoundDialog.visible
        onTriggered: main.rebootGaveUp()
    }

    Connections {
        target: bootloaderDeviceFoundDialog.visible ? main.selectedDevice : null
        ignoreUnknownSignals: true

        function onDeviceReconnectionFailed() {
            main.rebootGaveUp();
        }
    }

    // A modal message in the middle of the window that only its own buttons close.
    component WindowMessage: Dialog {
        x: (main.width - width) / 2
        y: (main.height - height) / 2
        width: 900
        height: 130
        padding: 0
        modal: true
        closePolicy: Popup.NoAutoClose
    }

    // An update whose switcher left, told once the page that ran it has gone: the switcher is
    // gone too, so both buttons only close it.
    WindowMessage {
        id: updateLostDialog
        objectName: "updateLostDialog"

        contentItem: ErrorMessageDialog {
            id: updateLostMessage
            objectName: "updateLostMessage"

            onRetryBtnClicked: updateLostDialog.close()
            onCancelBtnClicked: updateLostDialog.close()
        }
    }

    WindowMessage {
        id: rebootFailedDialog
        objectName: "rebootFailedDialog"

        // The switcher that did not come back. Retry reboots it while it is selected and in its
        // bootloader; otherwise the message only closes.
        property QtObject device: null

        contentItem: ErrorMessageDialog {
            id: rebootFailedMessage

            onRetryBtnClicked: {
                rebootFailedDialog.close();
                const device = rebootFailedDialog.device;
                if (device && device === main.selectedDevice && ApplicationController.isDeviceOnPeltraxBootloaderMode)
                    main.rebootIntoFirmware();
            }
            onCancelBtnClicked: rebootFailedDialog.close()
        }
    }
}
