// Reading a detail view as a user sees it: its texts, the value shown level with a label, and its
// frames. Hidden items count as absent.

function shown(item) {
    return Array.from(item.children).filter(child => child.visible);
}

// Every shown Text under item, depth first.
function texts(item) {
    let found = [];
    for (const child of shown(item)) {
        if (child.text !== undefined && child.font !== undefined)
            found.push(child);
        found = found.concat(texts(child));
    }
    return found;
}

function textItem(view, text) {
    return texts(view).find(item => item.text === text);
}

// The text standing level with the label, to its right; undefined when no label reads so.
function valueOf(view, label) {
    const labelItem = textItem(view, label);
    if (!labelItem)
        return undefined;
    const at = labelItem.mapToItem(view, 0, 0);
    const value = texts(view).find(item => {
        if (item === labelItem)
            return false;
        const p = item.mapToItem(view, 0, 0);
        return Math.abs(p.y - at.y) < 0.5 && p.x > at.x;
    });
    return value ? value.text : undefined;
}

// The frames of the view's column, top to bottom.
function frames(view) {
    return shown(view.children[0]);
}
