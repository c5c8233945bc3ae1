// An outside host of the device-details module: it links Fathel, calls nothing of it, imports the
// module from "qrc:/" and shows the panel without a device.
#include "PanelHost.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <cstdio>
#include <memory>

namespace {

const QString noDeviceText = QStringLiteral("No Device Selected!");

// Depth-first search for a visible item whose text property equals text; a hidden item hides its
// whole subtree.
bool showsText(const QQuickItem *item, const QString &text)
{
    if (!item->isVisible())
        return false;
    if (item->property("text").toString() == text)
        return true;
    for (const QQuickItem *child : item->childItems()) {
        if (showsText(child, text))
            return true;
    }
    return false;
}

} // namespace

int runPanelHost(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    // Lets the import of Peltrax.Fathel resolve from the resources linked into the program.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The URL only names the component for error messages and relative look-ups; the QML itself
    // comes from the string.
    component.setData("import QtQuick\n"
                      "import Peltrax.Fathel 1.0\n"
                      "Item { width: 800; height: 600; Fathel { device: null } }\n",
                      QUrl(QStringLiteral("qrc:/host/Host.qml")));
    // create returns null on failure, and errorString then says why.
    const std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // The panel is the root Item's first child; value(0) gives null when the root has no children.
    const QQuickItem *panel = qobject_cast<QQuickItem *>(root.get())->childItems().value(0);
    if (!panel) {
        std::fprintf(stderr, "no panel\n");
        return 1;
    }
    std::printf("panel %gx%g\n", panel->width(), panel->height());
    // Without a device the panel is expected to be 300 high, not the 600 of its parent.
    if (panel->height() != 300) {
        std::fprintf(stderr, "the panel without a device is not 300 high\n");
        return 1;
    }
    if (!showsText(panel, noDeviceText)) {
        std::fprintf(stderr, "the panel does not show \"%s\"\n", qPrintable(noDeviceText));
        return 1;
    }
    std::printf("shows \"%s\"\n", qPrintable(noDeviceText));
    return 0;
}
