import QtQuick

// A progress ring: a full ring in secondaryColor and, over it, an arc in primaryColor that grows
// clockwise from twelve o'clock and sweeps to each new value over animationDuration.
Item {
    id: root

    property int size: 100
    property int lineWidth: 12
    property real value: 0
    property color primaryColor: "#4daf50"
    property color secondaryColor: "#e0e0e0"
    property int animationDuration: 1000

    width: size
    height: size

    Canvas {
        id: canvas
        objectName: "canvas"

        property real degree: root.value * 360

        anchors.fill: parent
        antialiasing: true

        Behavior on degree {
            NumberAnimation {
                duration: root.animationDuration
            }
        }

        onDegreeChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d");
            const x = root.width / 2;
            const y = root.height / 2;
            const radius = root.size / 2 - root.lineWidth;
            const toRadians = Math.PI / 180;
            const startAngle = 270 * toRadians;
            const fullAngle = (270 + 360) * toRadians;
            const progressAngle = (270 + degree) * toRadians;

            ctx.reset();
            ctx.lineCap = "round";
            ctx.lineWidth = root.lineWidth;

            ctx.beginPath();
            ctx.arc(x, y, radius, startAngle, fullAngle);
            ctx.strokeStyle = root.secondaryColor;
            ctx.stroke();

            ctx.beginPath();
            ctx.arc(x, y, radius, startAngle, progressAngle);
            ctx.strokeStyle = root.primaryColor;
            ctx.stroke();
        }
    }
}
