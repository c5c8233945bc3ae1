import QtQuick
import QtQuick.Layouts
import Kelvara.ApplicationController
import Kelvara.Devices
import "SettingCommands.js" as Commands

// SECURITY: the device's Telnet and HTTP servers, each switched on or off.
RowLayout {
    id: content

    // The selected device, null while none is selected; its settings are a Juniper switcher's,
    // and another model has none.
    property PeltraxDevice device: null
    readonly property PeltraxJuniper switcher: device as PeltraxJuniper

    component ServerSwitch: ColumnLayout {
        id: serverSwitch

        required property string caption
        required property string objectPrefix
        // Whether a device is selected and the server is known to be on, or off.
        required property bool isOn
        required property bool isOff
        signal switched(bool on)

        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        spacing: 0

        CaptionBar {
            Layout.preferredWidth: 300
            Layout.preferredHeight: 45
            Layout.leftMargin: 90
            Layout.topMargin: 10
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
            caption: serverSwitch.caption
        }

        RowLayout {
            spacing: 6

            ChoiceButton {
                objectName: serverSwitch.objectPrefix + "On"
                Layout.preferredWidth: 147
                Layout.preferredHeight: 45
                Layout.leftMargin: 90
                Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                text: qsTr("On")
                lightStyle: true
                selected: serverSwitch.isOn
                onTriggered: serverSwitch.switched(true)
            }

            ChoiceButton {
                objectName: serverSwitch.objectPrefix + "Off"
                Layout.preferredWidth: 147
                Layout.preferredHeight: 45
                text: qsTr("Off")
                lightStyle: true
                selected: serverSwitch.isOff
                onTriggered: serverSwitch.switched(false)
            }
        }
    }

    ServerSwitch {
        caption: qsTr("Telnet connection")
        objectPrefix: "telnet"
        isOn: !!content.switcher && content.switcher.telnetEnabledKnown && content.switcher.telnetEnabled
        isOff: !!content.switcher && content.switcher.telnetEnabledKnown && !content.switcher.telnetEnabled
        onSwitched: on => {
            if (!content.switcher)
                return;
            content.switcher.telnetEnabled = on;
            ApplicationController.sendSetting(Commands.telnet(on));
        }
    }

    ServerSwitch {
        caption: qsTr("HTTP server")
        objectPrefix: "http"
        isOn: !!content.switcher && content.switcher.httpEnabledKnown && content.switcher.httpEnabled
        isOff: !!content.switcher && content.switcher.httpEnabledKnown && !content.switcher.httpEnabled
        onSwitched: on => {
            if (!content.switcher)
                return;
            content.switcher.httpEnabled = on;
            ApplicationController.sendSetting(Commands.http(on));
        }
    }
}
