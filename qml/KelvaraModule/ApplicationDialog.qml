import QtQuick
import QtQuick.Layouts

// The framed 900 x 130 body shared by every message, question and progress dialog: icon box,
// header and body text, and a box on the right for the host's buttons or progress ring.
Item {
    id: root

    // Resolved against this module's folder, since the image that shows it is declared here.
    property string icon: ""
    property alias iconContainerColor: dialogIconContainer.color
    property alias header: contentHeaderText.text
    property alias contentText: contentText.text
    property alias interaction: interactionContainer.children

    Rectangle {
        id: mainContainer
        objectName: "mainContainer"
        width: 900
        height: 130
        color: "white"
        border.color: "black"
        border.width: 2

        Row {
            id: row
            objectName: "row"
            anchors.centerIn: parent
            width: mainContainer.width - 2 * mainContainer.border.width
            height: mainContainer.height - 2 * mainContainer.border.width
            spacing: 0

            Rectangle {
                id: dialogIconContainer
                objectName: "dialogIconContainer"
                width: 130
                height: row.height
                color: "white"

                Image {
                    id: dialogIcon
                    objectName: "dialogIcon"
                    anchors.fill: parent
                    source: root.icon
                }
            }

            Rectangle {
                id: contentContainer
                objectName: "contentContainer"
                width: row.width - dialogIconContainer.width - interactionContainer.width
                height: row.height
                color: "white"

                ColumnLayout {
                    anchors.centerIn: parent

                    Text {
                        id: contentHeaderText
                        objectName: "contentHeaderText"
                        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                        font.bold: true
                        font.pointSize: Style.dialog.headerTextFontPointSize
                        color: Style.fontColor
                    }

                    Text {
                        id: contentText
                        objectName: "contentText"
                        Layout.alignment: Qt.AlignLeft
                        textFormat: Text.AutoText
                        font.pointSize: Style.dialog.contentTextFontPointSize
                        color: Style.fontColor
                    }
                }
            }

            Rectangle {
                id: interactionContainer
                objectName: "interactionContainer"
                width: 150
                height: row.height
                color: "white"
            }
        }

        // Decoration only: hosts close their popups through their own buttons.
        Image {
            id: closeIcon
            objectName: "closeIcon"
            z: 1
            width: 10
            height: 10
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 5
            anchors.rightMargin: 5
            source: "assets/icons/X.png"
            fillMode: Image.PreserveAspectFit
            mipmap: true
        }
    }
}
