import QtQuick
import QtQuick.Layouts
import KelvaraModule

// What the window shows while no room switcher is connected: the program's start-up logo over the
// line that asks for one.
Item {
    ColumnLayout {
        anchors.centerIn: parent
        width: 700
        height: 500
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "white"

            Image {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                width: 480
                height: 480 * 1080 / 1920
                source: "assets/icons/kelvara-startup-logo.svg"
                sourceSize { width: 1920; height: 1080 }
                fillMode: Image.PreserveAspectFit
                mipmap: true
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: idleText.implicitHeight + 20
            color: "#C6CCD3"

            Text {
                id: idleText
                anchors.centerIn: parent
                text: qsTr("Connect a JUNIPER device to start")
                font.pointSize: 14
                color: Style.fontColor
            }
        }
    }
}
