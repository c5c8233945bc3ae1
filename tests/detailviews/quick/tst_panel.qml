import QtQuick
import QtTest
import Peltrax.Fathel 1.0

// The panel: where it sits, which view it loads for which device, its two states and its height,
// and the pulsing message.
Rectangle {
    id: scene

    width: 800
    height: 1000
    color: "white"

    TestCase {
        id: testCase

        name: "Panel"
        when: windowShown

        Component {
            id: panelComponent
            Item {
                property alias panel: panel

                width: 800
                height: 1000

                Fathel {
                    id: panel
                }
            }
        }

        property Item panel
        property Loader loader
        property Item message
        property QtObject pulse

        function init() {
            // The devices of the last test go only now, after the views that showed them.
            rig.reset();
            panel = createTemporaryObject(panelComponent, scene).panel;
            loader = findChild(panel, "detailsLoader");
            message = findChild(panel, "noDevice");
            pulse = findChild(panel, "pulse");
            verify(loader && message && pulse);
        }

        function expectEmpty() {
            compare(panel.state, "Device Selected");
            compare(loader.item, null);
            verify(!message.visible);
            verify(!pulse.running);
            compare(panel.implicitHeight, 0);
            compare(panel.height, 0);
        }

        function expectNoDevice() {
            compare(panel.state, "No Device");
            compare(loader.item, null);
            verify(!loader.visible);
            verify(message.visible);
            verify(pulse.running);
            compare(panel.height, 300);
            fuzzyCompare(message.x + message.width / 2, panel.width / 2, 0.5);
            fuzzyCompare(message.y + message.height / 2, panel.height / 2, 0.5);
            compare(message.text, "No Device Selected!");
            compare(message.textFormat, Text.PlainText);
            verify(message.font.bold);
            compare(message.font.pixelSize, 40);
        }

        function expectView(details, model) {
            compare(panel.state, "Device Selected");
            const view = loader.item;
            verify(view, "a view");
            compare(loader.source.toString(), "qrc:/Peltrax/Fathel/src/FathelInfo/Details/Device" + model + "Details.qml");
            verify(view.device === details, "the view shows the device");
            compare(view.backgroundColor, "#808080");
            verify(loader.visible);
            verify(!message.visible);
            verify(!pulse.running);
            compare(panel.implicitHeight, view.implicitHeight + 20);
            compare(panel.height, panel.implicitHeight);
            compare(view.height, view.implicitHeight);
            return view;
        }

        function test_placement() {
            compare(panel.width, 350);
            compare(panel.x, 800 - 350 - 10);
            compare(panel.y, 10);
            compare(panel.color, Qt.color("gray"));
            compare(loader.width, 330);
            compare(loader.x, 10);
            compare(loader.y, 10);
        }

        function test_neverSet() {
            compare(panel.device, undefined);
            expectEmpty();
        }

        function test_modelViews_data() {
            return ["Aspen", "Larch", "Rowan", "Juniper"].map(model => ({
                            "tag": model
                        }));
        }

        function test_modelViews(data) {
            expectView(panel.device = rig.details(data.tag), data.tag);
        }

        // Leaving "No Device" for a device must keep the view just loaded and give the panel its height.
        function test_nullDeviceOtherDeviceNull() {
            panel.device = null;
            expectNoDevice();
            const first = rig.details("Juniper");
            panel.device = first;
            const firstView = expectView(first, "Juniper");
            let firstGone = false;
            firstView.Component.destruction.connect(() => firstGone = true);
            const second = rig.details("Juniper");
            panel.device = second;
            const secondView = expectView(second, "Juniper");
            verify(secondView !== firstView, "a new view");
            tryVerify(() => firstGone, 1000, "the first view is destroyed");
            panel.device = null;
            expectNoDevice();
            panel.device = second;
            expectView(second, "Juniper");
            gc();
            wait(0);
            expectView(second, "Juniper");

            // Undefined is no null: the panel empties, with no message.
            panel.device = undefined;
            expectEmpty();
        }

        // A type text that names no view, and an object that is no Details: no view, one warning.
        function test_noView_data() {
            return [{
                    "tag": "not read yet",
                    "warning": /DeviceDetails\.qml/
                }, {
                    "tag": "no product",
                    "warning": /TypeError/
                }];
        }

        function test_noView(data) {
            panel.device = rig.details("Rowan");
            verify(loader.item);
            ignoreWarning(data.warning);
            failOnWarning(/./);
            panel.device = data.tag === "no product" ? testCase : rig.details("Aspen", false);
            expectEmpty();
        }

        // The type is read once per change of the device: reading the details later loads nothing
        // until the device is set again.
        function test_filledAfterwards() {
            const details = rig.details("Aspen", false);
            ignoreWarning(/DeviceDetails\.qml/);
            panel.device = details;
            expectEmpty();
            rig.fetch(details);
            wait(50);
            expectEmpty();
            panel.device = null;
            panel.device = details;
            expectView(details, "Aspen");
        }

        // One pulse: opacity 0 to 1 to 0 in 3 s, for as long as the message shows, from 0 each time.
        function test_pulse() {
            const start = Date.now();
            panel.device = null;
            verify(pulse.running);
            // Deadlines and upper bounds only a stalled machine reaches: a loaded one draws few frames.
            tryVerify(() => message.opacity > 0.95, 10000, "up");
            const top = Date.now();
            tryVerify(() => message.opacity < 0.05, 10000, "down");
            const bottom = Date.now();
            // Each half takes 1.5 s.
            verify(top - start > 1100 && top - start < 4500, "up in " + (top - start) + " ms");
            verify(bottom - top > 900 && bottom - top < 4500, "down in " + (bottom - top) + " ms");
            tryVerify(() => message.opacity > 0.95, 10000, "and again");
            panel.device = rig.details("Aspen");
            verify(!pulse.running);
            panel.device = null;
            verify(pulse.running);
            tryVerify(() => message.opacity < 0.05, 100, "starts from 0");
            panel.visible = false;
            verify(!pulse.running, "hidden with its panel");
            panel.visible = true;
            verify(pulse.running);
        }
    }
}
