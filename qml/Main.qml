import QtQuick
import QtQuick.Window
import KelvaraModule

Window {
    id: main
    width: 1280
    height: 800
    visible: true
    color: Style.background
    title: "Kelvara " + version
}
