import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KelvaraModule

// One menu of the settings and system pages: a header bar that shows and hides the drop-down under
// it, then a thin separator. The drop-down holds one content layout, declared as the menu's child,
// which gives the drop-down its height.
ColumnLayout {
    id: menu

    property alias title: titleText.text
    property bool open: false
    // The title in the menus' point size, else the application's default size.
    property bool largeTitle: true
    property real closedHeight: 10
    property bool animated: true
    // The separator hides while the menu is open, else it moves down.
    property bool hideSeparatorWhenOpen: false
    property string openStateName: "open"
    property alias headerName: header.objectName
    property alias dropDownName: dropDown.objectName
    property alias separatorName: separator.objectName
    readonly property alias header: header
    readonly property alias dropDown: dropDown
    readonly property alias separator: separator
    default property alias contents: dropDown.data
    // The width the content's rows need, open or closed.
    readonly property real rowsWidth: dropDown.content ? dropDown.content.x + dropDown.content.implicitWidth : 0

    Layout.fillWidth: true
    Layout.preferredWidth: parent ? parent.width : 0
    spacing: 0

    Button {
        id: header
        Layout.fillWidth: true
        Layout.preferredHeight: 45
        Layout.alignment: Qt.AlignTop
        padding: 0
        focusPolicy: Qt.NoFocus
        background: Rectangle {
            color: menu.open ? Style.menuExpandedColor : Style.menuNotExpandedColor
        }
        contentItem: Item {
            Text {
                id: titleText
                anchors.left: parent.left
                anchors.leftMargin: Style.menuTextLeftMargin
                anchors.verticalCenter: parent.verticalCenter
                color: Style.fontColor
                font.bold: menu.open
                font.pointSize: menu.largeTitle ? Style.menuFontPointSize : Application.font.pointSize
            }

            Image {
                objectName: "menuIcon"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                fillMode: Image.PreserveAspectFit
                mipmap: true
                source: menu.open ? "assets/icons/ClosedMenu.png" : "assets/icons/OpenedMenu.png"
            }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            acceptedButtons: Qt.LeftButton
            onClicked: menu.open = !menu.open
        }
    }

    Rectangle {
        id: dropDown

        readonly property Item content: children.length > 0 ? children[0] : null

        Layout.fillWidth: true
        Layout.preferredHeight: menu.open ? (content ? content.implicitHeight : 0) : menu.closedHeight
        Layout.alignment: Qt.AlignTop
        visible: menu.open
        clip: true
        color: "#E9EDF1"

        Behavior on Layout.preferredHeight {
            enabled: menu.animated
            NumberAnimation {
                duration: 250
            }
        }
    }

    Rectangle {
        id: separator
        Layout.fillWidth: true
        Layout.preferredHeight: Style.separatorThickness
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        Layout.topMargin: 0
        color: "#262626"

        states: State {
            name: menu.openStateName
            when: menu.open
            PropertyChanges {
                target: separator
                Layout.topMargin: menu.hideSeparatorWhenOpen ? 0 : Style.menuExpandedTopMargin
                visible: !menu.hideSeparatorWhenOpen
            }
        }
    }
}
