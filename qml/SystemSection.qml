import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts
import QtQuick.Dialogs
import Kelvara.ApplicationController
import Kelvara.SystemSectionController
import Kelvara.DeviceUpdaterFactory
import Kelvara.Devices
import KelvaraModule
import "SettingCommands.js" as Commands

// Page of the SYSTEM tab: security, network, RS-232, GPI and VOUT settings, and the firmware update.
Item {
    id: root

    // The menu shown open when the page is created: 1 SECURITY, 2 NETWORK, 3 RS-232, 4 GPI,
    // 5 UPDATE; any other number leaves every menu closed. Read only at creation.
    property int defaultSectionExpanded: 0
    // With the UPDATE menu open at creation, ask for the firmware package at once.
    property bool runManualUpdate: false
    // The switcher the page's settings are of, as the window gives it; null while none is selected.
    property PeltraxDevice device: null

    SectionFrame {
        id: systemLayout
        objectName: "systemLayout"
        anchors.fill: parent

        // SECURITY
        CollapsibleMenu {
            id: securityMenu
            title: qsTr("SECURITY")
            headerName: "securityDropDownbutton"
            dropDownName: "dropDownSecurityControlArea"
            separatorName: "securitySeparator"
            openStateName: "closeSecurityDropDownArea"
            Component.onCompleted: open = root.defaultSectionExpanded === 1

            SecurityContent {
                id: contentSecurity
                objectName: "contentSecurity"
                width: parent.width
                device: root.device
            }
        }

        // NETWORK
        CollapsibleMenu {
            id: networkMenu
            title: qsTr("NETWORK")
            headerName: "networkDropDownbutton"
            dropDownName: "dropDownNetworkControlArea"
            separatorName: "networkSeparator"
            openStateName: "closeNetworkDropDownArea"
            largeTitle: false
            Component.onCompleted: open = root.defaultSectionExpanded === 2

            NetworkContent {
                id: contentNetwork
                objectName: "contentNetwork"
                width: parent.width
                device: root.device
            }
        }

        // RS-232
        CollapsibleMenu {
            id: rs232Menu
            title: qsTr("RS-232")
            headerName: "rs232DropDownButton"
            dropDownName: "dropDownRs232ControlArea"
            separatorName: "rs232Separator"
            openStateName: "closeRs232DropDownArea"
            largeTitle: false
            animated: false
            Component.onCompleted: open = root.defaultSectionExpanded === 3

            Rs232Content {
                id: contentRs232
                objectName: "contentRs232"
                width: parent.width
                device: root.device
            }
        }

        // GPI
        CollapsibleMenu {
            id: gpinMenu
            title: qsTr("GPI")
            headerName: "gpinDropDownbutton"
            dropDownName: "dropDownGpinControlArea"
            separatorName: "gpinSeparator"
            openStateName: "closeGpinDropDownArea"
            largeTitle: false
            Component.onCompleted: open = root.defaultSectionExpanded === 4

            GpinContent {
                id: contentGpin
                objectName: "contentGpin"
                width: parent.width
                device: root.device
            }
        }

        // UPDATE
        CollapsibleMenu {
            id: updateMenu
            title: qsTr("UPDATE")
            headerName: "updateDropDownbutton"
            dropDownName: "dropDownUpdateControlArea"
            separatorName: "uploadSeparator"
            openStateName: "closeUpdateDropDownAreal"
            largeTitle: false
            hideSeparatorWhenOpen: true
            Component.onCompleted: open = root.defaultSectionExpanded === 5

            ColumnLayout {
                id: contentUpdate
                objectName: "contentUpdate"
                width: parent.width
                spacing: 0

                // Opened from the bootloader dialog's "Update": ask for the package at once, once.
                Component.onCompleted: {
                    if (root.defaultSectionExpanded === 5 && root.runManualUpdate) {
                        firmwareDlg.open();
                        root.runManualUpdate = false;
                    }
                }

                SubSectionTitle {
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    text: qsTr("Manual firmware update")
                }

                RowLayout {
                    Layout.topMargin: 10

                    Label {
                        Layout.preferredWidth: 120
                        Layout.leftMargin: 90
                        text: qsTr("Choose the firmware package")
                        wrapMode: Text.WordWrap
                    }

                    Button {
                        id: browseBtn
                        objectName: "browseBtn"
                        Layout.leftMargin: 120
                        text: qsTr("Browse")
                        // From the keyboard; the mouse reaches the same handler through the area.
                        onClicked: firmwareDlg.open()

                        FocusFrame {}

                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: firmwareDlg.open()
                        }
                    }
                }

                RowLayout {
                    Layout.topMargin: 10

                    Label {
                        Layout.preferredWidth: 120
                        Layout.leftMargin: 90
                        text: qsTr("Firmware version name")
                        wrapMode: Text.WordWrap
                    }

                    Text {
                        id: txtFileName
                        objectName: "txtFileName"

                        property string defaultText: qsTr("<FIRMWARE VERSION NAME>")

                        Layout.leftMargin: 120
                        // A file name is outside text, and the placeholder would read as a tag.
                        textFormat: Text.PlainText
                        text: backend.parsedSelectedFileName !== "" ? backend.parsedSelectedFileName : defaultText
                        color: Style.fontColor
                    }

                    Button {
                        id: uploadBtn
                        objectName: "uploadBtn"
                        Layout.preferredWidth: 120
                        Layout.preferredHeight: 40
                        Layout.leftMargin: 90
                        enabled: txtFileName.text !== txtFileName.defaultText
                        background: Rectangle {
                            color: Style.buttonSelectedColor
                        }
                        contentItem: Text {
                            text: qsTr("Upload")
                            color: "#FFFFFF"
                            font.bold: true
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        // From the keyboard; the mouse reaches the same handler through the area.
                        onClicked: root.startUpload()

                        FocusFrame {}

                        MouseArea {
                            id: clickableArea
                            objectName: "clickableArea"
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.startUpload()
                        }
                    }
                }

                SubSectionSeparator {
                    pageWidth: root.width
                }

                SubSectionTitle {
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    text: qsTr("Factory default")
                }

                Button {
                    id: resetBtn
                    objectName: "resetBtn"
                    Layout.preferredWidth: 250
                    Layout.preferredHeight: 40
                    Layout.leftMargin: 90
                    Layout.topMargin: 10
                    Layout.bottomMargin: 10
                    background: Rectangle {
                        color: resetArea.containsMouse ? Style.buttonNotSelectedHightlightColor : Style.buttonNotSelectedColor
                    }
                    // From the keyboard; the mouse reaches the same handler through the area.
                    onClicked: ApplicationController.sendUartCommand(Commands.factoryReset())

                    FocusFrame {}

                    contentItem: Text {
                        text: qsTr("Reset")
                        color: "#000000"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }

                    MouseArea {
                        id: resetArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: ApplicationController.sendUartCommand(Commands.factoryReset())
                    }
                }
            }
        }
    }

    // Firmware update: the controller, its dialogs and timers.

    function resetAndCloseProgress(): void {
        uploadProgressDlg.updateProgression("", 0);
        uploadProgressionDialog.close();
    }

    function showError(title: string, message: string): void {
        errorMsgDlg.setMessage(title, message);
        uploadProgressionErrorDialog.open();
    }

    // The switcher of an update that is said to be lost leaves the list, as any switcher that left.
    function letGoOfTheLostDevice(): void {
        if (ApplicationController.selectedDevice !== backend.device)
            return;
        ApplicationController.markApplicationAsBusy(false);
        ApplicationController.checkApplicationState();
    }

    // The title and message of an update whose switcher left, while this page tells of it or is
    // about to: the window says it once the page goes with the last switcher listed.
    function lostUpdate() {
        if (uploadProgressionErrorDialog.visible && uploadProgressionErrorDialog.lostMessage.length > 0)
            return uploadProgressionErrorDialog.lostMessage;
        return backend.lostAttempt();
    }

    // Opens the progress dialog and starts a run. A refused run (no device, no updater for it, the
    // previous run still finishing) shows why in the error dialog, so no progress dialog is left
    // open with nothing to close it. The timers of an earlier run have nothing left to do: neither
    // restarts nor closes anything of this one. The automatic restart is a run of its own kind: its
    // failure restarts nothing, so that only the user's next act starts another run.
    // Retry and the automatic restart go to the device of the failed run alone.
    function runUpdate(refusedTitle: string, kind: string): void {
        restartUploadDelay.stop();
        closingDialogDelay.stop();
        uploadProgressionDialog.open();
        if (kind === "restart" ? backend.restartUpdate() : kind === "retry" ? backend.retryUpdate() : backend.updateDevice())
            return;
        resetAndCloseProgress();
        showError(refusedTitle, backend.getRetryPreventingError());
    }

    function startUpload(): void {
        if (uploadBtn.enabled)
            runUpdate(qsTr("Update unavailable"), "upload");
    }

    function restartAfterError(kind: string): void {
        uploadProgressionErrorDialog.cleanOnClose = false;
        uploadProgressionErrorDialog.close();
        runUpdate(qsTr("Retry unavailable"), kind);
    }

    SystemSectionController {
        id: backend
        objectName: "backend"
        updater: DeviceUpdaterFactory
        device: ApplicationController.selectedDevice

        onUpdateProgressionReady: (step, progression, processCanBeCancelled) => {
            uploadProgressDlg.updateProgression(step, progression, processCanBeCancelled);
            if (progression === 100)
                closingDialogDelay.running = true;
        }
        onErrorOccurred: (title, message) => {
            root.resetAndCloseProgress();
            root.showError(title, message);
        }
        onRebootRequested: {
            ApplicationController.rebootRequested();
            ApplicationController.markApplicationAsBusy(true);
        }
        onCancelReboot: ApplicationController.cancelReboot()
        onUpdateShouldBeRestarted: restartUploadDelay.running = true
        // Another device is selected: what waits for the user's answer about the previous one
        // ends, and sends nothing. A run under way ends with its finished signal.
        onAttemptEnded: {
            restartUploadDelay.stop();
            firmwareDlg.close();
            if (uploadProgressionErrorDialog.lostMessage.length > 0)
                return;
            uploadProgressionErrorDialog.cleanOnClose = true;
            uploadProgressionErrorDialog.close();
        }
        // The update's device left: the failure is said, and stays until the user closes it.
        onAttemptLost: (title, message) => {
            root.resetAndCloseProgress();
            root.showError(title, message);
            uploadProgressionErrorDialog.lostMessage = [title, message];
            // Still selected: the window kept it listed through a departure that came while its
            // reboot was announced. Later, once the attempt has ended.
            if (ApplicationController.selectedDevice === backend.device)
                Qt.callLater(root.letGoOfTheLostDevice);
        }
        // The end of every run: a cancel ends here when the device did not have to come back.
        onFinished: ok => {
            firmwareUpdateCancellationDlg.close();
            if (!ok && uploadProgressionDialog.visible)
                root.resetAndCloseProgress();
        }
    }

    Connections {
        target: ApplicationController

        function onCurrentDeviceModeChanged(isDeviceInBootloaderMode: bool): void {
            if (!isDeviceInBootloaderMode)
                firmwareUpdateCancellationDlg.close();
        }
    }

    Timer {
        id: closingDialogDelay
        objectName: "closingDialogDelay"
        interval: 500
        onTriggered: {
            root.resetAndCloseProgress();
            ApplicationController.markApplicationAsBusy(false);
            backend.clean();
        }
    }

    Timer {
        id: restartUploadDelay
        objectName: "restartUploadDelay"
        interval: 300
        // A run under way, with its progress dialog, is left alone.
        onTriggered: {
            if (!uploadProgressionDialog.visible)
                root.restartAfterError("restart");
        }
    }

    FileDialog {
        id: firmwareDlg
        objectName: "firmwareDlg"

        // The switcher the dialog was opened for. A platform dialog may outlive its close(), so an
        // accept that comes once another switcher is selected chooses no package.
        property PeltraxDevice openedFor: null

        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Zip files (*.zip)")]
        onVisibleChanged: openedFor = visible ? ApplicationController.selectedDevice : openedFor
        onAccepted: {
            if (openedFor && openedFor === ApplicationController.selectedDevice)
                backend.selectFile(String(selectedFile));
            else
                packageDroppedDialog.open();
        }
    }

    // A package chosen in a dialog that outlived its switcher's selection is nobody's: it is not
    // taken, and the user is told so rather than left to find no package shown.
    CenteredMessageDialog {
        id: packageDroppedDialog
        objectName: "packageDroppedDialog"
        parent: Overlay.overlay

        contentItem: ErrorMessageDialog {
            objectName: "packageDroppedMessage"
            retryShown: false
            onCancelBtnClicked: packageDroppedDialog.close()
            Component.onCompleted: setMessage(qsTr("Package not taken"), qsTr("The package was chosen for a device that is no longer selected.<br/>Choose it again for the device shown. "))
        }
    }

    // A dialog left open for one switcher is given up once another is selected, also on a return.
    Connections {
        target: ApplicationController

        function onSelectedDeviceChanged(): void {
            firmwareDlg.openedFor = null;
        }
    }

    CenteredMessageDialog {
        id: uploadProgressionDialog
        objectName: "uploadProgressionDialog"
        parent: Overlay.overlay

        contentItem: UploadProgressionDialog {
            id: uploadProgressDlg
            objectName: "uploadProgressDlg"
            onCancelBtnClicked: {
                root.resetAndCloseProgress();
                firmwareUpdateCancellationDlg.open();
                backend.cancelUpdate();
            }
        }
    }

    CenteredMessageDialog {
        id: uploadProgressionErrorDialog
        objectName: "uploadProgressionErrorDialog"

        // Whether closing ends the update attempt; Retry and the automatic restart close it
        // without.
        property bool cleanOnClose: true
        // The title and message while it tells of a device that left, whose attempt is over: only
        // the user closes it then. Empty otherwise.
        property var lostMessage: []

        parent: Overlay.overlay

        onOpened: cleanOnClose = true
        onClosed: {
            lostMessage = [];
            if (!cleanOnClose)
                return;
            // Given up: a return of the device that is already on its way restarts nothing.
            restartUploadDelay.stop();
            backend.clean();
            ApplicationController.cancelReboot();
            ApplicationController.markApplicationAsBusy(false);
            ApplicationController.checkApplicationState();
        }

        contentItem: ErrorMessageDialog {
            id: errorMsgDlg
            objectName: "errorMsgDlg"
            onRetryBtnClicked: {
                const reason = backend.getRetryPreventingError();
                if (reason !== "") {
                    setMessage(qsTr("Retry unavailable"), reason);
                    return;
                }
                root.restartAfterError("retry");
            }
            onCancelBtnClicked: {
                uploadProgressionErrorDialog.cleanOnClose = true;
                uploadProgressionErrorDialog.close();
            }
        }
    }

    CenteredMessageDialog {
        id: firmwareUpdateCancellationDlg
        objectName: "firmwareUpdateCancellationDlg"
        parent: Overlay.overlay

        contentItem: ApplicationDialog {
            icon: "assets/icons/warning.svg"
            iconContainerColor: "yellow"
            header: qsTr("Cancelling firmware update")
            contentText: qsTr("Please wait while the system cancels update<br/> and tries to reboot the device. ")

            interaction: BusyIndicator {
                anchors.centerIn: parent
                running: true
            }
        }
    }
}
