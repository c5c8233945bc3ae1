import QtQuick
import QtTest
import Peltrax.Fathel 1.0
import "ViewReader.js" as Reader

// Each model's view over a device read on the emulated bus: the values it shows, its fall-backs
// and warnings for missing objects, which values follow the device, its frames and colours.
Rectangle {
    id: scene

    width: 400
    height: 1000
    color: "white"

    TestCase {
        id: testCase

        name: "DetailViews"
        when: windowShown

        Component {
            id: aspenView
            DeviceAspenDetails {
            }
        }
        Component {
            id: larchView
            DeviceLarchDetails {
            }
        }
        Component {
            id: rowanView
            DeviceRowanDetails {
            }
        }
        Component {
            id: juniperView
            DeviceJuniperDetails {
            }
        }
        Component {
            id: plainText
            Text {
                textFormat: Text.PlainText
                font.pixelSize: 12
            }
        }
        Component {
            id: host
            Item {
                width: 330
            }
        }

        function viewOf(model) {
            return {
                "Aspen": aspenView,
                "Larch": larchView,
                "Rowan": rowanView,
                "Juniper": juniperView
            }[model];
        }

        function show(model, device, colours) {
            const parent = createTemporaryObject(host, scene);
            const properties = Object.assign({
                    "device": device,
                    "backgroundColor": "gray"
                }, colours || {});
            const view = createTemporaryObject(viewOf(model), parent, properties);
            verify(view, model);
            // As in the panel: the view fills a parent as high as the view would be.
            parent.height = Qt.binding(() => view.implicitHeight);
            waitForRendering(view);
            return view;
        }

        function compareRows(view, rows) {
            for (const label in rows)
                compare(Reader.valueOf(view, label), rows[label], label);
        }

        // The devices of the last test go only now, after the views that showed them.
        function init() {
            rig.reset();
        }

        function test_values_data() {
            return [{
                    "tag": "Aspen",
                    "rows": {
                        "USB controller:": "2.7",
                        "USB Serial Number:": "1A2B3C4D",
                        "USB Speed:": "USB 3.0",
                        "USB Resolution:": "1920x1080 - YUY2",
                        "Video processor:": "3.1",
                        "EDID:": "4",
                        "PID:": "0X4",
                        "Generation version:": "3.0 (S7)",
                        "Serial Number:": "ASP2412345",
                        "Video Input:": "1920x1080p @60.00HZ"
                    },
                    "captions": 2
                }, {
                    "tag": "Larch",
                    "rows": {
                        "USB controller:": "1.9",
                        "MAC Address:": "00:1A:2B:3C:4D:5E",
                        "IP Address:": "192.168.1.50",
                        "USB Speed:": "USB 2.0",
                        "PID:": "0X20",
                        "Serial number:": "LRC2400077",
                        "(1)USB Input:": "1920x1080p MJPEG @30.00HZ",
                        "(2)USB Input:": "1280x720p YUY2 @60.00HZ",
                        "(3)HDMI Input:": "3840x2160p",
                        "HDMI Output:": "1920x1080p @59.94HZ"
                    },
                    "captions": 2
                }, {
                    "tag": "Rowan",
                    "rows": {
                        "USB controller:": "4.2",
                        "MAC Address:": "0C:1D:2E:3F:4A:5B",
                        "IP Address:": "10.0.0.7",
                        "PID:": "0X1E",
                        "Serial number:": "HID0001",
                        "Video Input:": "1280x720p NV12 @25.00HZ",
                        "Video Ouput:": "1920x1080p @50.00HZ"
                    },
                    "captions": 2
                }, {
                    "tag": "Juniper",
                    "rows": {
                        "USB controller:": "3.12",
                        "MAC Address:": "00:1A:2B:3C:4D:5E",
                        "IP Address:": "192.168.1.20",
                        "USB Speed:": "USB 2.0",
                        "PID:": "0X21",
                        "Serial number:": "JNP00000"
                    },
                    "captions": 1
                }];
        }

        function test_values(data) {
            const details = rig.details(data.tag);
            rig.setProductName(details, "Peltrax " + data.tag);
            const view = show(data.tag, details);
            compareRows(view, data.rows);
            // Labels and values: one of each per row, and nothing else but the name and captions.
            compare(Reader.texts(view).length, 2 * Object.keys(data.rows).length + 1 + data.captions);
            const name = Reader.textItem(view, "Peltrax " + data.tag);
            verify(name, "product name");
            const picture = Reader.frames(view)[0].children[0];
            compare(name.mapToItem(picture, 0, 0).y, picture.height);
            fuzzyCompare(name.mapToItem(picture, name.width / 2, 0).x, picture.width / 2, 1);
            verify(picture.status === Image.Ready, "picture loaded");
        }

        // Frames: the picture scaled to the view's width, each frame at its minimum height, 18 apart.
        function test_frames_data() {
            return [{
                    "tag": "Aspen",
                    "frames": 3,
                    "aspect": 819 / 1024
                }, {
                    "tag": "Larch",
                    "frames": 3,
                    "aspect": 457 / 985
                }, {
                    "tag": "Rowan",
                    "frames": 3,
                    "aspect": 819 / 1024
                }, {
                    "tag": "Juniper",
                    "frames": 2,
                    "aspect": 2390 / 3840
                }];
        }

        function test_frames(data) {
            const view = show(data.tag, rig.details(data.tag));
            const frames = Reader.frames(view);
            compare(frames.length, data.frames);
            compare(Reader.textItem(view, "Video Information") !== undefined, data.frames === 3);
            const picture = frames[0].children[0];
            fuzzyCompare(picture.height, 330 * data.aspect, 1);
            const name = frames[0].children[1].children[0];
            compare(frames[0].height, picture.height + name.height - 10);
            // Each list frame: its caption, then its rows 18 below its top.
            for (let i = 1; i < frames.length; ++i) {
                const caption = frames[i].children[0].children[0];
                const rows = frames[i].children[1];
                compare(rows.y, 18);
                compare(frames[i].height, rows.height + caption.height + 10);
            }
            let height = 0;
            for (let i = 0; i < frames.length; ++i) {
                compare(frames[i].width, 330);
                if (i > 0)
                    fuzzyCompare(frames[i].y - frames[i - 1].y - frames[i - 1].height, 18, 1);
                height += frames[i].height;
            }
            fuzzyCompare(view.implicitHeight, height + 18 * (data.frames - 1), 1);
        }

        function test_aspenEdid_data() {
            return [{
                    "tag": "version 3",
                    "version": 3,
                    "text": "3"
                }, {
                    "tag": "version 0",
                    "version": 0,
                    "text": "0"
                }];
        }

        function test_aspenEdid(data) {
            const details = rig.details("Aspen", false);
            rig.setRegister(details, 12, data.version);
            rig.fetch(details);
            compare(Reader.valueOf(show("Aspen", details), "EDID:"), data.text);
        }

        // No device: the Aspen view falls back at every step and the Rowan view checks the device; the
        // other two report one warning per value and for the name.
        function test_noDevice_data() {
            return [{
                    "tag": "Aspen",
                    "warnings": 0,
                    "edid": "Not Detected"
                }, {
                    "tag": "Rowan",
                    "warnings": 0
                }, {
                    "tag": "Larch",
                    "warnings": 11
                }, {
                    "tag": "Juniper",
                    "warnings": 7
                }];
        }

        function test_noDevice(data) {
            for (let i = 0; i < data.warnings; ++i)
                ignoreWarning(new RegExp("Device" + data.tag + "Details.qml:.*TypeError"));
            failOnWarning(/./);
            for (const device of [null, undefined]) {
                const view = show(data.tag, device);
                for (const item of Reader.texts(view)) {
                    if (item.text.endsWith(":") || item.text.endsWith("Information"))
                        continue;
                    compare(item.text, item.text === data.edid ? data.edid : "", "value");
                }
                if (data.edid)
                    compare(Reader.valueOf(view, "EDID:"), data.edid);
                if (data.warnings > 0)
                    break;
            }
        }

        // Fewer video ports than rows (a device of another model): the Aspen view shows an empty
        // value silently, the Larch and Rowan views leave the row empty with one warning each.
        function test_shortPortList_data() {
            return [{
                    "tag": "Aspen view, no port",
                    "view": "Aspen",
                    "device": "Aspen",
                    "read": false,
                    "rows": {
                        "Video Input:": ""
                    },
                    "warnings": 0
                }, {
                    "tag": "Larch view, two ports",
                    "view": "Larch",
                    "device": "Rowan",
                    "read": true,
                    "rows": {
                        "(1)USB Input:": "1280x720p NV12 @25.00HZ",
                        "(2)USB Input:": "1920x1080p @50.00HZ",
                        "(3)HDMI Input:": "",
                        "HDMI Output:": ""
                    },
                    "warnings": 2
                }, {
                    "tag": "Rowan view, one port",
                    "view": "Rowan",
                    "device": "Aspen",
                    "read": true,
                    "rows": {
                        "Video Input:": "1920x1080p @60.00HZ",
                        "Video Ouput:": ""
                    },
                    "warnings": 1
                }];
        }

        function test_shortPortList(data) {
            const details = rig.details(data.device, data.read);
            for (let i = 0; i < data.warnings; ++i)
                ignoreWarning(new RegExp("Device" + data.view + "Details.qml:.*TypeError: Cannot read property 'videoInfo' of undefined"));
            failOnWarning(/./);
            compareRows(show(data.view, details), data.rows);
        }

        // A new reading changes the address and the USB controller version; only the address has a
        // change signal, so only its row follows.
        function test_followsTheDevice_data() {
            return [{
                    "tag": "Larch",
                    "address": "10.1.2.3"
                }, {
                    "tag": "Rowan",
                    "address": "10.1.2.3"
                }, {
                    "tag": "Juniper",
                    "address": "172.16.0.9"
                }];
        }

        function test_followsTheDevice(data) {
            const details = rig.details(data.tag);
            const view = show(data.tag, details);
            const version = Reader.valueOf(view, "USB controller:");
            if (data.tag === "Juniper") {
                rig.setStatus(details, "IP", data.address);
            } else {
                [10, 1, 2, 3].forEach((part, i) => rig.setRegister(details, 144 + i, part));
            }
            rig.setRegister(details, 0, 9);
            rig.fetch(details);
            compare(details.firmware.USBControllerVersion.startsWith("9."), true);
            compare(Reader.valueOf(view, "IP Address:"), data.address);
            compare(Reader.valueOf(view, "USB controller:"), version);
        }

        // Markup in a device's name or serial number is shown as the text it is: nothing is rendered
        // from it and its image is never fetched.
        function test_deviceTextIsPlain_data() {
            return ["Aspen", "Larch", "Rowan", "Juniper"].map(model => ({
                            "tag": model
                        }));
        }

        function test_deviceTextIsPlain(data) {
            const markup = '<img src="http://127.0.0.1:9/fathel.png"><b>';
            const details = rig.details(data.tag);
            rig.setProductName(details, markup + "name");
            rig.setSerialNumber(details, markup + "serial");
            const view = show(data.tag, details);
            const serialLabel = data.tag === "Aspen" ? "Serial Number:" : "Serial number:";
            compare(Reader.valueOf(view, serialLabel), markup + "serial");
            for (const item of Reader.texts(view))
                compare(item.textFormat, Text.PlainText, item.text);
            const serial = Reader.textItem(view, markup + "serial");
            const literal = createTemporaryObject(plainText, scene, {
                    "text": serial.text
                });
            fuzzyCompare(serial.contentWidth, literal.contentWidth, 0.5);
            verify(Reader.textItem(view, markup + "name"), "the name");
        }

        function test_colours() {
            const view = show("Aspen", rig.details("Aspen"), {
                    "backgroundColor": "white",
                    "borderColor": "red"
                });
            const image = grabImage(view);
            const frames = Reader.frames(view);
            image.save(rig.screenshotPath("colours"));
        function colourAt(x, y) {
                return [image.red(x, y), image.green(x, y), image.blue(x, y)].join(",");
            }
            const red = "255,0,0";
            const white = "255,255,255";
            for (let i = 0; i < frames.length; ++i) {
                const frame = frames[i];
                const middle = Math.round(frame.y + frame.height / 2);
                compare(colourAt(0, middle), red, "left border " + i);
                compare(colourAt(1, middle), white, "inside " + i);
                compare(colourAt(329, middle), red, "right border " + i);
            }
            // The captions' patches cover the top borders they straddle, the name's patch the bottom
            // border of the picture frame.
            for (const caption of ["Firmware Information", "Video Information"]) {
                const patch = Reader.textItem(view, caption).parent;
                const corner = patch.mapToItem(view, 1, 8);
                compare(colourAt(corner.x, corner.y), white, caption);
                compare(colourAt(corner.x - 2, corner.y), red, caption + " border beside");
            }
            const namePatch = Reader.frames(view)[0].children[1];
            const bottom = Math.round(frames[0].height - 1);
            const nameX = Math.round(namePatch.mapToItem(view, 0, 0).x + namePatch.width / 2);
            compare(colourAt(nameX, bottom), white, "name patch over the border");
        }
    }
}
