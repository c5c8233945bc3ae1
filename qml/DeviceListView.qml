import QtQuick
import Kelvara.ConnectedDevicesModel

// The side panel's list with what its rows show of the panel: a row reaches the panel through its
// view, and as a type of its own file the view is what the row's cast gives it.
ListView {
    property ConnectedDevicesModel devices
    property DeviceHeader deviceHeader
    property real gapScale: 1
    property bool busy: false
}
