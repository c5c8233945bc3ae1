import QtQuick
import KelvaraModule

// Page of the SYSTEM tab.
Item {
    id: root

    // The menu shown open when the page is created: 1 SECURITY, 2 NETWORK, 3 RS-232, 4 GPI,
    // 5 UPDATE; any other number leaves every menu closed.
    property int defaultSectionExpanded: 0
    // With the UPDATE menu open at creation, ask for the firmware package at once.
    property bool runManualUpdate: false

    Rectangle {
        anchors.fill: parent
        color: Style.section.backgroundColor
    }
}
