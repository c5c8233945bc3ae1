import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A modal warning with two choices. It only reports the clicks; the host opens, closes and
// positions it.
Dialog {
    id: root

    property alias headerText: content.header
    property alias choice: content.contentText
    property alias firstChoiceBtnText: firstChoiceBtnLabel.text
    property alias secondChoiceBtnText: secondChoiceBtnLabel.text

    signal firstChoiceBtnClicked
    signal secondChoiceBtnClicked

    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    width: 900
    height: 130

    contentItem: ApplicationDialog {
        id: content
        objectName: "content"
        icon: "assets/icons/warning.svg"
        iconContainerColor: Style.warningColor
        header: qsTr("Warning")
        contentText: qsTr("Content Dialog :: Warning")

        interaction: Rectangle {
            anchors.fill: parent
            color: "transparent"

            ColumnLayout {
                anchors.centerIn: parent

                Button {
                    id: firstChoiceBtn
                    objectName: "firstChoiceBtn"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 40
                    background: Rectangle {
                        color: Style.buttonSecondaryColor
                    }
                    contentItem: Text {
                        id: firstChoiceBtnLabel
                        objectName: "firstChoiceBtnText"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: Style.buttonTextSelectedColor
                        font.bold: true
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.firstChoiceBtnClicked()
                    }
                }

                Button {
                    id: secondChoiceBtn
                    objectName: "secondChoiceBtn"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 40
                    background: Rectangle {
                        color: Style.buttonSecondaryColor
                    }
                    contentItem: Text {
                        id: secondChoiceBtnLabel
                        objectName: "secondChoiceBtnText"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: Style.buttonSecondaryTextColor
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.secondChoiceBtnClicked()
                    }
                }
            }
        }
    }
}
