import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KelvaraModule
import Kelvara.ApplicationController
import "SettingCommands.js" as Commands

// NETWORK: the device's address, mask and gateway, and the choice between DHCP and a static
// address typed into the form.
ColumnLayout {
    id: content

    // The selected room switcher, null while none is selected.
    property var device: null
    readonly property var product: device ? device.details.product : null

    // Until the first press of "DHCP" or "Static" the device's IP mode decides which form shows;
    // the press replaces these bindings with plain values, for that device only: another device
    // (or none) brings them back.
    property bool staticFormShown: modeShows(0)
    property bool dhcpViewShown: modeShows(1)

    function modeShows(mode) {
        return !!product && product.IPMode === mode;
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

    component AddressField: TextField {
        Layout.leftMargin: 30
        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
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
                ApplicationController.sendUartCommand(Commands.networkDhcp());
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
                onTriggered: {
                    if (!content.device)
                        return;
                    content.product.IPMode = 0;
                    ApplicationController.sendUartCommand(
                        Commands.networkStatic(staticIpMenuIpTextField.text, staticIpMenuMaskTextField.text,
                                               staticIpMenuGatewayTextField.text));
                }
            }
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
