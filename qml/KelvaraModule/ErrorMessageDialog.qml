import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Error body with Retry and Cancel, shown inside a popup that the host owns.
Item {
    id: root

    // A host whose Retry could not retry anything shows none.
    property bool retryShown: true

    signal retryBtnClicked
    signal cancelBtnClicked

    function setMessage(title: string, message: string): void {
        contentDialog.header = qsTr("Error: %1").arg(title);
        contentDialog.contentText = message;
    }

    ApplicationDialog {
        id: contentDialog
        objectName: "contentDialog"
        icon: "assets/icons/error.svg"
        iconContainerColor: Style.errorColor
        header: qsTr("Error")
        contentText: qsTr("Content Dialog :: Error")

        interaction: Rectangle {
            anchors.fill: parent
            color: "transparent"

            ColumnLayout {
                anchors.centerIn: parent

                Button {
                    id: retryBtn
                    objectName: "retryBtn"
                    visible: root.retryShown
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 40
                    background: Rectangle {
                        color: Style.errorColor
                    }
                    contentItem: Text {
                        text: qsTr("Retry")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: Style.buttonTextSelectedColor
                        font.bold: true
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.retryBtnClicked()
                    }
                }

                Button {
                    id: cancelBtn
                    objectName: "cancelBtn"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 40
                    background: Rectangle {
                        color: Style.buttonSecondaryColor
                    }
                    contentItem: Text {
                        text: qsTr("Cancel")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: Style.buttonSecondaryTextColor
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.cancelBtnClicked()
                    }
                }
            }
        }
    }
}
