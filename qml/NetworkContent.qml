import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KelvaraModule
import Kelvara.ApplicationController
import Kelvara.Devices
import "SettingCommands.js" as Commands

// NETWORK: the device's address, mask and gateway, and the choice between DHCP and a static
// address typed into the form.
ColumnLayout {
    id: content

    // The selected room switcher, null while none is selected.
    property PeltraxDevice device: null
    readonly property Product product: device ? device.details.product : null

    // Until the first press of "DHCP" or "Static" the device's IP mode decides which form shows;
    // the press replaces these bindings with plain values, for that device only: another device
    // (or none) brings them back.
    property bool staticFormShown: modeShows(0)
    property bool dhcpViewShown: modeShows(1)

    function modeShows(mode: int): bool {
        return !!product && product.IPMode === mode;
    }

    // "Save": the three fields go out only when each is an address (the mask a subnet mask), so that
    // no blank or stray text moves or changes the command's arguments; otherwise the fields at fault
    // are marked and nothing is written or sent.
    function saveStaticAddress(): void {
        if (!content.device)
            return;
        const address = staticIpMenuIpTextField.text;
        const mask = staticIpMenuMaskTextField.text;
        const gateway = staticIpMenuGatewayTextField.text;
        const faults = Commands.staticNetworkFaults(address, mask, gateway);
        staticIpMenuIpTextField.faulty = faults.includes("address");
        staticIpMenuMaskTextField.faulty = faults.includes("mask");
        staticIpMenuGatewayTextField.faulty = faults.includes("gateway");
        if (faults.length > 0)
            return;
        content.product.IPMode = 0;
        ApplicationController.sendSetting(Commands.networkStatic(address, mask, gateway));
    }

    spacing: 0

    onDeviceChanged: {
        staticFormShown = Qt.binding(() => content.modeShows(0));
        dhcpViewShown = Qt.binding(() => content.modeShows(1));
    }

    component FieldLabel: Text {
        // One line, whole.
        Layout.preferredWidth: Math.max(90, implicitWidth)
        Layout.leftMargin: 90
        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
        color: Style.fontColor
    }

    // A field of the static form; a text that cannot be sent is framed in the error colour until
    // it is edited.
    component AddressField: TextField {
        id: field

        property bool faulty: false

        Layout.leftMargin: 30
        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
        onTextChanged: faulty = false
        background: Rectangle {
            implicitWidth: 200
            implicitHeight: 40
            color: field.palette.base
            border.width: field.faulty || field.activeFocus ? 2 : 1
            border.color: field.faulty ? Style.errorColor : field.activeFocus ? Style.accentColor : field.palette.mid
        }
    }

    component FaultLine: Text {
        required property AddressField field

        Layout.leftMargin: 90
        visible: field.faulty
        color: Style.errorColor
        textFormat: Text.PlainText
    }

    component AddressValue: Text {
        Layout.leftMargin: 40
        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
        color: Style.fontColor
        textFormat: Text.PlainText
    }

    component Rule: MenuSeparator {
        id: rule

        required property real lineWidth

        padding: 0
        Layout.topMargin: 10
        Layout.leftMargin: 90
        contentItem: Rectangle {
            implicitWidth: rule.lineWidth
            implicitHeight: Style.separatorThickness
            color: "black"
        }
    }

    Text {
        Layout.leftMargin: Style.subSectionTextLeftMargin
        Layout.topMargin: 10
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        text: qsTr("IP mode")
        font.bold: true
        color: Style.fontColor
    }

    RowLayout {
        spacing: 50

        ChoiceButton {
            objectName: "dhcpButton"
            Layout.preferredWidth: 225
            Layout.preferredHeight: 45
            Layout.leftMargin: 90
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
            text: qsTr("DHCP")
            selected: !!content.product && content.product.IPMode === 1
            onTriggered: {
                content.staticFormShown = false;
                content.dhcpViewShown = true;
                if (!content.device)
                    return;
                content.product.IPMode = 1;
                ApplicationController.sendSetting(Commands.networkDhcp());
            }
        }

        ChoiceButton {
            objectName: "staticButton"
            Layout.preferredWidth: 225
            Layout.preferredHeight: 45
            text: qsTr("Static")
            selected: !!content.product && content.product.IPMode === 0
            onTriggered: {
                content.staticFormShown = true;
                content.dhcpViewShown = false;
            }
        }
    }

    ColumnLayout {
        id: staticIpMenu
        objectName: "staticIpMenu"
        Layout.topMargin: 10
        spacing: 10
        visible: content.staticFormShown

        RowLayout {
            FieldLabel {
                text: qsTr("IP address")
            }
            AddressField {
                id: staticIpMenuIpTextField
                objectName: "staticIpMenuIpTextField"
                text: content.product ? content.product.IPAddress : ""
            }
        }

        RowLayout {
            FieldLabel {
                text: qsTr("Subnet mask")
            }
            AddressField {
                id: staticIpMenuMaskTextField
                objectName: "staticIpMenuMaskTextField"
                text: content.product ? content.product.IPSubnetMask : ""
            }
        }

        RowLayout {
            FieldLabel {
                text: qsTr("Gateway")
            }
            AddressField {
                id: staticIpMenuGatewayTextField
                objectName: "staticIpMenuGatewayTextField"
                text: content.product ? content.product.IPGateway : ""
            }
            ChoiceButton {
                objectName: "saveButton"
                Layout.preferredWidth: 140
                Layout.preferredHeight: 40
                Layout.leftMargin: 30
                text: qsTr("Save")
                // Always drawn as the selected choice, with no hover look.
                selected: true
                onTriggered: content.saveStaticAddress()
            }
        }

        // Which fields kept the form from being sent, one line each.
        FaultLine {
            objectName: "staticIpMenuIpFault"
            field: staticIpMenuIpTextField
            text: qsTr("Not sent: the IP address is not four numbers from 0 to 255.")
        }
        FaultLine {
            objectName: "staticIpMenuMaskFault"
            field: staticIpMenuMaskTextField
            text: qsTr("Not sent: the subnet mask is not a mask of four numbers from 0 to 255.")
        }
        FaultLine {
            objectName: "staticIpMenuGatewayFault"
            field: staticIpMenuGatewayTextField
            text: qsTr("Not sent: the gateway is not four numbers from 0 to 255.")
        }
    }

    ColumnLayout {
        id: dhcpIpMenu
        objectName: "dhcpIpMenu"
        spacing: 0
        visible: content.dhcpViewShown

        RowLayout {
            Layout.topMargin: 20
            FieldLabel {
                text: qsTr("IP address")
            }
            AddressValue {
                objectName: "dhcpIpAddress"
                text: content.product ? content.product.IPAddress : ""
            }
        }

        Rule {
            lineWidth: content.width - 130
        }

        RowLayout {
            Layout.topMargin: 10
            FieldLabel {
                text: qsTr("Subnet mask")
            }
            AddressValue {
                objectName: "dhcpSubnetMask"
                text: content.product ? content.product.IPSubnetMask : ""
            }
        }

        Rule {
            lineWidth: content.width - 130
        }

        RowLayout {
            Layout.topMargin: 10
            FieldLabel {
                text: qsTr("Gateway")
            }
            AddressValue {
                objectName: "dhcpGateway"
                text: content.product ? content.product.IPGateway : ""
            }
        }
    }
}
