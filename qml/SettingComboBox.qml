import QtQuick
import QtQuick.Controls
import KelvaraModule

// A combo box over one device setting: it shows the entry whose index is the property's value
// (none for a value out of range) and follows every change of it. Only the user's own choice of
// another entry than the device's acts: the box writes the property, then emits chosen, on which
// the page sends the command. A reading that moves the box sends nothing.
ComboBox {
    id: box

    // The object holding the setting and the setting's name; without an object the box does nothing.
    property QtObject source: null
    property string propertyName
    // Shown while there is no object.
    property int noDeviceValue: -1
    property int deviceValue: source ? source[propertyName] : noDeviceValue

    signal chosen(int index)

    function follow(): void {
        currentIndex = Qt.binding(() => box.deviceValue);
    }

    currentIndex: deviceValue
    // A list opened for one device's setting closes when the box reads another's (or none), so no
    // entry picked afterwards reaches a device it was not opened for.
    onSourceChanged: popup.close()
    font.bold: true
    background: Rectangle {
        color: Style.comboBoxColor
    }
    // The arrow keys change a focused box: the frame shows which one.
    FocusFrame {}
    indicator: Image {
        x: box.width - width - 10
        y: box.topPadding + (box.availableHeight - height) / 2
        width: 20
        height: 20
        fillMode: Image.PreserveAspectFit
        mipmap: true
        source: box.popup.visible ? "assets/icons/OpenedComboBox.png" : "assets/icons/ClosedComboBox.png"
    }

    onActivated: index => {
        const target = source;
        if (!target || index === deviceValue) {
            follow();
            return;
        }
        target[propertyName] = index;
        // Some settings store without a change signal: read the stored value again.
        deviceValue = Qt.binding(() => box.source ? box.source[box.propertyName] : box.noDeviceValue);
        follow();
        chosen(index);
    }
}
