import QtQuick
import QtQuick.Controls
import QtTest
import KelvaraModule

Item {
    id: host
    width: 1200
    height: 600

    Component {
        id: choiceComponent
        SimpleUserChoiceDialog {
            x: 10
            y: 10
        }
    }

    Component {
        id: errorComponent
        ErrorMessageDialog {}
    }

    Component {
        id: progressComponent
        UploadProgressionDialog {}
    }

    Component {
        id: applicationDialogComponent
        ApplicationDialog {
            icon: "assets/icons/warning.svg"
            header: "Header"
            contentText: "first<br/>second"
            interaction: Rectangle {
                objectName: "given"
                anchors.fill: parent
                color: "green"
            }
        }
    }

    SignalSpy {
        id: spyA
    }

    SignalSpy {
        id: spyB
    }

    TestCase {
        name: "Dialogs"
        when: windowShown

        function init() {
            for (const spy of [spyA, spyB]) {
                spy.target = null;
                spy.signalName = "";
                spy.clear();
            }
        }

        function test_applicationDialogFrame() {
            const dialog = createTemporaryObject(applicationDialogComponent, host);
            const frame = findChild(dialog, "mainContainer");
            compare(frame.width, 900);
            compare(frame.height, 130);
            compare(frame.border.width, 2);
            compare(String(frame.border.color), "#000000");
            const icon = findChild(dialog, "dialogIcon");
            compare(icon.width, 130);
            compare(icon.height, 126);
            // The host's relative path is resolved in the module's own folder, not the host's.
            tryCompare(icon, "status", Image.Ready);
            compare(findChild(dialog, "contentContainer").width, 616);
            compare(findChild(dialog, "interactionContainer").width, 150);
            compare(findChild(dialog, "given").parent, findChild(dialog, "interactionContainer"));
            const corner = findChild(dialog, "closeIcon");
            compare(corner.width, 10);
            compare(corner.height, 10);
            tryCompare(corner, "status", Image.Ready);
            compare(corner.mapToItem(frame, corner.width, 0).x, 895);
            compare(corner.y, 5);
        }

        function test_bodyBreaksOnlyAtMarkup() {
            const dialog = createTemporaryObject(applicationDialogComponent, host);
            const body = findChild(dialog, "contentText");
            const header = findChild(dialog, "contentHeaderText");
            compare(body.lineCount, 2);
            dialog.contentText = "a long body text without any markup that is wider than the box";
            compare(body.lineCount, 1);
            verify(body.implicitWidth > 616);
            compare(header.font.bold, true);
            compare(header.font.pointSize, 16);
        }

        function test_choiceDialogGeometryAndTexts() {
            const dialog = createTemporaryObject(choiceComponent, host);
            compare(dialog.width, 900);
            compare(dialog.height, 130);
            compare(dialog.padding, 0);
            compare(dialog.modal, true);
            compare(dialog.closePolicy, Popup.NoAutoClose);
            compare(dialog.headerText, "Warning");
            compare(dialog.choice, "Content Dialog :: Warning");
            compare(dialog.firstChoiceBtnText, "");
            compare(dialog.secondChoiceBtnText, "");
            dialog.firstChoiceBtnText = "Reboot";
            dialog.secondChoiceBtnText = "Update";
            compare(findChild(dialog.contentItem, "firstChoiceBtnText").text, "Reboot");
            const first = findChild(dialog.contentItem, "firstChoiceBtnText");
            compare(first.font.bold, true);
            compare(findChild(dialog.contentItem, "secondChoiceBtnText").font.bold, false);
            compare(findChild(dialog.contentItem, "dialogIconContainer").color, Qt.color("yellow"));
            compare(findChild(dialog.contentItem, "firstChoiceBtn").width, 100);
            compare(findChild(dialog.contentItem, "firstChoiceBtn").height, 40);
        }

        function test_choiceDialogOnlyReportsClicks() {
            const dialog = createTemporaryObject(choiceComponent, host);
            spyA.target = dialog;
            spyA.signalName = "firstChoiceBtnClicked";
            spyB.target = dialog;
            spyB.signalName = "secondChoiceBtnClicked";
            dialog.open();
            tryCompare(dialog, "opened", true);

            keyClick(Qt.Key_Escape);
            mouseClick(host, host.width - 5, host.height - 5);
            verify(dialog.visible);

            mouseClick(findChild(dialog.contentItem, "firstChoiceBtn"));
            compare(spyA.count, 1);
            compare(spyB.count, 0);
            mouseClick(findChild(dialog.contentItem, "secondChoiceBtn"));
            compare(spyB.count, 1);
            verify(dialog.visible);

            // The corner cross is decoration.
            mouseClick(findChild(dialog.contentItem, "closeIcon"));
            verify(dialog.visible);
            compare(spyA.count + spyB.count, 2);
            dialog.close();
        }

        function test_errorDialog() {
            const dialog = createTemporaryObject(errorComponent, host);
            const header = findChild(dialog, "contentHeaderText");
            const body = findChild(dialog, "contentText");
            compare(header.text, "Error");
            compare(body.text, "Content Dialog :: Error");
            compare(findChild(dialog, "dialogIconContainer").color, Qt.color("red"));
            tryCompare(findChild(dialog, "dialogIcon"), "status", Image.Ready);

            dialog.setMessage("Package", "The file is not a package.");
            compare(header.text, "Error: Package");
            compare(body.text, "The file is not a package.");
            dialog.setMessage("Device", "No answer.<br/>Try again.");
            compare(header.text, "Error: Device");
            compare(body.lineCount, 2);

            spyA.target = dialog;
            spyA.signalName = "retryBtnClicked";
            spyB.target = dialog;
            spyB.signalName = "cancelBtnClicked";
            mouseClick(findChild(dialog, "retryBtn"));
            compare(spyA.count, 1);
            compare(spyB.count, 0);
            mouseClick(findChild(dialog, "cancelBtn"));
            compare(spyB.count, 1);
            compare(findChild(dialog, "retryBtn").width, 100);
            compare(findChild(dialog, "cancelBtn").height, 40);
        }

        function test_progressDialogInitialState() {
            const dialog = createTemporaryObject(progressComponent, host);
            tryCompare(findChild(dialog, "dialogIcon"), "status", Image.Ready);
            tryCompare(findChild(dialog, "progress"), "status", Image.Ready);
            compare(findChild(dialog, "contentHeaderText").text, "Update Device");
            compare(findChild(dialog, "contentText").text, "");
            compare(findChild(dialog, "progressText").text, "0");
            compare(findChild(dialog, "progressBar").value, 0);
            compare(findChild(dialog, "progressBar").size, 70);
            compare(findChild(dialog, "progressBar").lineWidth, 8);
            verify(findChild(dialog, "cancelBtn").enabled);
            verify(findChild(dialog, "progressBar").visible);
            verify(!findChild(dialog, "progress").visible);
            compare(findChild(dialog, "dialogIconContainer").color, Qt.color("black"));
        }

        function test_progressDialogProgression() {
            const dialog = createTemporaryObject(progressComponent, host);
            const ring = findChild(dialog, "progressBar");
            const canvas = findChild(ring, "canvas");
            const label = findChild(dialog, "progressText");
            const done = findChild(dialog, "progress");

            dialog.updateProgression("Uploading image", 42);
            compare(findChild(dialog, "contentText").text, "Uploading image");
            compare(label.text, "42%");
            compare(ring.value, 0.42);
            // The arc sweeps towards its new angle instead of jumping there.
            verify(canvas.degree < 151.2);
            tryCompare(canvas, "degree", 151.2, 2000);

            dialog.updateProgression("Done", 100);
            compare(ring.value, 1);
            verify(done.visible);
            verify(!ring.visible);
            verify(!label.visible);
            verify(!findChild(dialog, "cancelBtn").visible);

            dialog.updateProgression("", 0);
            compare(label.text, "0%");
            verify(ring.visible);
            verify(!done.visible);
            verify(canvas.degree > 0);
            tryCompare(canvas, "degree", 0, 2000);

            // Nothing is clamped: out-of-range values stay in view.
            dialog.updateProgression("odd", 150);
            compare(label.text, "150%");
            verify(ring.visible);
            verify(!done.visible);
        }

        function test_progressDialogCancel() {
            const dialog = createTemporaryObject(progressComponent, host);
            spyA.target = dialog;
            spyA.signalName = "cancelBtnClicked";
            const cancel = findChild(dialog, "cancelBtn");
            mouseClick(cancel);
            compare(spyA.count, 1);
            dialog.updateProgression("Installing", 50, false);
            verify(!cancel.enabled);
            mouseClick(cancel);
            compare(spyA.count, 1);
            dialog.updateProgression("Installing", 60);
            verify(cancel.enabled);
            mouseClick(cancel);
            compare(spyA.count, 2);
        }
    }
}
