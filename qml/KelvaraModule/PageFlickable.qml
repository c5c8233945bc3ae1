import QtQuick

// The flickable of a page's scroll view: it stops at its bounds, and a move past either edge, from
// wherever it comes, ends at that edge. The control inside it that takes the keyboard focus is
// scrolled into view; while no control holds the focus the page takes the keys, and the arrow keys,
// Page Up, Page Down, Home and End scroll it.
Flickable {
    id: flickable

    // An arrow key moves the page as far as a notch of the wheel: 3 lines of 20 px.
    readonly property real keyStep: 60
    // Room kept between a focused control and the view's edge.
    readonly property real focusMargin: 10
    readonly property Item focusedItem: Window.activeFocusItem
    // A hidden item keeps the keyboard focus, and the keys would go on reaching it unseen.
    readonly property bool focusedItemHidden: !!focusedItem && !focusedItem.visible

    function scrollTo(x: real, y: real): void {
        flickable.contentX = Math.max(0, Math.min(flickable.contentWidth - flickable.width, x));
        flickable.contentY = Math.max(0, Math.min(flickable.contentHeight - flickable.height, y));
    }

    // The position on one axis that shows the span from start to end, moving as little as it can.
    function shown(position: real, size: real, start: real, end: real): real {
        if (start - flickable.focusMargin < position)
            return start - flickable.focusMargin;
        if (end + flickable.focusMargin > position + size)
            return Math.min(start - flickable.focusMargin, end + flickable.focusMargin - size);
        return position;
    }

    function holds(item: Item): bool {
        for (let ancestor = item; ancestor; ancestor = ancestor.parent) {
            if (ancestor === flickable.contentItem)
                return true;
        }
        return false;
    }

    function showFocusedItem(): void {
        const item = flickable.Window.activeFocusItem;
        if (!item || !item.visible || !flickable.holds(item))
            return;
        const area = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height);
        flickable.scrollTo(flickable.shown(flickable.contentX, flickable.width, area.x, area.x + area.width), flickable.shown(flickable.contentY, flickable.height, area.y, area.y + area.height));
    }

    // No control holds the focus: no item does, one that holds the page (the window's own), or a
    // control of the page that is hidden.
    function takeIdleFocus(): void {
        const item = flickable.Window.activeFocusItem;
        let idle = !item || !item.visible && flickable.holds(item);
        for (let ancestor = flickable.parent; ancestor && !idle; ancestor = ancestor.parent)
            idle = ancestor === item;
        if (flickable.visible && idle)
            flickable.forceActiveFocus();
    }

    function followFocus(): void {
        flickable.showFocusedItem();
        flickable.takeIdleFocus();
    }

    objectName: "flickable"
    boundsBehavior: Flickable.StopAtBounds

    onVisibleChanged: takeIdleFocus()
    Component.onCompleted: takeIdleFocus()
    // Once the focus has moved: taking it here would move it again inside its own change.
    onFocusedItemChanged: Qt.callLater(flickable.followFocus) // qmllint disable type
    onFocusedItemHiddenChanged: Qt.callLater(flickable.followFocus) // qmllint disable type

    Keys.onPressed: event => {
        if (!flickable.activeFocus)
            return;
        const page = Math.max(flickable.keyStep, flickable.height - flickable.keyStep);
        const bottom = flickable.contentHeight - flickable.height;
        const moves = {
            [Qt.Key_Up]: [0, -flickable.keyStep],
            [Qt.Key_Down]: [0, flickable.keyStep],
            [Qt.Key_Left]: [-flickable.keyStep, 0],
            [Qt.Key_Right]: [flickable.keyStep, 0],
            [Qt.Key_PageUp]: [0, -page],
            [Qt.Key_PageDown]: [0, page],
            [Qt.Key_Home]: [0, -flickable.contentY],
            [Qt.Key_End]: [0, bottom - flickable.contentY]
        };
        const move = moves[event.key];
        if (!move || (event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
            return;
        flickable.scrollTo(flickable.contentX + move[0], flickable.contentY + move[1]);
        event.accepted = true;
    }

    onContentXChanged: {
        const limit = Math.max(0, contentWidth - width);
        if (contentX < 0)
            contentX = 0;
        else if (contentX > limit)
            contentX = limit;
    }
    onContentYChanged: {
        const limit = Math.max(0, contentHeight - height);
        if (contentY < 0)
            contentY = 0;
        else if (contentY > limit)
            contentY = limit;
    }
}
