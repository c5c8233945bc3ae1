import QtQuick
import KelvaraModule

// Page of the SETTINGS tab.
Item {
    id: root

    Rectangle {
        anchors.fill: parent
        color: Style.section.backgroundColor
    }
}
