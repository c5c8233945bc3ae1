import QtQuick
import KelvaraModule

// A button that shows whether its value is the current one, and acts on a click.
Rectangle {
    id: button

    property alias text: label.text
    property bool selected: false
    // On/Off pairs show the not-selected button white instead of grey.
    property bool pairedOnOff: false
    property alias textFormat: label.textFormat
    property alias wrapMode: label.wrapMode
    property real horizontalPadding: 0

    signal clicked

    color: selected ? Style.buttonSelectedColor
                    : mouseArea.containsMouse ? Style.buttonNotSelectedHightlightColor
                    : pairedOnOff ? Style.buttonNotSelectedOnOffColor : Style.buttonNotSelectedColor
    // The text's padding is part of its implicit width.
    implicitWidth: label.implicitWidth

    Text {
        id: label
        anchors.fill: parent
        leftPadding: button.horizontalPadding
        rightPadding: button.horizontalPadding
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        color: button.selected ? Style.buttonTextSelectedColor : Style.buttonTextNotSelectedColor
        font.bold: button.selected
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
