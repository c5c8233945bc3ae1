import QtQuick

// Details of a Larch capture device. The values follow the device's objects without checks: a
// missing object leaves its row empty and the engine reports it.
DetailsView {
    id: root

    picture: "../../Images/Hazel.png"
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
    videoRows: [
        DetailRow {
            label: qsTr("(1)USB Input:")
            value: root.device.IOVideoDetails.inputs[0].videoInfo
        },
        DetailRow {
            label: qsTr("(2)USB Input:")
            value: root.device.IOVideoDetails.inputs[1].videoInfo
        },
        DetailRow {
            label: qsTr("(3)HDMI Input:")
            value: root.device.IOVideoDetails.inputs[2].videoInfo
        },
        DetailRow {
            label: qsTr("HDMI Output:")
            value: root.device.IOVideoDetails.inputs[3].videoInfo
        }
    ]
}
