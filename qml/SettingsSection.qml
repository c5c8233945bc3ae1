import QtQuick 2.15
import Kelvara.Devices

// Page of the SETTINGS tab: the room switcher's configuration, video and CEC display control.
// Every setting control writes its property on the device first, then sends its command; nothing
// is sent while the page loads or when a reading moves a control.
Item {
    id: root

    // The device the page shows, as the window gives it; null while none is selected.
    property PeltraxDevice device: null
    readonly property Product product: device ? device.details.product : null

    // Uploads the user EDID file chosen for a video input column (see VideoContent).
    function applyUserEdid(column: int): void {
        contentExpandableArea.applyUserEdid(column);
    }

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

            DeviceConfigurationContent {
                id: content
                objectName: "content"
                width: parent.width
                device: root.device
                product: root.product
                pageWidth: statusLayout.width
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

            VideoContent {
                id: contentExpandableArea
                objectName: "contentExpandableArea"
                width: parent.width
                device: root.device
                product: root.product
                pageWidth: statusLayout.width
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

            CecContent {
                id: displayControlcontentExpandableArea
                objectName: "displayControlcontentExpandableArea"
                x: 50
                device: root.device
            }
        }
    }
}
