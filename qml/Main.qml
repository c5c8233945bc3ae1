import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Kelvara
import KelvaraModule

// The program's window: its own title bar, then either the idle view or the device list with the
// selected device's header, navigation bar and page. The window hands the header and the page
// the selected device and the state they show, and carries out the title bar's requests.
ApplicationWindow {
    id: main

    property PeltraxDevice selectedDevice: ApplicationController.selectedDevice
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
    function rebootIntoFirmware(): void {
        // Announced, so the device stays listed and selected while it restarts, and its return ends
        // the wait in whatever mode it comes back.
        ApplicationController.rebootIntoFirmwareRequested();
        ApplicationController.markApplicationAsBusy(true);
        detailsPoller.stop();
        bootloaderDeviceFoundDialog.open();
        deviceController.reboot();
    }

    // The device did not come back in its normal mode: the wait ends and the user is told.
    function rebootGaveUp(): void {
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
    function selectFirstArrival(): void {
        if (!ApplicationController.selectedDevice && connectedDevices.rowCount() > 0)
            ApplicationController.select(0);
    }

    // A navigation tab's page. The page shown stays, however it was loaded: "Update" leaves the
    // loader with the page's resolved address, the tabs name the file.
    function showTab(tab: int, page: string): void {
        main.selectedTab = tab;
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

        function onRowsInserted(parent: var, first: int, last: int): void {
            if (connectedDevices.rowCount() === last - first + 1)
                Qt.callLater(main.selectFirstArrival); // qmllint disable type
        }
    }

    Connections {
        target: ApplicationController

        function onApplicationBusyStateChanged(isBusy: bool): void {
            main.isApplicationBusy = isBusy;
            if (isBusy)
                detailsPoller.stop();
            else
                detailsPoller.start();
        }

        function onCurrentDeviceModeChanged(inBootloaderMode: bool): void {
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
                main.isApplicationBusy = false;
                bootloaderDeviceFoundDialog.close();
                // The choice is about a device in its bootloader, which this one no longer is.
                deviceNextActionChoiceDialog.close();
                detailsPoller.start();
            }
        }

        // The choice is about the switcher it was opened for, and goes with that switcher's
        // selection.
        function onSelectedDeviceChanged(): void {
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
        // The shortcuts switch the tab without touching the poller.
        onResourcesRequested: main.showTab(5, "ResourcesSection.qml")
        onSettingsRequested: main.showTab(2, "SettingsSection.qml")
        // The poller's thread stops before the device objects go away with the application.
        onQuitRequested: {
            detailsPoller.stop();
            main.selectedDevice = null;
        }
    }

    component NavigationButton: Rectangle {
        id: navigationButton

        required property int tab
        required property string label
        // The window's tab, and whether the window is busy, when a click does nothing.
        property int selectedTab: 1
        property bool busy: false
        signal clicked

        Layout.fillWidth: true
        Layout.fillHeight: true
        // Equal preferred widths, so the four buttons share the bar equally.
        Layout.preferredWidth: 1
        color: navigationButton.selectedTab === navigationButton.tab ? Style.buttonSelectedColor : hover.hovered ? Style.buttonNotSelectedHightlightColor : Style.buttonNotSelectedColor

        Text {
            anchors.fill: parent
            leftPadding: 10
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            text: navigationButton.label
            font.pointSize: Style.main.menuTabEntryFontPointSize
            color: navigationButton.selectedTab === navigationButton.tab ? Style.selectedElementFontColor : Style.fontColor
        }

        HoverHandler {
            id: hover
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            visible: !navigationButton.busy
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

            DeviceListPanel {
                id: sidePanelContainer
                objectName: "sidePanelContainer"
                visible: !ApplicationController.isInIdleState
                devices: connectedDevices
                header: deviceHeader
                availableHeight: content.height
                busy: main.isApplicationBusy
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
                    device: main.selectedDevice
                    selectedTab: main.selectedTab
                    busy: main.isApplicationBusy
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
                        selectedTab: main.selectedTab
                        busy: main.isApplicationBusy
                        tab: 1
                        label: qsTr("STATUS")
                        onClicked: {
                            detailsPoller.start();
                            main.showTab(1, "StatusSection.qml");
                        }
                    }
                    NavigationButton {
                        objectName: "settingsTab"
                        selectedTab: main.selectedTab
                        busy: main.isApplicationBusy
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
                        selectedTab: main.selectedTab
                        busy: main.isApplicationBusy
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
                        selectedTab: main.selectedTab
                        busy: main.isApplicationBusy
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

                    // Every page that shows a device shows the selected one. Nothing is written
                    // back to the page left behind, which the loader is destroying.
                    Binding {
                        target: tabLoader.item && tabLoader.item.hasOwnProperty("device") ? tabLoader.item : null
                        property: "device"
                        value: main.selectedDevice
                        when: tabLoader.status === Loader.Ready
                        restoreMode: Binding.RestoreNone
                    }
                }
            }

            IdleView {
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
                    main.selectedTab = 1;
                    tabLoader.source = "StatusSection.qml";
                    if (deviceNextActionChoiceDialog.visible)
                        deviceNextActionChoiceDialog.close();
                    if (lost.length === 2) {
                        updateLostMessage.setMessage(lost[0], lost[1]);
                        updateLostDialog.open();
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
        property PeltraxDevice device: null

        function openFor(switcher: PeltraxDevice): void {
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
            main.selectedTab = 3;
            // A system page already shown is made anew, so that it opens on the update, with its
            // device from the start.
            tabLoader.source = "";
            tabLoader.setSource("SystemSection.qml", {
                "device": main.selectedDevice,
                "defaultSectionExpanded": 5,
                "runManualUpdate": true
            });
        }
    }

    CenteredMessageDialog {
        id: bootloaderDeviceFoundDialog
        objectName: "bootloaderDeviceFoundDialog"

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

        function onDeviceReconnectionFailed(): void {
            main.rebootGaveUp();
        }
    }

    // An update whose switcher left, told once the page that ran it has gone: the switcher and the
    // package chosen for it are gone too, so there is nothing to retry, and the message only closes.
    CenteredMessageDialog {
        id: updateLostDialog
        objectName: "updateLostDialog"

        contentItem: ErrorMessageDialog {
            id: updateLostMessage
            objectName: "updateLostMessage"

            retryShown: false
            onCancelBtnClicked: updateLostDialog.close()
        }
    }

    CenteredMessageDialog {
        id: rebootFailedDialog
        objectName: "rebootFailedDialog"

        // The switcher that did not come back. Retry reboots it while it is selected and in its
        // bootloader; otherwise the message only closes.
        property PeltraxDevice device: null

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
