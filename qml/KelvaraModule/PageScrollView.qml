import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T

// The scroll view of a page and of the device list: its bars lie on a track of their own, on which
// the handle stands out whatever the page shows under the bar, and a handle is never shorter than
// 24 px, however tall the page.
ScrollView {
    id: view

    // The handle and its track show while the bar does, also at rest where its policy says so.
    component Handle: Rectangle {
        required property T.ScrollBar bar

        objectName: "scrollBarHandle"
        implicitWidth: bar.interactive ? 6 : 2
        implicitHeight: bar.interactive ? 6 : 2
        radius: Math.min(width, height) / 2
        color: bar.pressed ? Style.scrollBarPressedColor : Style.scrollBarHandleColor
        visible: bar.policy === ScrollBar.AlwaysOn || bar.active && bar.size < 1.0
    }

    component Track: Rectangle {
        required property T.ScrollBar bar

        objectName: "scrollBarTrack"
        color: Style.scrollBarTrackColor
        visible: bar.policy === ScrollBar.AlwaysOn || bar.active && bar.size < 1.0
    }

    ScrollBar.vertical.minimumSize: view.ScrollBar.vertical.availableHeight > 24 ? 24 / view.ScrollBar.vertical.availableHeight : 1
    ScrollBar.vertical.contentItem: Handle {
        bar: view.ScrollBar.vertical
    }
    ScrollBar.vertical.background: Track {
        bar: view.ScrollBar.vertical
    }

    ScrollBar.horizontal.minimumSize: view.ScrollBar.horizontal.availableWidth > 24 ? 24 / view.ScrollBar.horizontal.availableWidth : 1
    ScrollBar.horizontal.contentItem: Handle {
        bar: view.ScrollBar.horizontal
    }
    ScrollBar.horizontal.background: Track {
        bar: view.ScrollBar.horizontal
    }
}
