import QtQuick
import QtQuick.Layouts
import Kelvara.ApplicationController
import Kelvara.Devices
import "SettingCommands.js" as Commands

// CEC DISPLAY CONTROL: the display's power and volume as its remote control sends them, and
// whether the device powers the display on and off by itself.
RowLayout {
    id: content

    // The selected device, null while none is selected; its settings are a Juniper switcher's,
    // and another model has none.
    property PeltraxDevice device: null
    readonly property PeltraxJuniper switcher: device as PeltraxJuniper

    spacing: 25

    function setAutoCecPower(on: bool): void {
        if (!content.switcher)
            return;
        content.switcher.autoHdmiCecPwr = on;
        ApplicationController.sendSetting(Commands.autoCecPower(on));
    }

    // A key of the display's remote control: no state, one command per click.
    component RemoteKey: ChoiceButton {
        Layout.preferredHeight: 45
        lightStyle: true
        highlightText: true
    }

    component VolumeKey: RemoteKey {
        id: volumeKey

        property string icon

        Layout.preferredWidth: 97

        Image {
            anchors.fill: parent
            anchors.margins: 2
            fillMode: Image.PreserveAspectFit
            mipmap: true
            source: "assets/icons/" + volumeKey.icon + (volumeKey.hovered ? "-highlight.svg" : ".svg")
        }
    }

    component CecGroupTitle: CaptionBar {
        Layout.preferredWidth: 300
        Layout.preferredHeight: 45
        Layout.topMargin: 10
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
    }

    ColumnLayout {
        Layout.fillWidth: false

        CecGroupTitle {
            caption: qsTr("Power")
        }
        RowLayout {
            spacing: 6

            RemoteKey {
                objectName: "cecPowerOn"
                Layout.preferredWidth: 147
                Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                text: qsTr("On")
                onTriggered: ApplicationController.sendUartCommand(Commands.cecPower(true))
            }
            RemoteKey {
                objectName: "cecPowerOff"
                Layout.preferredWidth: 147
                text: qsTr("Off")
                onTriggered: ApplicationController.sendUartCommand(Commands.cecPower(false))
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: false

        CecGroupTitle {
            caption: qsTr("Volume")
        }
        RowLayout {
            spacing: 5

            VolumeKey {
                objectName: "cecVolumeUp"
                Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                icon: "volume-up"
                onTriggered: ApplicationController.sendUartCommand(Commands.cecVolumeUp())
            }
            VolumeKey {
                objectName: "cecVolumeDown"
                icon: "volume-down"
                onTriggered: ApplicationController.sendUartCommand(Commands.cecVolumeDown())
            }
            RemoteKey {
                objectName: "cecMute"
                Layout.preferredWidth: 97
                text: qsTr("Mute")
                onTriggered: ApplicationController.sendUartCommand(Commands.cecToggleMute())
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true

        CecGroupTitle {
            caption: qsTr("Automatic CEC power")
        }
        RowLayout {
            spacing: 6

            ChoiceButton {
                objectName: "autoCecPowerOn"
                Layout.preferredWidth: 147
                Layout.preferredHeight: 45
                Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                text: qsTr("On")
                lightStyle: true
                highlightText: true
                selected: !!content.switcher && content.switcher.autoHdmiCecPwrKnown && content.switcher.autoHdmiCecPwr
                onTriggered: content.setAutoCecPower(true)
            }
            ChoiceButton {
                objectName: "autoCecPowerOff"
                Layout.preferredWidth: 147
                Layout.preferredHeight: 45
                text: qsTr("Off")
                lightStyle: true
                highlightText: true
                selected: !!content.switcher && content.switcher.autoHdmiCecPwrKnown && !content.switcher.autoHdmiCecPwr
                onTriggered: content.setAutoCecPower(false)
            }
        }
    }
}
