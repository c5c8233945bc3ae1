import QtQuick
import QtQuick.Layouts
import KelvaraModule

// The bold title of a block inside a menu.
Item {
    property alias text: titleText.text
    property alias textItem: titleText

    Layout.fillWidth: true
    Layout.preferredHeight: 20
    Layout.topMargin: 10

    Text {
        id: titleText
        anchors.left: parent.left
        anchors.leftMargin: Style.subSectionTextLeftMargin
        anchors.verticalCenter: parent.verticalCenter
        font.bold: true
    }
}
