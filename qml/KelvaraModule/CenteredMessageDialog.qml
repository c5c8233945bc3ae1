import QtQuick
import QtQuick.Controls

// A modal message in the middle of the window that only its own buttons close. Its parent is the
// window's content or its overlay, either as large as the window.
Dialog {
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 900
    height: 130
    padding: 0
    modal: true
    closePolicy: Popup.NoAutoClose
}
