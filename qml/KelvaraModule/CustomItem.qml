import QtQuick

Item {
    Text {
        text: qsTr("my custom Item")
    }
}
