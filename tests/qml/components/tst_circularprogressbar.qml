import QtQuick
import QtTest
import KelvaraModule

Rectangle {
    id: host
    width: 300
    height: 300
    color: "white"

    Component {
        id: ringComponent
        CircularProgressBar {}
    }

    SignalSpy {
        id: paintSpy
        signalName: "painted"
    }

    TestCase {
        name: "CircularProgressBar"
        when: windowShown

        function isColor(pixel, expected) {
            const tolerance = 0.1;
            return Math.abs(pixel.r - expected.r) < tolerance && Math.abs(pixel.g - expected.g) < tolerance && Math.abs(pixel.b - expected.b) < tolerance;
        }

        function test_defaults() {
            const ring = createTemporaryObject(ringComponent, host);
            compare(ring.width, 100);
            compare(ring.height, 100);
            compare(ring.lineWidth, 12);
            compare(ring.value, 0);
            compare(ring.animationDuration, 1000);
            compare(ring.primaryColor, Qt.color("#4daf50"));
            compare(ring.secondaryColor, Qt.color("#e0e0e0"));
        }

        function test_sizeFollowsProperty() {
            const ring = createTemporaryObject(ringComponent, host, {
                "size": 70,
                "lineWidth": 8
            });
            compare(ring.width, 70);
            compare(ring.height, 70);
        }

        function test_animationRestartsFromReachedAngle() {
            const ring = createTemporaryObject(ringComponent, host);
            const canvas = findChild(ring, "canvas");
            ring.value = 1;
            tryVerify(() => canvas.degree > 90, 2000);
            const reached = canvas.degree;
            ring.value = 0;
            // The new sweep starts where the previous one was, not at 360.
            verify(canvas.degree <= reached + 30);
            tryCompare(canvas, "degree", 0, 2000);
        }

        function test_pixels_data() {
            // Radius 38 for the defaults: the stroke is centred 12 px inside the edge.
            return [
                { tag: "quarter: top is progress", value: 0.25, x: 50, y: 12, progress: true },
                { tag: "quarter: right is progress", value: 0.25, x: 88, y: 50, progress: true },
                { tag: "quarter: bottom is background", value: 0.25, x: 50, y: 88, progress: false },
                { tag: "quarter: left is background", value: 0.25, x: 12, y: 50, progress: false },
                { tag: "three quarters: bottom is progress", value: 0.75, x: 50, y: 88, progress: true },
                { tag: "three quarters: left is background", value: 0.7, x: 12, y: 50, progress: false },
                { tag: "empty: right is background", value: 0, x: 88, y: 50, progress: false }
            ];
        }

        function test_pixels(data) {
            const ring = createTemporaryObject(ringComponent, host, {
                "animationDuration": 0
            });
            const canvas = findChild(ring, "canvas");
            ring.value = data.value;
            tryCompare(canvas, "degree", data.value * 360);
            waitForRendering(ring);
            const image = grabImage(ring);
            const pixel = image.pixel(data.x, data.y);
            verify(isColor(pixel, data.progress ? ring.primaryColor : ring.secondaryColor), "pixel " + pixel);
            // The centre and the corner stay unpainted.
            verify(isColor(image.pixel(50, 50), Qt.color("white")));
            verify(isColor(image.pixel(1, 1), Qt.color("white")));
        }

        function test_repaintsOnlyWhileTheAngleChanges() {
            const ring = createTemporaryObject(ringComponent, host, {
                "animationDuration": 100
            });
            const canvas = findChild(ring, "canvas");
            ring.value = 0.5;
            tryCompare(canvas, "degree", 180);
            waitForRendering(ring);
            paintSpy.target = canvas;
            paintSpy.clear();
            wait(300);
            compare(paintSpy.count, 0);
        }
    }
}
