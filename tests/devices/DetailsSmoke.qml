import QtQml

QtObject {
    // The device object, handed in by the test; its types are not registered with QML.
    required property var device

    readonly property string productType: device.details.product.type
    readonly property string productId: device.details.product.productID
    readonly property string ipAddress: device.details.product.IPAddress
    readonly property int operationModeValue: device.details.product.operationModeValue
    readonly property string operationMode: device.details.product.operationMode
    readonly property string firmwareVersion: device.details.firmware.version
    readonly property string usbControllerVersion: device.details.firmware.USBControllerVersion
    readonly property int inputCount: device.details.IOVideoDetailsInputs.inputs.length
    readonly property string firstInputVideo: device.details.IOVideoDetailsInputs.inputs[0].videoInfo
    readonly property string roomPcEdid: device.details.IOVideoDetailsInputs.inputs[2].ioVideoEDIDMode
    readonly property string outputHdcp: device.details.IOVideoDetailsOutputs.inputs[1].ioVideoHDCPMode
    readonly property int firstInputWidth: device.details.IOVideoDetailsInputs.inputs[0].width
    readonly property real firstInputRate: device.details.IOVideoDetailsInputs.inputs[0].framerate
    readonly property string firstInputPortType: device.details.IOVideoDetailsInputs.inputs[0].port.type
    readonly property string hidPath: device.details.HIDInfo.path
    readonly property int voutLevel: device.voutLevel
    readonly property string shareVideo: device.ShareVideoOutput.videoInfo
}
