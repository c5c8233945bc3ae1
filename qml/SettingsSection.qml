import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts
import QtQuick.Dialogs
import QtCore
import Kelvara.ApplicationController
import KelvaraModule
import "SettingCommands.js" as Commands

// Page of the SETTINGS tab: the room switcher's configuration, video and CEC display control.
// Every control writes its property on the window's selectedDevice first, then sends its command.
Item {
    id: root

    SectionFrame {
        id: statusLayout
        objectName: "statusLayout"
        anchors.fill: parent

        CollapsibleMenu {
            id: configurationMenu
            title: qsTr("DEVICE CONFIGURATION")
            headerName: "configurationbutton"
            dropDownName: "firstSettingButtonDropDownArea"
            separatorName: "firstSettingSeparator"

            ColumnLayout {
                id: content
                objectName: "content"
                width: parent.width
            }
        }

        CollapsibleMenu {
            id: videoMenu
            title: qsTr("VIDEO")
            headerName: "videoButton"
            dropDownName: "secondSettingButtonDropDownArea"
            separatorName: "secondSettingSeparator"
            closedHeight: 0
            animated: false

            ColumnLayout {
                id: contentExpandableArea
                objectName: "contentExpandableArea"
                width: parent.width
            }
        }

        CollapsibleMenu {
            id: displayControlMenu
            title: qsTr("CEC DISPLAY CONTROL")
            headerName: "displayControlButton"
            dropDownName: "dropDownCECDisplayControlArea"
            separatorName: "thirdSettingSeparator"
            closedHeight: 0
            animated: false
            hideSeparatorWhenOpen: true
            openStateName: "closeCECDisplayControl"

            RowLayout {
                id: displayControlcontentExpandableArea
                objectName: "displayControlcontentExpandableArea"
                x: 50
                spacing: 25
            }
        }
    }
}
