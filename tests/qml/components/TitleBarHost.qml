import QtQuick
import KelvaraModule

// Stands in for the application window: what the window does with the title bar's requests.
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

        onResourcesRequested: {
            main.selectedTab = 5;
            tabLoader.source = "ResourcesSection.qml";
        }
        onSettingsRequested: {
            main.selectedTab = 2;
            tabLoader.source = "SettingsSection.qml";
        }
        onQuitRequested: {
            detailsPoller.stop();
            main.selectedDevice = null;
        }
    }
}
