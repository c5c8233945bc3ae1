import QtQuick
import QtTest

Item {
    id: root

    Component {
        id: hostComponent
        TitleBarHost {}
    }

    SignalSpy {
        id: pressedSpy
        signalName: "pressed"
    }

    SignalSpy {
        id: movedSpy
        signalName: "positionChanged"
    }

    SignalSpy {
        id: doubleClickSpy
        signalName: "doubleClicked"
    }

    SignalSpy {
        id: moveStartSpy
        signalName: "moveStarted"
    }

    TestCase {
        name: "TitleBar"
        when: windowShown

        property var host: null

        function init() {
            host = createTemporaryObject(hostComponent, root);
            waitForRendering(host.titleBar);
            for (const spy of [pressedSpy, movedSpy, doubleClickSpy, moveStartSpy]) {
                spy.target = host.titleBar;
                spy.clear();
            }
        }

        function cell(name) {
            return findChild(host.titleBar, name);
        }

        function test_cells_data() {
            return [
                { tag: "resources", cell: "resourcesCell", width: 32, height: 42, icon: "iconQuestionMark" },
                { tag: "settings", cell: "settingsCell", width: 32, height: 42, icon: "iconGear" },
                { tag: "minimize", cell: "minimizeCell", width: 32, height: 42, icon: "iconMinimized" },
                { tag: "maximize", cell: "maximizeCell", width: 32, height: 32, icon: "iconMaximized" },
                { tag: "close", cell: "closeCell", width: 32, height: 32, icon: "iconX" }
            ];
        }

        function test_cells(data) {
            const item = cell(data.cell);
            compare(item.width, data.width);
            compare(item.height, data.height);
            // Lower cells are centred in the 42 px bar.
            compare(item.y, (42 - data.height) / 2);
            const icon = findChild(host.titleBar, data.icon);
            compare(icon.width, 16);
            compare(icon.height, 16);
            tryCompare(icon, "status", Image.Ready);
            compare(icon.mipmap, true);
        }

        function test_logoKeepsItsAspect() {
            const logo = findChild(host.titleBar, "peltraxLogo");
            tryCompare(logo, "status", Image.Ready);
            compare(logo.height, 16);
            fuzzyCompare(logo.width, 200 * 16 / 34, 0.01);
            compare(cell("closeCell").x + 32 + 5, host.width);
        }

        function test_shortcutsSwitchTabsWithoutPolling_data() {
            return [
                { tag: "question mark", cell: "resourcesCell", tab: 5, page: "ResourcesSection.qml" },
                { tag: "gear", cell: "settingsCell", tab: 2, page: "SettingsSection.qml" }
            ];
        }

        function test_shortcutsSwitchTabsWithoutPolling(data) {
            mouseClick(cell(data.cell));
            compare(host.selectedTab, data.tab);
            compare(String(host.loader.source), data.page);
            compare(host.poller.starts, 0);
            compare(host.poller.stops, 0);
            compare(host.poller.singleRuns, 0);
        }

        function test_maximizeFollowsTheWindow() {
            const icon = findChild(host.titleBar, "iconMaximized");
            compare(String(icon.source), "assets/icons/MaximizedWindow.svg");
            mouseClick(cell("maximizeCell"));
            tryCompare(host, "visibility", Window.Maximized);
            tryCompare(icon, "source", "assets/icons/UnmaximizedWindow.svg");
            mouseClick(cell("maximizeCell"));
            tryCompare(host, "visibility", Window.Windowed);
            tryCompare(icon, "source", "assets/icons/MaximizedWindow.svg");
            // A change from elsewhere is followed too.
            host.showMaximized();
            tryCompare(icon, "source", "assets/icons/UnmaximizedWindow.svg");
        }

        function test_minimize() {
            mouseClick(cell("minimizeCell"));
            tryCompare(host, "visibility", Window.Minimized);
        }

        function test_dragAreaReportsItsEvents() {
            const bar = host.titleBar;
            mousePress(bar, 100, 20);
            compare(pressedSpy.count, 1);
            compare(pressedSpy.signalArguments[0][0].x, 100);
            mouseMove(bar, 130, 25);
            verify(movedSpy.count > 0);
            mouseRelease(bar, 130, 25);
            mouseDoubleClickSequence(bar, 100, 20);
            compare(doubleClickSpy.count, 1);
            // Only the left button drags.
            pressedSpy.clear();
            mousePress(bar, 100, 20, Qt.RightButton);
            mouseRelease(bar, 100, 20, Qt.RightButton);
            compare(pressedSpy.count, 0);
        }

        // The window is moved by the system only once the pointer has moved past the drag
        // distance, so a press or a double-click never hands the pointer to a window manager.
        function test_moveStartsPastTheDragDistance_data() {
            const d = Qt.styleHints.startDragDistance;
            return [
                { tag: "press", moves: [], starts: 0 },
                { tag: "under the distance", moves: [[d - 1, 0], [0, d - 1], [d - 1, d - 1]], starts: 0 },
                { tag: "across", moves: [[d, 0]], starts: 1 },
                { tag: "down", moves: [[0, d]], starts: 1 },
                { tag: "once per press", moves: [[1, 0], [d + 5, 2], [3 * d, 3 * d], [0, 0]], starts: 1 }
            ];
        }

        function test_moveStartsPastTheDragDistance(data) {
            const bar = host.titleBar;
            mousePress(bar, 100, 20);
            for (const [dx, dy] of data.moves)
                mouseMove(bar, 100 + dx, 20 + dy);
            mouseRelease(bar, 100, 20);
            compare(moveStartSpy.count, data.starts);
        }

        function test_doubleClickStartsNoMove() {
            mouseDoubleClickSequence(host.titleBar, 100, 20);
            compare(doubleClickSpy.count, 1);
            compare(moveStartSpy.count, 0);
            // A second press starts its own move.
            mousePress(host.titleBar, 100, 20);
            mouseMove(host.titleBar, 100 + 2 * Qt.styleHints.startDragDistance, 20);
            mouseRelease(host.titleBar, 100, 20);
            compare(moveStartSpy.count, 1);
        }

        function test_buttonCellsNeverReachTheDragArea_data() {
            return [
                { tag: "resources", cell: "resourcesCell" },
                { tag: "settings", cell: "settingsCell" },
                { tag: "maximize", cell: "maximizeCell" },
                { tag: "close", cell: "closeCell" }
            ];
        }

        function test_buttonCellsNeverReachTheDragArea(data) {
            const item = cell(data.cell);
            mousePress(item, 16, 16);
            mouseMove(item, 20, 20);
            compare(pressedSpy.count, 0);
            compare(movedSpy.count, 0);
            // Release outside the cell, so no click runs the cell's action.
            mouseRelease(host.titleBar, 60, 20);
            if (data.cell !== "closeCell" && data.cell !== "maximizeCell") {
                mouseDoubleClickSequence(item, 16, 16);
                compare(doubleClickSpy.count, 0);
            }
        }
    }
}
