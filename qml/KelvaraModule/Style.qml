pragma Singleton
import QtQuick

QtObject {
    readonly property color background: "#1e1e1e"
}
