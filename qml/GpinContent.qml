import QtQuick
import QtQuick.Layouts
import Kelvara.ApplicationController
import Kelvara.Devices
import "SettingCommands.js" as Commands

// GPI: the function of each of the device's two GPI inputs, and the level of its VOUT output.
ColumnLayout {
    id: content
    objectName: "contentGpin"

    // The selected device, null while none is selected; its settings are a Juniper switcher's,
    // and another model has none.
    property PeltraxDevice device: null
    readonly property PeltraxJuniper switcher: device as PeltraxJuniper

    spacing: 0

    // One choice of a ChoiceRow, within the row's bounds.
    component ChoiceRowButton: ChoiceButton {
        required property var modelData
        property real narrowest: 0
        property real widest: 0
        // The text's natural width with its padding, within the bounds.
        readonly property real naturalWidth: Math.max(narrowest, Math.min(label.implicitWidth, widest))

        Layout.preferredHeight: 80
        Layout.minimumWidth: narrowest
        Layout.maximumWidth: widest
        Layout.preferredWidth: naturalWidth
        text: modelData.text
        label.textFormat: Text.StyledText
        label.leftPadding: modelData.padding
        label.rightPadding: modelData.padding
        label.wrapMode: modelData.wrap ? Text.WordWrap : Text.NoWrap
    }

    // One row of choices for one device property; each choice is
    // { text, value, padding, wrap }.
    component ChoiceRow: RowLayout {
        id: row

        required property string objectPrefix
        required property var choices
        // The device property's value, undefined while no device is selected.
        required property var current
        signal chosen(int value)

        readonly property real narrowestButton: 170
        readonly property real widestButton: 200
        // The buttons at their natural widths with the spacing after each: what the row needs.
        readonly property real naturalWidth: {
            let width = 0;
            for (let i = 0; i < buttons.count; ++i)
                width += row.buttonWidth(buttons.itemAt(i)) + spacing;
            return width;
        }

        // A button's natural width; a button not built yet takes the narrowest.
        function buttonWidth(button: ChoiceRowButton): real {
            return button ? button.naturalWidth : row.narrowestButton;
        }

        // The row's bounds, name and value reach each button from here, as a delegate reaches
        // nothing of the row.
        function wireButton(index: int, button: ChoiceRowButton): void {
            const value = row.choices[index].value;
            button.objectName = row.objectPrefix + value;
            button.narrowest = row.narrowestButton;
            button.widest = row.widestButton;
            button.selected = Qt.binding(() => row.current === value);
            button.triggered.connect(() => row.chosen(value));
        }

        Layout.fillWidth: true
        Layout.preferredWidth: naturalWidth
        Layout.preferredHeight: 80
        Layout.leftMargin: 50
        spacing: 25

        Repeater {
            id: buttons
            model: row.choices

            ChoiceRowButton {}

            onItemAdded: (index, item) => row.wireButton(index, item)
        }

        // Takes the rest of the row, so the buttons keep their own widths.
        Item {
            Layout.fillWidth: true
        }
    }

    SubSectionTitle {
        text: qsTr("GPI1")
    }

    ChoiceRow {
        objectPrefix: "gpi1Choice"
        choices: [
            { text: qsTr("BYOM mode control"), value: 1, padding: 20, wrap: true },
            { text: qsTr("USB host control"), value: 2, padding: 20, wrap: true },
            { text: qsTr("Display-Out video<br/>source control"), value: 3, padding: 20, wrap: true },
            { text: qsTr("Share-Out video<br/>source control"), value: 4, padding: 20, wrap: true },
            { text: qsTr("None"), value: 0, padding: 20, wrap: true }
        ]
        current: content.switcher ? content.switcher.gpin1Mode : undefined
        onChosen: value => {
            if (!content.switcher)
                return;
            content.switcher.gpin1Mode = value;
            ApplicationController.sendSetting(Commands.gpiFunction(1, value));
        }
    }

    SubSectionSeparator {
        pageWidth: content.width
    }

    SubSectionTitle {
        text: qsTr("GPI2")
    }

    ChoiceRow {
        objectPrefix: "gpi2Choice"
        choices: [
            { text: qsTr("BYOM mode control"), value: 1, padding: 20, wrap: true },
            { text: qsTr("USB host control"), value: 2, padding: 20, wrap: true },
            { text: qsTr("Display-Out video<br/>source control"), value: 3, padding: 20, wrap: false },
            { text: qsTr("Share-Out video<br/>source control"), value: 4, padding: 20, wrap: false },
            { text: qsTr("None"), value: 0, padding: 0, wrap: false }
        ]
        current: content.switcher ? content.switcher.gpin2Mode : undefined
        onChosen: value => {
            if (!content.switcher)
                return;
            content.switcher.gpin2Mode = value;
            ApplicationController.sendSetting(Commands.gpiFunction(2, value));
        }
    }

    SubSectionSeparator {
        pageWidth: content.width
    }

    SubSectionTitle {
        text: qsTr("VOUT")
    }

    ChoiceRow {
        objectPrefix: "voutChoice"
        choices: [
            { text: qsTr("Controlled by firmware"), value: 0, padding: 10, wrap: false },
            { text: qsTr("Logic-low"), value: 1, padding: 20, wrap: false },
            { text: qsTr("Logic-high"), value: 2, padding: 20, wrap: false }
        ]
        current: content.switcher ? content.switcher.voutLevel : undefined
        onChosen: value => {
            if (!content.switcher)
                return;
            content.switcher.voutLevel = value;
            ApplicationController.sendSetting(Commands.vout(value));
        }
    }
}
