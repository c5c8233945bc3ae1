import QtQuick

// Details of a room switcher: its picture and firmware, no video frame. The values follow the
// device's objects without checks: a missing object leaves its row empty and the engine reports it.
DetailsView {
    id: root

    picture: "../../Images/Juniper.png"
    name: root.device.product.name
    firmwareRows: [
        DetailRow {
            label: qsTr("USB controller:")
            value: root.device.firmware.USBControllerVersion
        },
        DetailRow {
            label: qsTr("MAC Address:")
            value: root.device.product.MACAddress
        },
        DetailRow {
            label: qsTr("IP Address:")
            value: root.device.product.IPAddress
        },
        DetailRow {
            label: qsTr("USB Speed:")
            value: root.device.firmware.USBSpeed
        },
        DetailRow {
            label: qsTr("PID:")
            value: root.device.product.productID
        },
        DetailRow {
            label: qsTr("Serial number:")
            value: root.device.product.serialNumber
        }
    ]
}
