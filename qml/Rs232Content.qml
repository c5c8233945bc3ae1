import QtQuick
import QtQuick.Layouts
import KelvaraModule
import Kelvara.ApplicationController
import Kelvara.Devices
import "SettingCommands.js" as Commands

// RS-232: the baud rate of the device's serial port. The box's index is the rate's number.
ColumnLayout {
    id: content

    // The selected device, null while none is selected; its settings are a Juniper switcher's,
    // and another model has none.
    property PeltraxDevice device: null
    readonly property PeltraxJuniper switcher: device as PeltraxJuniper

    spacing: 0

    Text {
        Layout.leftMargin: Style.subSectionTextLeftMargin
        Layout.topMargin: 10
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        text: qsTr("Baud rate")
        font.bold: true
        color: Style.fontColor
    }

    SettingComboBox {
        id: baudRateComboBox
        objectName: "baudRateComboBox"
        Layout.preferredWidth: 300
        Layout.preferredHeight: 40
        Layout.leftMargin: 90
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        model: ["9600", "19200", "38400", "115200"]
        source: content.switcher
        propertyName: "rs232BaudRate"
        // Without a device the box shows its first entry.
        noDeviceValue: 0
        onChosen: index => ApplicationController.sendSetting(Commands.baudRate(index))
    }
}
