import QtQuick
import QtQuick.Controls

// The scroll view of a page and of the device list: its bars lie on a track of their own, on which
// the handle stands out whatever the page shows under the bar, and a handle is never shorter than
// 24 px, however tall the page.
ScrollView {
    id: view

    component Bar: ScrollBar {
        id: bar

        readonly property bool shown: bar.policy === ScrollBar.AlwaysOn || bar.active && bar.size < 1.0
        readonly property real length: bar.orientation === Qt.Horizontal ? bar.availableWidth : bar.availableHeight

        minimumSize: bar.length > 24 ? 24 / bar.length : 1

        contentItem: Rectangle {
            objectName: "scrollBarHandle"
            implicitWidth: bar.interactive ? 6 : 2
            implicitHeight: bar.interactive ? 6 : 2
            radius: Math.min(width, height) / 2
            color: bar.pressed ? Style.scrollBarPressedColor : Style.scrollBarHandleColor
            visible: bar.shown
        }

        background: Rectangle {
            objectName: "scrollBarTrack"
            color: Style.scrollBarTrackColor
            visible: bar.shown
        }
    }

    ScrollBar.vertical: Bar {
        parent: view
        x: view.mirrored ? 0 : view.width - width
        y: view.topPadding
        height: view.availableHeight
        active: view.ScrollBar.horizontal.active
    }

    ScrollBar.horizontal: Bar {
        parent: view
        x: view.leftPadding
        y: view.height - height
        width: view.availableWidth
        active: view.ScrollBar.vertical.active
    }
}
