import QtQuick

// The flickable of a page's scroll view: it stops at its bounds, and a move past either edge, from
// wherever it comes, ends at that edge.
Flickable {
    objectName: "flickable"
    boundsBehavior: Flickable.StopAtBounds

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
