import QtQuick
import QtQuick.Controls
import KelvaraModule

// A caption over or beside a control; it has no action.
Button {
    id: bar

    property alias caption: captionText.text

    padding: 0
    focusPolicy: Qt.NoFocus
    background: Rectangle {
        color: Style.comboBoxTitleColor
    }
    contentItem: Item {
        Text {
            id: captionText
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
