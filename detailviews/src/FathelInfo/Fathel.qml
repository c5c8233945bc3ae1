import QtQuick

// The details of one device: the view of its model, or a pulsing message once the host has said
// there is no device. The view is chosen and loaded only when `device` changes; the states never
// touch the Loader's source, so that leaving "No Device" cannot destroy a view just loaded.
Rectangle {
    id: detailPanel

    property var device

    color: "gray"
    width: 330 + 20
    anchors.right: parent.right
    anchors.top: parent.top
    anchors.margins: 10

    onDeviceChanged: {
        detailsLoader.source = "";
        if (device === null || device === undefined)
            return;
        const file = "Details/Device" + device.product.type + "Details.qml";
        detailsLoader.setSource(Qt.resolvedUrl(file), {
            "device": device,
            "backgroundColor": String(detailPanel.color)
        });
    }

    Text {
        id: noDevice

        objectName: "noDevice"
        text: "No Device Selected!"
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 40
        anchors.centerIn: parent
        visible: false

        SequentialAnimation {
            objectName: "pulse"
            running: noDevice.visible
            loops: Animation.Infinite

            NumberAnimation {
                target: noDevice
                property: "opacity"
                from: 0
                to: 1
                duration: 1500
                easing.type: Easing.InOutCubic
            }
            NumberAnimation {
                target: noDevice
                property: "opacity"
                from: 1
                to: 0
                duration: 1500
                easing.type: Easing.InOutCubic
            }
        }
    }

    Loader {
        id: detailsLoader

        objectName: "detailsLoader"
        width: 330
        // The view fills the Loader, so the Loader takes the view's own height.
        height: item ? (item as Item).implicitHeight : 0
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        visible: false
    }

    states: [
        State {
            name: "No Device"
            when: detailPanel.device === null

            PropertyChanges {
                target: noDevice
                visible: true
            }
            PropertyChanges {
                target: detailPanel
                height: 300
            }
            PropertyChanges {
                target: detailsLoader
                visible: false
            }
        },
        State {
            name: "Device Selected"
            when: detailPanel.device !== null

            PropertyChanges {
                target: detailsLoader
                visible: true
            }
            PropertyChanges {
                target: noDevice
                visible: false
            }
            // Bound, not left to the default: leaving "No Device" would otherwise restore the
            // height as it stood before, a fixed number.
            PropertyChanges {
                target: detailPanel
                implicitHeight: detailsLoader.item ? (detailsLoader.item as Item).implicitHeight + 20 : 0
                height: detailPanel.implicitHeight
            }
        }
    ]
}
