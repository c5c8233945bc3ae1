import QtQuick
import KelvaraModule

// Stands in for the application window: the names the title bar reaches through its scope.
Window {
    id: main

    property int selectedTab: 1
    property var selectedDevice: deviceStandIn
    property alias titleBar: titleBar
    property alias poller: detailsPoller
    property alias loader: tabLoader

    width: 800
    height: 200
    visible: true

    QtObject {
        id: deviceStandIn
    }

    QtObject {
        id: detailsPoller

        property int starts: 0
        property int stops: 0
        property int singleRuns: 0

        function start() {
            starts++;
        }
        function stop() {
            stops++;
        }
        function runOnceInBackground() {
            singleRuns++;
        }
    }

    Item {
        id: tabLoader
        property url source: "StatusSection.qml"
    }

    TitleBar {
        id: titleBar
        width: main.width
        height: 42
    }
}
