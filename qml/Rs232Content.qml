import QtQuick
import QtQuick.Layouts
import KelvaraModule
import "Commands.js" as Commands
import Kelvara

// RS-232: the baud rate of the device's serial port. The box's index is the rate's number.
ColumnLayout {
    id: content

    // The selected room switcher, null while none is selected.
    property var device: null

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
        // A rate the box has no entry for shows no entry.
        currentIndex: {
            if (!content.device)
                return 0;
            const rate = content.device.rs232BaudRate;
            return rate >= 0 && rate < count ? rate : -1;
        }
        // Only the user's own choice of another rate writes and sends.
        onActivated: index => {
            if (!content.device || index === content.device.rs232BaudRate)
                return;
            content.device.rs232BaudRate = index;
            ApplicationController.sendUartCommand(Commands.baudRate(index));
        }
    }
}
