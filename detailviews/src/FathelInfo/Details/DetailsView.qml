import QtQuick
import QtQuick.Layouts

// What the four model views share, internal to the module: the model's picture with the product
// name beneath it, the framed "Firmware Information" rows and, when a view has video rows, the
// framed "Video Information" rows. A model's view names its picture and lists its rows; the values'
// bindings stay in the view's own file, where a value read without checks reports its error.
// Every text is plain text: a device's name or serial number may hold markup.
Item {
    id: view

    required property var device
    required property string backgroundColor
    property string borderColor: "black"
    property alias picture: devicePicture.source
    property alias name: deviceName.text
    property list<DetailRow> firmwareRows
    property list<DetailRow> videoRows

    // A framed list of rows under a caption that straddles the frame's top border.
    component InfoFrame: Rectangle {
        id: frame

        required property string caption
        // The view's list itself (a list<DetailRow>), not a copy.
        required property var rows

        Layout.fillWidth: true
        Layout.minimumHeight: list.height + title.height + 10
        border.width: 1

        Rectangle {
            x: 10
            y: -8
            width: title.width + 6
            height: title.height
            color: frame.color

            Text {
                id: title

                anchors.centerIn: parent
                text: frame.caption
                textFormat: Text.PlainText
                font.pixelSize: 12
            }
        }
        RowLayout {
            id: list

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 18
            spacing: 0

            ColumnLayout {
                id: labels

                spacing: 8

                Repeater {
                    model: frame.rows

                    Text {
                        required property DetailRow modelData

                        text: modelData.label
                        textFormat: Text.PlainText
                        font.bold: true
                        font.pixelSize: 12
                        Layout.minimumWidth: 116
                        Layout.fillHeight: true
                        Layout.minimumHeight: 14
                        Layout.preferredHeight: 16
                        Layout.maximumHeight: 18
                    }
                }
            }
            ColumnLayout {
                spacing: labels.spacing
                Layout.fillWidth: true

                Repeater {
                    model: frame.rows

                    Text {
                        required property DetailRow modelData

                        text: modelData.value
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: 14
                        Layout.preferredHeight: 16
                        Layout.maximumHeight: 18
                    }
                }
            }
        }
    }

    anchors.fill: parent
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column

        anchors.fill: parent
        spacing: 18

        Rectangle {
            Layout.fillWidth: true
            Layout.minimumHeight: devicePicture.height + deviceName.height - 10
            color: view.backgroundColor
            border.width: 1
            border.color: view.borderColor

            Image {
                id: devicePicture

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                fillMode: Image.PreserveAspectFit
            }
            Rectangle {
                width: deviceName.width + 6
                height: deviceName.height
                color: view.backgroundColor
                anchors.horizontalCenter: devicePicture.horizontalCenter
                anchors.top: devicePicture.bottom

                Text {
                    id: deviceName

                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pointSize: 12
                }
            }
        }
        InfoFrame {
            caption: qsTr("Firmware Information")
            rows: view.firmwareRows
            Layout.fillHeight: true
            color: view.backgroundColor
            border.color: view.borderColor
        }
        // Absent from a view without video rows: hidden, it takes no place and no spacing.
        InfoFrame {
            caption: qsTr("Video Information")
            rows: view.videoRows
            visible: view.videoRows.length > 0
            color: view.backgroundColor
            border.color: view.borderColor
        }
    }
}
