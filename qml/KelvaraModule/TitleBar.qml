import QtQuick
import QtQuick.Layouts
import QtQuick.Window

// The window's own title bar. It minimizes, maximizes and restores the window it is in; the tab
// shortcuts and the close are the window's to carry out.
Item {
    id: root

    signal pressed(var mouse)
    signal doubleClicked(var mouse)
    signal positionChanged(var mouse)
    // Once per press, when the pointer has moved past the drag distance with the button held. A
    // window manager that moves the window takes the pointer from then on; taken at the press, it
    // would take the second click of a double-click as well.
    signal moveStarted(var mouse)
    signal resourcesRequested
    signal settingsRequested
    // Inside the click, before the application quits once the click has returned: the window
    // lets go of what the devices' threads hold.
    signal quitRequested

    // Some window systems report a new window state without a visibility change signal; the
    // revision makes the maximize icon follow either.
    property int windowStateRevision: 0
    readonly property bool windowMaximized: windowStateRevision >= 0 && root.Window.window && root.Window.window.visibility === Window.Maximized

    Connections {
        target: root.Window.window
        function onWindowStateChanged(): void {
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
                onClicked: root.resourcesRequested()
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
                onClicked: root.settingsRequested()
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
                onClicked: root.Window.window.showMinimized()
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
                    const window = root.Window.window;
                    console.debug("maximized", window.visibility);
                    if (window.visibility === Window.Maximized)
                        window.showNormal();
                    else
                        window.showMaximized();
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
                    // The click returns before the application quits.
                    root.quitRequested();
                    Qt.callLater(Qt.quit); // qmllint disable type
                }
            }
        }
    }
}
