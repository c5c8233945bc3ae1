import QtQuick

// Details of a Rowan capture device. Every value is empty while no device is set; past that, the
// values follow the device's objects without checks.
DetailsView {
    id: root

    picture: "../../Images/rowan.png"
    name: root.device ? root.device.product.name : ""
    firmwareRows: [
        DetailRow {
            label: qsTr("USB controller:")
            value: root.device ? root.device.firmware.USBControllerVersion : ""
        },
        DetailRow {
            label: qsTr("MAC Address:")
            value: root.device ? root.device.product.MACAddress : ""
        },
        DetailRow {
            label: qsTr("IP Address:")
            value: root.device ? root.device.product.IPAddress : ""
        },
        DetailRow {
            label: qsTr("PID:")
            value: root.device ? root.device.product.productID : ""
        },
        DetailRow {
            label: qsTr("Serial number:")
            value: root.device ? root.device.product.serialNumber : ""
        }
    ]
    videoRows: [
        DetailRow {
            label: qsTr("Video Input:")
            value: root.device ? root.device.IOVideoDetails.inputs[0].videoInfo : ""
        },
        DetailRow {
            label: qsTr("Video Ouput:")
            value: root.device ? root.device.IOVideoDetails.inputs[1].videoInfo : ""
        }
    ]
}
