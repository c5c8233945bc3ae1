import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KelvaraModule
import Kelvara

// Page of the SYSTEM tab.
Item {
    id: root

    // The menu shown open when the page is created: 1 SECURITY, 2 NETWORK, 3 RS-232, 4 GPI,
    // 5 UPDATE; any other number leaves every menu closed.
    property int defaultSectionExpanded: 0
    // With the UPDATE menu open at creation, ask for the firmware package at once.
    property bool runManualUpdate: false

    component MenuHeader: Button {
        property alias title: titleText.text
        property bool expanded: false
        property bool largeTitle: false
        signal toggled

        Layout.fillWidth: true
        Layout.preferredHeight: 45
        Layout.alignment: Qt.AlignTop
        background: Rectangle {
            color: parent.expanded ? Style.menuExpandedColor : Style.menuNotExpandedColor
        }
        contentItem: Item {
            Text {
                id: titleText
                anchors.left: parent.left
                anchors.leftMargin: Style.menuTextLeftMargin
                anchors.verticalCenter: parent.verticalCenter
                font.bold: expanded
                font.pointSize: largeTitle ? Style.menuFontPointSize : Qt.application.font.pointSize
            }
            Image {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                fillMode: Image.PreserveAspectFit
                source: expanded ? "assets/icons/ClosedMenu.png" : "assets/icons/OpenedMenu.png"
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            acceptedButtons: Qt.LeftButton
            onClicked: parent.toggled()
        }
    }

    component DropDown: Rectangle {
        property Item content
        property bool animated: true

        Layout.fillWidth: true
        Layout.preferredHeight: visible ? content.implicitHeight : 10
        color: "#E9EDF1"
        Behavior on Layout.preferredHeight {
            enabled: animated
            NumberAnimation {
                duration: 250
            }
        }
    }

    component MenuSeparatorLine: Rectangle {
        property bool expanded: false
        Layout.preferredWidth: systemLayout.width
        Layout.preferredHeight: Style.separatorThickness
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        Layout.topMargin: expanded ? Style.menuExpandedTopMargin : 0
        color: "#262626"
    }

    Rectangle {
        id: systemLayout
        anchors.fill: parent
        color: Style.section.backgroundColor

        ScrollView {
            id: scrollView
            anchors.fill: parent
            clip: true

            Flickable {
                id: flickable
                objectName: "flickable"
                anchors.fill: parent
                contentWidth: rowLayout.width
                contentHeight: Math.max(rowLayout.height, height)
                boundsBehavior: Flickable.StopAtBounds

                RowLayout {
                    id: rowLayout
                    width: flickable.width

                    ColumnLayout {
                        id: column
                        Layout.fillWidth: true
                        spacing: 0

                        MenuHeader {
                            id: securityDropDownbutton
                            objectName: "securityDropDownbutton"
                            title: qsTr("SECURITY")
                            largeTitle: true
                            expanded: dropDownSecurityControlArea.visible
                            onToggled: dropDownSecurityControlArea.visible = !dropDownSecurityControlArea.visible
                        }
                        DropDown {
                            id: dropDownSecurityControlArea
                            objectName: "dropDownSecurityControlArea"
                            visible: root.defaultSectionExpanded === 1
                            content: contentSecurity
                            SecurityContent {
                                id: contentSecurity
                                device: selectedDevice
                            }
                        }
                        MenuSeparatorLine {
                            id: securitySeparator
                            expanded: dropDownSecurityControlArea.visible
                        }

                        MenuHeader {
                            id: networkDropDownbutton
                            objectName: "networkDropDownbutton"
                            title: qsTr("NETWORK")
                            expanded: dropDownNetworkControlArea.visible
                            onToggled: dropDownNetworkControlArea.visible = !dropDownNetworkControlArea.visible
                        }
                        DropDown {
                            id: dropDownNetworkControlArea
                            objectName: "dropDownNetworkControlArea"
                            visible: root.defaultSectionExpanded === 2
                            content: contentNetwork
                            NetworkContent {
                                id: contentNetwork
                                width: parent.width
                                device: selectedDevice
                            }
                        }
                        MenuSeparatorLine {
                            id: networkSeparator
                            expanded: dropDownNetworkControlArea.visible
                        }

                        MenuHeader {
                            id: rs232DropDownButton
                            objectName: "rs232DropDownButton"
                            title: qsTr("RS-232")
                            expanded: dropDownRs232ControlArea.visible
                            onToggled: dropDownRs232ControlArea.visible = !dropDownRs232ControlArea.visible
                        }
                        DropDown {
                            id: dropDownRs232ControlArea
                            objectName: "dropDownRs232ControlArea"
                            visible: root.defaultSectionExpanded === 3
                            animated: false
                            content: contentRs232
                            Rs232Content {
                                id: contentRs232
                                device: selectedDevice
                            }
                        }
                        MenuSeparatorLine {
                            id: rs232Separator
                            expanded: dropDownRs232ControlArea.visible
                        }

                        MenuHeader {
                            id: gpinDropDownbutton
                            objectName: "gpinDropDownbutton"
                            title: qsTr("GPI")
                            expanded: dropDownGpinControlArea.visible
                            onToggled: dropDownGpinControlArea.visible = !dropDownGpinControlArea.visible
                        }
                        DropDown {
                            id: dropDownGpinControlArea
                            objectName: "dropDownGpinControlArea"
                            visible: root.defaultSectionExpanded === 4
                            content: contentGpin
                            GpinContent {
                                id: contentGpin
                                width: parent.width
                                device: selectedDevice
                            }
                        }
                        MenuSeparatorLine {
                            id: gpinSeparator
                            expanded: dropDownGpinControlArea.visible
                        }

                        Item {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.bottomMargin: 15
                        }
                    }
                }
            }
        }
    }
}
