import QtQuick
import QtTest
import Peltrax.Fathel 1.0

// A picture of the panel for each model over a device read on the emulated bus, saved for review.
Rectangle {
    id: scene

    width: 400
    height: 1000
    color: "white"

    TestCase {
        id: testCase

        name: "Screenshots"
        when: windowShown

        Component {
            id: panelComponent
            Item {
                property alias panel: panel

                width: 370
                height: 1000

                Fathel {
                    id: panel
                }
            }
        }

        // The devices of the last test go only now, after the views that showed them.
        function init() {
            rig.reset();
        }

        function test_panel_data() {
            return ["Aspen", "Larch", "Rowan", "Juniper", "none"].map(model => ({
                            "tag": model
                        }));
        }

        function test_panel(data) {
            const panel = createTemporaryObject(panelComponent, scene).panel;
            if (data.tag === "none") {
                panel.device = null;
            } else {
                const details = rig.details(data.tag);
                rig.setProductName(details, "Peltrax " + data.tag);
                panel.device = details;
            }
            waitForRendering(panel);
            // The message pulses: take it near full opacity.
            if (data.tag === "none")
                tryVerify(() => findChild(panel, "noDevice").opacity > 0.95, 2000);
            const image = grabImage(panel);
            compare(image.width, 350);
            compare(image.height, panel.height);
            const path = rig.screenshotPath("panel-" + data.tag);
            image.save(path);
            verify(rig.colourCount(path) > 100, "drawn: " + path);
        }
    }
}
