import QtQuick
import QtQuick.Layouts

// Details of a Larch capture device. The values follow the device's objects without checks: a
// missing object leaves its row empty and the engine reports it.
Item {
    id: root

    required property var device
    required property string backgroundColor
    property string borderColor: "black"

    anchors.fill: parent
    implicitHeight: column.implicitHeight

    component FieldLabel: Text {
        font.bold: true
        font.pixelSize: 12
        Layout.minimumWidth: 116
        Layout.fillHeight: true
        Layout.minimumHeight: 14
        Layout.preferredHeight: 16
        Layout.maximumHeight: 18
    }

    component FieldValue: Text {
        font.pixelSize: 12
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 14
        Layout.preferredHeight: 16
        Layout.maximumHeight: 18
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        spacing: 18

        Rectangle {
            id: recImage

            Layout.fillWidth: true
            Layout.minimumHeight: devicePicture.height + deviceName.height - 10
            color: root.backgroundColor
            border.width: 1
            border.color: root.borderColor

            Image {
                id: devicePicture

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                source: "../../Images/Hazel.png"
                fillMode: Image.PreserveAspectFit
            }
            Rectangle {
                width: deviceName.width + 6
                height: deviceName.height
                color: root.backgroundColor
                anchors.horizontalCenter: devicePicture.horizontalCenter
                anchors.top: devicePicture.bottom

                Text {
                    id: deviceName

                    anchors.centerIn: parent
                    text: root.device.product.name
                    font.bold: true
                    font.pointSize: 12
                }
            }
        }

        Rectangle {
            id: recInfo

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: info.height + firmwareInfos.height + 10
            color: root.backgroundColor
            border.width: 1
            border.color: root.borderColor

            Rectangle {
                x: 10
                y: -8
                width: firmwareInfos.width + 6
                height: firmwareInfos.height
                color: root.backgroundColor

                Text {
                    id: firmwareInfos

                    anchors.centerIn: parent
                    text: qsTr("Firmware Information")
                    font.pixelSize: 12
                }
            }
            RowLayout {
                id: info

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 18
                spacing: 0

                ColumnLayout {
                    id: nameInfos

                    spacing: 8

                    FieldLabel {
                        text: qsTr("USB controller:")
                    }
                    FieldLabel {
                        text: qsTr("MAC Address:")
                    }
                    FieldLabel {
                        text: qsTr("IP Address:")
                    }
                    FieldLabel {
                        text: qsTr("USB Speed:")
                    }
                    FieldLabel {
                        text: qsTr("PID:")
                    }
                    FieldLabel {
                        text: qsTr("Serial number:")
                    }
                }
                ColumnLayout {
                    id: valInfos

                    spacing: nameInfos.spacing
                    Layout.fillWidth: true

                    FieldValue {
                        text: root.device.firmware.USBControllerVersion
                    }
                    FieldValue {
                        text: root.device.product.MACAddress
                    }
                    FieldValue {
                        text: root.device.product.IPAddress
                    }
                    FieldValue {
                        text: root.device.firmware.USBSpeed
                    }
                    FieldValue {
                        text: root.device.product.productID
                    }
                    FieldValue {
                        text: root.device.product.serialNumber
                    }
                }
            }
        }

        Rectangle {
            id: recVideo

            Layout.fillWidth: true
            Layout.minimumHeight: video.height + firmwareInfos.height + 10
            color: root.backgroundColor
            border.width: 1
            border.color: root.borderColor

            Rectangle {
                x: 10
                y: -8
                width: videoInfos.width + 6
                height: videoInfos.height
                color: root.backgroundColor

                Text {
                    id: videoInfos

                    anchors.centerIn: parent
                    text: qsTr("Video Information")
                    font.pixelSize: 12
                }
            }
            RowLayout {
                id: video

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 18
                spacing: 0

                ColumnLayout {
                    id: nameVideo

                    spacing: 8

                    FieldLabel {
                        text: qsTr("(1)USB Input:")
                    }
                    FieldLabel {
                        text: qsTr("(2)USB Input:")
                    }
                    FieldLabel {
                        text: qsTr("(3)HDMI Input:")
                    }
                    FieldLabel {
                        text: qsTr("HDMI Output:")
                    }
                }
                ColumnLayout {
                    id: valVideo

                    spacing: nameInfos.spacing
                    Layout.fillWidth: true

                    FieldValue {
                        text: root.device.IOVideoDetails.inputs[0].videoInfo
                    }
                    FieldValue {
                        text: root.device.IOVideoDetails.inputs[1].videoInfo
                    }
                    FieldValue {
                        text: root.device.IOVideoDetails.inputs[2].videoInfo
                    }
                    FieldValue {
                        text: root.device.IOVideoDetails.inputs[3].videoInfo
                    }
                }
            }
        }
    }
}
