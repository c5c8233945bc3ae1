import QtQuick
import QtQuick.Controls
import KelvaraModule

// A combo box of one device setting: white, bold, with our own chevron as its indicator.
ComboBox {
    id: box

    font.bold: true
    background: Rectangle {
        color: Style.comboBoxColor
    }
    indicator: Image {
        x: box.width - width - 10
        y: box.topPadding + (box.availableHeight - height) / 2
        source: box.popup.visible ? "assets/icons/OpenedComboBox.png" : "assets/icons/ClosedComboBox.png"
    }
}
