import QtQuick

// The frame a control shows while it holds the keyboard focus, so that the keys' target is always
// seen. Declared as the control's child, it lies over the control's edge.
Rectangle {
    objectName: "focusFrame"
    anchors.fill: parent
    z: 1
    visible: !!parent && parent.activeFocus
    color: "transparent"
    border.width: 2
    border.color: Style.accentColor
}
