import QtQuick
import KelvaraModule

// A button that shows whether its value is the current one. It acts on click, or on press where
// the press itself must act (the USB power buttons, which keep the arrow cursor).
Rectangle {
    id: button

    property alias text: label.text
    property bool selected: false
    // Not-selected buttons of On/Off pairs are white, the others grey.
    property bool lightStyle: false
    property bool actOnPress: false
    // Not-selected text turns white under the pointer.
    property bool highlightText: false
    readonly property alias hovered: mouse.containsMouse
    property alias label: label

    signal triggered

    color: selected ? Style.buttonSelectedColor : hovered ? Style.buttonNotSelectedHightlightColor : lightStyle ? Style.buttonNotSelectedOnOffColor : Style.buttonNotSelectedColor

    Text {
        id: label
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.selected || (button.highlightText && button.hovered) ? Style.buttonTextSelectedColor : Style.buttonTextNotSelectedColor
        font.bold: button.selected
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: button.actOnPress ? Qt.ArrowCursor : Qt.PointingHandCursor
        onPressed: {
            if (button.actOnPress)
                button.triggered();
        }
        onClicked: {
            if (!button.actOnPress)
                button.triggered();
        }
    }
}
