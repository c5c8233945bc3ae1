import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvara.ApplicationController
import KelvaraModule
import "SettingCommands.js" as Commands

// Frame of the settings and system pages: the background, a scroll that never passes the content's
// edges, and one column of menus with a filler under the last one. The menus are never narrower
// than their widest rows, so that no row is squeezed or cut: a narrower view scrolls sideways.
Rectangle {
    id: background

    default property alias menus: menuColumn.data
    readonly property alias flickable: flickable
    readonly property real rowsWidth: {
        let widest = 0;
        for (let i = 0; i < menuColumn.children.length; ++i)
            widest = Math.max(widest, menuColumn.children[i].rowsWidth ?? 0);
        return widest;
    }
    // The rows' width as the content takes it: once the menus' layouts have settled, as a width
    // that follows them within their own pass keeps the drop-downs from growing.
    property real settledRowsWidth: 0
    // The settings the selected switcher did not take, by name, each said once until it takes it.
    property var untakenSettings: []

    function settleRowsWidth(): void {
        settledRowsWidth = rowsWidth;
    }

    color: Style.section.backgroundColor
    onRowsWidthChanged: Qt.callLater(settleRowsWidth) // qmllint disable type

    // The pages write a setting before its command goes out; the switcher's reply tells whether it
    // took it, and the reading that follows the answers shows what it holds.
    Connections {
        target: ApplicationController

        function onSettingAnswered(device: QtObject, command: string, taken: bool): void {
            const name = Commands.settingName(command);
            if (!device || device !== ApplicationController.selectedDevice || name === "")
                return;
            const others = background.untakenSettings.filter(setting => setting !== name);
            background.untakenSettings = taken ? others : others.concat([name]);
        }

        function onSelectedDeviceChanged(): void {
            background.untakenSettings = [];
        }
    }

    Text {
        id: untakenNotice
        objectName: "untakenSettingsNotice"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: background.untakenSettings.length > 0
        leftPadding: Style.menuTextLeftMargin
        topPadding: 6
        bottomPadding: 6
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Style.errorColor
        text: qsTr("The switcher did not take: %1. The page shows what it holds.").arg(background.untakenSettings.join(", "))
    }

    PageScrollView {
        id: scrollView
        objectName: "scrollView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: untakenNotice.visible ? untakenNotice.bottom : parent.top
        clip: true
        // Each bar shows, also at rest, while the page is wider (or taller) than its view.
        ScrollBar.horizontal.policy: flickable.contentWidth > flickable.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        ScrollBar.vertical.policy: flickable.contentHeight > flickable.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

        PageFlickable {
            id: flickable
            anchors.fill: parent
            contentWidth: rowLayout.width
            contentHeight: Math.max(rowLayout.height, height)

            // Shift and the wheel scroll a page wider than its view sideways, as browsers and GTK
            // programs do; 3 lines of 20 px a notch, or the pixels a touchpad gives.
            WheelHandler {
                acceptedModifiers: Qt.ShiftModifier
                enabled: flickable.contentWidth > flickable.width
                onWheel: event => {
                    const pixels = event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.pixelDelta.y;
                    const eighths = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y;
                    const step = pixels !== 0 ? pixels : eighths / 120 * 60;
                    flickable.contentX = Math.max(0, Math.min(flickable.contentWidth - flickable.width, flickable.contentX - step));
                }
            }

            RowLayout {
                id: rowLayout
                objectName: "rowLayout"
                width: Math.max(flickable.width, background.settledRowsWidth)
                height: Math.max(column.implicitHeight, flickable.height)

                ColumnLayout {
                    id: column
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 0

                    ColumnLayout {
                        id: menuColumn
                        Layout.fillWidth: true
                        Layout.preferredWidth: rowLayout.width
                        spacing: 0
                    }

                    Item {
                        objectName: "filler"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.bottomMargin: 15
                    }
                }
            }
        }
    }
}
