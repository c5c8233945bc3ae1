import QtQuick
import QtQuick.Layouts
import QtQuick.Window

// The window's own title bar. It reaches the hosting window's main, selectedTab, tabLoader,
// detailsPoller and selectedDevice through the scope it is created in, so it only works inside
// the application window.
Item {
    id: root

    signal pressed(var mouse)
    signal doubleClicked(var mouse)
    signal positionChanged(var mouse)
    // Once per press, when the pointer has moved past the drag distance with the button held. A
    // window manager that moves the window takes the pointer from then on; taken at the press, it
    // would take the second click of a double-click as well.
    signal moveStarted(var mouse)

    // Some window systems report a new window state without a visibility change signal; the
    // revision makes the maximize icon follow either.
    property int windowStateRevision: 0
    readonly property bool windowMaximized: windowStateRevision >= 0 && main.visibility === Window.Maximized

    Connections {
        target: main
        function onWindowStateChanged() {
            root.windowStateRevision++;
        }
    }

    MouseArea {
        id: dragArea
        objectName: "dragArea"
        anchors.fill: parent

        property point pressPoint
        property bool moving: false

        onPressed: mouse => {
            pressPoint = Qt.point(mouse.x, mouse.y);
            moving = false;
            root.pressed(mouse);
        }
        onDoubleClicked: mouse => root.doubleClicked(mouse)
        onPositionChanged: mouse => {
            const distance = Qt.styleHints.startDragDistance;
            if (!moving && (Math.abs(mouse.x - pressPoint.x) >= distance || Math.abs(mouse.y - pressPoint.y) >= distance)) {
                moving = true;
                root.moveStarted(mouse);
            }
            root.positionChanged(mouse);
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.preferredWidth: 32
            Layout.preferredHeight: root.height
            Layout.leftMargin: 5

            Image {
                anchors.centerIn: parent
                width: 16
                height: 16
                source: "assets/icons/application-icon.svg"
                sourceSize.width: 256
                sourceSize.height: 256
                fillMode: Image.PreserveAspectFit
                mipmap: true
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredWidth: peltraxLogo.width + 20
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignVCenter

            Image {
                id: peltraxLogo
                objectName: "peltraxLogo"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                height: 16
                width: implicitHeight > 0 ? implicitWidth * height / implicitHeight : 0
                source: "assets/images/peltrax.png"
                fillMode: Image.PreserveAspectFit
                mipmap: true
            }
        }

        Item {
            objectName: "resourcesCell"
            Layout.preferredWidth: 32
            Layout.preferredHeight: root.height

            Image {
                id: iconQuestionMark
                objectName: "iconQuestionMark"
                anchors.centerIn: parent
                width: 16
                height: 16
                source: "assets/icons/QuestionMark.png"
                fillMode: Image.PreserveAspectFit
                mipmap: true
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    selectedTab = 5;
                    tabLoader.source = "ResourcesSection.qml";
                }
            }
        }

        Item {
            objectName: "settingsCell"
            Layout.preferredWidth: 32
            Layout.preferredHeight: root.height

            Image {
                id: iconGear
                objectName: "iconGear"
                anchors.centerIn: parent
                width: 16
                height: 16
                source: "assets/icons/Gear.png"
                fillMode: Image.PreserveAspectFit
                mipmap: true
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    selectedTab = 2;
                    tabLoader.source = "SettingsSection.qml";
                }
            }
        }

        Item {
            objectName: "minimizeCell"
            Layout.preferredWidth: 32
            Layout.preferredHeight: root.height

            Image {
                id: iconMinimized
                objectName: "iconMinimized"
                anchors.centerIn: parent
                width: 16
                height: 16
                source: "assets/icons/Minus.png"
                fillMode: Image.PreserveAspectFit
                mipmap: true
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: main.showMinimized()
            }
        }

        Item {
            objectName: "maximizeCell"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignVCenter

            Image {
                id: iconMaximized
                objectName: "iconMaximized"
                anchors.centerIn: parent
                width: 16
                height: 16
                source: root.windowMaximized ? "assets/icons/UnmaximizedWindow.svg" : "assets/icons/MaximizedWindow.svg"
                sourceSize.width: 32
                sourceSize.height: 32
                fillMode: Image.PreserveAspectFit
                mipmap: true
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    console.debug("maximized", main.visibility);
                    if (main.visibility === Window.Maximized)
                        main.showNormal();
                    else
                        main.showMaximized();
                }
            }
        }

        Item {
            objectName: "closeCell"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Layout.rightMargin: 5
            Layout.alignment: Qt.AlignVCenter

            Image {
                id: iconX
                objectName: "iconX"
                anchors.centerIn: parent
                width: 16
                height: 16
                source: "assets/icons/X.png"
                fillMode: Image.PreserveAspectFit
                mipmap: true
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    // Stop the poller's thread before the device objects go away with the
                    // application, and let the click return before quitting.
                    detailsPoller.stop();
                    selectedDevice = null;
                    Qt.callLater(Qt.quit);
                }
            }
        }
    }
}
