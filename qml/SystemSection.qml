import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts
import QtQuick.Dialogs
import QtCore
import Kelvara.ApplicationController
import Kelvara.SystemSectionController
import Kelvara.DeviceUpdaterFactory
import KelvaraModule
import "SettingCommands.js" as Commands

// Page of the SYSTEM tab: security, network, RS-232, GPI and VOUT settings, and the firmware update.
Item {
    id: root

    // The menu shown open when the page is created: 1 SECURITY, 2 NETWORK, 3 RS-232, 4 GPI,
    // 5 UPDATE; any other number leaves every menu closed. Read only at creation.
    property int defaultSectionExpanded: 0
    // With the UPDATE menu open at creation, ask for the firmware package at once.
    property bool runManualUpdate: false

    SectionFrame {
        id: systemLayout
        objectName: "systemLayout"
        anchors.fill: parent

        // SECURITY
        CollapsibleMenu {
            id: securityMenu
            title: qsTr("SECURITY")
            headerName: "securityDropDownbutton"
            dropDownName: "dropDownSecurityControlArea"
            separatorName: "securitySeparator"
            openStateName: "closeSecurityDropDownArea"
            Component.onCompleted: open = root.defaultSectionExpanded === 1

            ColumnLayout {
                id: contentSecurity
                objectName: "contentSecurity"
                width: parent.width
            }
        }

        // NETWORK
        CollapsibleMenu {
            id: networkMenu
            title: qsTr("NETWORK")
            headerName: "networkDropDownbutton"
            dropDownName: "dropDownNetworkControlArea"
            separatorName: "networkSeparator"
            openStateName: "closeNetworkDropDownArea"
            largeTitle: false
            Component.onCompleted: open = root.defaultSectionExpanded === 2

            ColumnLayout {
                id: contentNetwork
                objectName: "contentNetwork"
                width: parent.width
            }
        }

        // RS-232
        CollapsibleMenu {
            id: rs232Menu
            title: qsTr("RS-232")
            headerName: "rs232DropDownButton"
            dropDownName: "dropDownRs232ControlArea"
            separatorName: "rs232Separator"
            openStateName: "closeRs232DropDownArea"
            largeTitle: false
            animated: false
            Component.onCompleted: open = root.defaultSectionExpanded === 3

            ColumnLayout {
                id: contentRs232
                objectName: "contentRs232"
                width: parent.width
            }
        }

        // GPI
        CollapsibleMenu {
            id: gpinMenu
            title: qsTr("GPI")
            headerName: "gpinDropDownbutton"
            dropDownName: "dropDownGpinControlArea"
            separatorName: "gpinSeparator"
            openStateName: "closeGpinDropDownArea"
            largeTitle: false
            Component.onCompleted: open = root.defaultSectionExpanded === 4

            ColumnLayout {
                id: contentGpin
                objectName: "contentGpin"
                width: parent.width
            }
        }

        // UPDATE
        CollapsibleMenu {
            id: updateMenu
            title: qsTr("UPDATE")
            headerName: "updateDropDownbutton"
            dropDownName: "dropDownUpdateControlArea"
            separatorName: "uploadSeparator"
            openStateName: "closeUpdateDropDownAreal"
            largeTitle: false
            hideSeparatorWhenOpen: true
            Component.onCompleted: open = root.defaultSectionExpanded === 5

            ColumnLayout {
                id: contentUpdate
                objectName: "contentUpdate"
                width: parent.width
            }
        }
    }
}
