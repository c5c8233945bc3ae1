import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Firmware upload progress: the step's text, a ring with the percentage and Cancel; a completion
// picture once the progress is exactly 100.
Item {
    id: root

    signal cancelBtnClicked

    function updateProgression(step, progression, processCanBeCancelled = true) {
        contentDialog.contentText = step;
        progressText.text = "%1%".arg(progression);
        progressBar.value = progression / 100;
        cancelBtn.enabled = processCanBeCancelled;
    }

    ApplicationDialog {
        id: contentDialog
        objectName: "contentDialog"
        icon: "assets/icons/download.svg"
        iconContainerColor: "black"
        header: qsTr("Update Device")
        contentText: ""

        interaction: Rectangle {
            anchors.fill: parent
            color: "transparent"

            Image {
                id: progress
                objectName: "progress"
                anchors.centerIn: parent
                width: 75
                height: 75
                source: "assets/icons/ProgressCompleted.svg"
                sourceSize.width: 150
                sourceSize.height: 150
                fillMode: Image.PreserveAspectFit
                mipmap: true
                visible: progressBar.value === 1
            }

            ColumnLayout {
                anchors.fill: parent
                visible: progressBar.value !== 1

                CircularProgressBar {
                    id: progressBar
                    objectName: "progressBar"
                    Layout.alignment: Qt.AlignHCenter | Qt.AlignVCenter
                    size: 70
                    lineWidth: 8
                    value: 0

                    Text {
                        id: progressText
                        objectName: "progressText"
                        anchors.centerIn: parent
                        text: "0"
                        font.bold: true
                        color: progressBar.primaryColor
                    }
                }

                Button {
                    id: cancelBtn
                    objectName: "cancelBtn"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 40
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 5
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
