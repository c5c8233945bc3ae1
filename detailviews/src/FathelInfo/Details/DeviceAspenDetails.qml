import QtQuick

// Details of an Aspen capture device. Every value falls back to an empty text (the EDID version to
// "Not Detected") while an object on its way is missing, so a half-filled device shows no errors.
DetailsView {
    id: root

    picture: "../../Images/Aspen.png"
    name: root.device?.product?.name ?? ""
    firmwareRows: [
        DetailRow {
            label: qsTr("USB controller:")
            value: root.device?.firmware?.USBControllerVersion ?? ""
        },
        DetailRow {
            label: qsTr("USB Serial Number:")
            value: root.device?.firmware?.USBControllerSerialNumber ?? ""
        },
        DetailRow {
            label: qsTr("USB Speed:")
            value: root.device?.firmware?.USBSpeed ?? ""
        },
        DetailRow {
            label: qsTr("USB Resolution:")
            value: root.device?.firmware?.USBResolution ?? ""
        },
        DetailRow {
            label: qsTr("Video processor:")
            value: root.device?.firmware?.videoProcessorVersion ?? ""
        },
        DetailRow {
            label: qsTr("EDID:")
            value: root.device?.firmware ? String(root.device.firmware.EDIDVersion) : qsTr("Not Detected")
        },
        DetailRow {
            label: qsTr("PID:")
            value: root.device?.product?.productID ?? ""
        },
        DetailRow {
            label: qsTr("Generation version:")
            value: root.device?.firmware?.generationVersion ?? ""
        },
        DetailRow {
            label: qsTr("Serial Number:")
            value: root.device?.product?.serialNumber ?? ""
        }
    ]
    videoRows: [
        DetailRow {
            label: qsTr("Video Input:")
            value: root.device?.IOVideoDetails?.inputs[0]?.videoInfo ?? ""
        }
    ]
}
