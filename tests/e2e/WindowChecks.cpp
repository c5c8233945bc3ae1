/*
 * Checks and helpers for end-to-end tests that drive the application's window: they find QML items
 * by object name, read their scene geometry and text properties, and report layout misfits such as
 * text drawn wider than its box, items leaving their cell, panel or screen, and scroll bars that
 * show when nothing needs scrolling. Each misfit function collects descriptions into a list,
 * prints each one indented under the running check, and returns the list so the caller can hand it
 * to check. check and waitFor print PASS or FAIL lines and add to a shared failure count, which
 * failures returns at the end of a run. Other helpers click through tabs and menus, type into
 * fields, select switchers in the device list and inspect what the rig's emulated switchers
 * received.
 */
#include "WindowChecks.h"

#include "DeviceExchanges.h"
#include "EmulatedHidDevice.h"
#include "PeltraxDevice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrl>
#include <QWheelEvent>

#include <cstdio>

using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;

namespace WindowChecks {

namespace {

// Shared by check and waitFor for the whole process and never reset here, so failures gives the
// total over every check made so far.
int failureCount = 0;

} // namespace

// Meant to be read once the run is over, e.g. to turn a nonzero count into a failing exit.
int failures()
{
    return failureCount;
}

// Prints one PASS or FAIL line per condition and flushes at once, so the line is in the log before
// any later step can hang or crash; returns the condition so calls chain with &&.
bool check(bool condition, const char *what)
{
    std::printf("%s: %s\n", condition ? "PASS" : "FAIL", what);
    std::fflush(stdout);
    if (!condition)
        ++failureCount;
    return condition;
}

// Times the wait and prints its length, e.g. "PASS: it is selected (0.3 s)" for 300 ms; a wait
// that runs out counts as one failure.
bool waitFor(const char *what, const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is polled by WindowDriver::waitUntil, which also decides how long to wait
    // before giving up.
    const bool met = WindowDriver::waitUntil(condition);
    std::printf("%s: %s (%.1f s)\n", met ? "PASS" : "FAIL", what, timer.elapsed() / 1000.0);
    std::fflush(stdout);
    if (!met)
        ++failureCount;
    return met;
}

// Writes into KELVARA_SCREENSHOT_DIR, creating it first. With KELVARA_E2E_LAYOUT set to, e.g.,
// wide, shot.png becomes layout-wide-shot.png, so runs in different layouts keep separate files.
// The path is printed even when saving fails; only the result says whether it was written.
bool save(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(KELVARA_SCREENSHOT_DIR));
    const QString run = qEnvironmentVariable("KELVARA_E2E_LAYOUT");
    const QString path = QStringLiteral(KELVARA_SCREENSHOT_DIR "/") +
                         (run.isEmpty() ? name : QStringLiteral("layout-%1-%2").arg(run, name));
    const bool saved = image.save(path);
    std::printf("screenshot %s\n", qPrintable(path));
    return saved;
}

bool checkDrawn(const WindowDriver &driver, const QString &name, const char *what)
{
    // The shot is saved before it is judged, so a failing shot is still on disk; both the save and
    // looksDrawn must succeed for a PASS.
    const QImage shot = driver.grab();
    return check(save(shot, name) && WindowDriver::looksDrawn(shot), what);
}

// Drives a QML file dialog through its properties and invokable methods: opens it if hidden, sets
// the selected file, invokes accepted so its handlers run, then closes it.
void chooseFile(QObject *fileDialog, const QString &path)
{
    if (!fileDialog->property("visible").toBool())
        QMetaObject::invokeMethod(fileDialog, "open");
    // The file must be set before accepted is invoked, since the handlers read selectedFile.
    fileDialog->setProperty("selectedFile", QUrl::fromLocalFile(path));
    QMetaObject::invokeMethod(fileDialog, "accepted");
    QMetaObject::invokeMethod(fileDialog, "close");
}

// A missing item reads as an empty string, so comparisons with an expected text simply fail.
QString textOf(QObject *item)
{
    return item ? item->property("text").toString() : QString();
}

// A drop-down counts as open only once it has finished growing: its first child is taller than 20
// px and the area's height is within 1 px of that child's implicit height. Midway, e.g. 60 px tall
// of 120, it is not open yet.
bool menuOpen(const WindowDriver &driver, const char *dropDownName)
{
    auto *area = driver.find(QString::fromLatin1(dropDownName));
    QQuickItem *content = area ? area->childItems().value(0) : nullptr;
    return content && area->isVisible() && content->implicitHeight() > 20 &&
           qAbs(area->height() - content->implicitHeight()) < 1;
}

// Maps the item's own rectangle into scene coordinates, so boxes of items under different parents
// can be compared directly.
QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Containment with kSlack of tolerance on every edge, so sub-pixel rounding does not count as
// leaving.
bool inside(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - kSlack && inner.right() <= outer.right() + kSlack &&
           inner.top() >= outer.top() - kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

// Two ways a single text misfits: it draws wider than its box (contentWidth beyond width), or its
// natural width exceeds its box while truncated is false, so it is cut without being elided. An
// empty result means it fits.
QString textMisfit(const QQuickItem *text)
{
    const qreal width = text->width();
    if (text->property("contentWidth").toReal() > width + kSlack)
        return QStringLiteral("draws %1 px in %2 px").arg(text->property("contentWidth").toReal()).arg(width);
    // Reached only when the drawn width fits, so at most one reason is returned.
    if (text->implicitWidth() > width + kSlack && !text->property("truncated").toBool())
        return QStringLiteral("needs %1 px, has %2 px, is not cut short")
            .arg(text->implicitWidth())
            .arg(width);
    return {};
}

// Checks each label and value pair in the device header and on the loaded status page. Each value
// is found by object name; its label is the sibling just before it in the same row, and the row's
// parent is the cell. With valuesWhole, an elided value also counts as a misfit.
QStringList cellMisfits(const WindowDriver &driver, bool valuesWhole)
{
    static const char *const headerValues[] = {"firmwareVersion", "macAddress", "ipAddress", "serialNumber",
                                               "usbHost",         "input0",     "input1",    "input2",
                                               "output0",         "output1"};
    static const char *const statusValues[] = {"firmwareVersion",
                                               "hardwareRevision",
                                               "macAddress",
                                               "ipMode",
                                               "ipAddress",
                                               "subnetMask",
                                               "gateway",
                                               "input0Resolution",
                                               "input0Hdcp",
                                               "input0EdidMode",
                                               "input1Resolution",
                                               "input1Hdcp",
                                               "input1EdidMode",
                                               "input2Resolution",
                                               "input2Hdcp",
                                               "input2EdidMode",
                                               "operationMode",
                                               "displaySwitchingMode",
                                               "shareSwitchingMode",
                                               "usbSwitchingMode",
                                               "selectedDisplaySource",
                                               "selectedShareSource",
                                               "selectedUsbHost",
                                               "usbc4k60",
                                               "displaySelectedSource",
                                               "shareSelectedSource"};
    QStringList misfits;
    auto *header = driver.find("deviceHeader");
    auto *loader = driver.find("tabLoader");
    // The loader's item is the page currently shown; without one, the status values cannot be
    // looked up.
    auto *page = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    if (!header || !page)
        return {QStringLiteral("no header or no status page")};
    // The window in scene coordinates, starting at 0, 0.
    const QRectF window(QPointF(0, 0), driver.window()->size());
    const auto checkPairs = [&](QQuickItem *root, const char *const *names, size_t count, const char *where) {
        for (size_t i = 0; i < count; ++i) {
            const QString name = QString::fromLatin1(where) + QLatin1Char(' ') + QLatin1String(names[i]);
            auto *value = root->findChild<QQuickItem *>(QLatin1String(names[i]));
            // A value with no parent row, no cell above the row, or no sibling before it (index 0,
            // or -1 when not found) gives no label and a single misfit for that name.
            QQuickItem *row = value ? value->parentItem() : nullptr;
            QQuickItem *cell = row ? row->parentItem() : nullptr;
            const QList<QQuickItem *> siblings = row ? row->childItems() : QList<QQuickItem *>();
            const qsizetype at = siblings.indexOf(value);
            QQuickItem *label = at > 0 ? siblings.at(at - 1) : nullptr;
            if (!cell || !label) {
                misfits << name + QStringLiteral(": no value with a label");
                continue;
            }
            // Boxes are compared in scene coordinates because label, value and cell sit at
            // different depths.
            const QRectF labelBox = sceneRect(label);
            const QRectF valueBox = sceneRect(value);
            const QRectF cellBox = sceneRect(cell);
            if (!inside(labelBox, cellBox) || !inside(valueBox, cellBox))
                misfits << name + QStringLiteral(": leaves its cell");
            // The label must end before the value starts, within kSlack.
            if (labelBox.right() > valueBox.left() + kSlack)
                misfits << name + QStringLiteral(": label and value overlap");
            // The page scrolls up and down, never sideways.
            if (cellBox.left() < -kSlack || cellBox.right() > window.right() + kSlack)
                misfits << name + QStringLiteral(": its cell leaves the window's width");
            // Both texts get the same fit test; the message says which of the two failed.
            for (QQuickItem *text : {label, value}) {
                const QString misfit = textMisfit(text);
                if (!misfit.isEmpty())
                    misfits << name +
                                   (text == label ? QStringLiteral(" label: ") : QStringLiteral(" value: ")) +
                                   misfit;
            }
            // row is non-null here, since a pair without a row was skipped above.
            if (valuesWhole && value->property("truncated").toBool())
                misfits << name + QStringLiteral(
                                      ": value cut short: %1 (needs %2 px, has %3 px in a row of %4 px)")
                                      .arg(textOf(value))
                                      .arg(value->implicitWidth())
                                      .arg(value->width())
                                      .arg(row->width());
        }
    };
    // The header list and the status list are checked with the same lambda; only the prefix in
    // each message differs.
    checkPairs(header, headerValues, std::size(headerValues), "header");
    checkPairs(page, statusValues, std::size(statusValues), "status");
    // The device's name stops short of the pencil beside it.
    auto *nameText = header->findChild<QQuickItem *>(QStringLiteral("deviceFriendlyNameText"));
    auto *pencil = header->findChild<QQuickItem *>(QStringLiteral("pencil"));
    // textMisfit is evaluated again for the message, so its reason follows the overlap text, and
    // is empty when only the overlap is at fault.
    if (!nameText || !pencil)
        misfits << QStringLiteral("header: no name or no pencil");
    else if (sceneRect(nameText).right() > sceneRect(pencil).left() + kSlack ||
             !textMisfit(nameText).isEmpty())
        misfits << QStringLiteral("header name: runs into the pencil: ") + textMisfit(nameText);
    // Printed here under the check that uses the result; the caller still gets the whole list.
    for (const QString &misfit : std::as_const(misfits))
        std::printf("  %s\n", qPrintable(misfit));
    return misfits;
}

// Asks the ListView for the delegate at index through its invokable itemAtIndex; an index with no
// delegate, or a missing list, gives null.
QQuickItem *deviceRow(const WindowDriver &driver, int index)
{
    QQuickItem *row = nullptr;
    if (auto *list = driver.find("deviceList"))
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

// Empty when the row or its named child is missing.
QString rowText(const WindowDriver &driver, int index, const char *name)
{
    QQuickItem *row = deviceRow(driver, index);
    return row ? textOf(row->findChild<QObject *>(QLatin1String(name))) : QString();
}

// For every row the list's count reports, checks that the row lies inside the side panel and that
// each of its four texts lies inside both the row and the panel and fits its box.
QStringList rowMisfits(const WindowDriver &driver)
{
    QStringList misfits;
    auto *list = driver.find("deviceList");
    auto *panel = driver.find("sidePanelContainer");
    if (!list || !panel)
        return {QStringLiteral("no device list or no side panel")};
    const QRectF panelBox = sceneRect(panel);
    // count is the model's count, so a row the view has not made is reported rather than skipped.
    const int count = list->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QQuickItem *row = deviceRow(driver, index);
        if (!row) {
            misfits << QStringLiteral("row %1: not made").arg(index);
            continue;
        }
        // The row must fit the panel even when the panel clips it.
        if (!inside(sceneRect(row), panelBox))
            misfits << QStringLiteral("row %1: leaves the side panel").arg(index);
        for (const char *name : {"nameText", "typeText", "connectionText", "firmwareText"}) {
            const QString what = QStringLiteral("row %1 %2").arg(index).arg(QLatin1String(name));
            auto *text = row->findChild<QQuickItem *>(QLatin1String(name));
            if (!text) {
                misfits << what + QStringLiteral(": missing");
                continue;
            }
            if (!inside(sceneRect(text), sceneRect(row)) || !inside(sceneRect(text), panelBox))
                misfits << what + QStringLiteral(": leaves its row or the side panel");
            const QString misfit = textMisfit(text);
            if (!misfit.isEmpty())
                misfits << what + QStringLiteral(": ") + misfit;
            // Only the name may be elided; the type, connection and firmware texts must show
            // whole, so a natural width beyond the box counts even when truncated is set.
            if (qstrcmp(name, "nameText") != 0 && text->implicitWidth() > text->width() + kSlack)
                misfits << what + QStringLiteral(": value cut short: ") + textOf(text);
        }
    }
    for (const QString &misfit : std::as_const(misfits))
        std::printf("  %s\n", qPrintable(misfit));
    return misfits;
}

// Unlike textMisfit, checks both axes, so a wrapping text that grows taller than its box is caught
// as well.
QString panelTextMisfit(const QQuickItem *text, const QRectF &panelBox)
{
    if (!inside(sceneRect(text), panelBox))
        return QStringLiteral("leaves the side panel");
    const qreal width = text->property("contentWidth").toReal();
    const qreal height = text->property("contentHeight").toReal();
    if (width > text->width() + kSlack || height > text->height() + kSlack)
        return QStringLiteral("draws %1 x %2 px in %3 x %4 px")
            .arg(width)
            .arg(height)
            .arg(text->width())
            .arg(text->height());
    return {};
}

// Adds three panel texts to the row misfits. rowMisfits has already printed its own, so only the
// new ones are printed here, as they are found.
QStringList sidePanelMisfits(const WindowDriver &driver)
{
    // Row checks run first; a missing panel then ends the check with only their results.
    QStringList misfits = rowMisfits(driver);
    auto *panel = driver.find("sidePanelContainer");
    if (!panel)
        return misfits;
    for (const char *name : {"detectedDevicesHeading", "betaVersionText", "supportText"}) {
        auto *text = driver.find(QLatin1String(name));
        // Notes that give way to the device list do not show.
        if (text && !text->isVisible() && qstrcmp(name, "detectedDevicesHeading") != 0)
            continue;
        // The heading must always be present and fit; a note that is present and shown must fit,
        // and one that is absent is reported as missing.
        const QString misfit = text ? panelTextMisfit(text, sceneRect(panel)) : QStringLiteral("missing");
        if (!misfit.isEmpty()) {
            misfits << QLatin1String(name) + QStringLiteral(": ") + misfit;
            std::printf("  %s\n", qPrintable(misfits.last()));
        }
    }
    return misfits;
}

// A 300 by 40 box at 10, 20 reads "300 x 40 at 10, 20".
QString rectText(const QRectF &rect)
{
    return QStringLiteral("%1 x %2 at %3, %4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

// Compares against the screen's available geometry, the room left after panels and docks. The
// title buttons are mapped from scene to global coordinates by adding the window's position, e.g.
// a button at scene 780, 5 in a window at 100, 50 lies at 880, 55.
QStringList screenMisfits(const WindowDriver &driver)
{
    QQuickWindow *window = driver.window();
    // The screen is the one the window is on, so a window moved to another screen is judged there.
    const QRectF room = window->screen()->availableGeometry();
    QStringList misfits;
    if (!inside(window->frameGeometry(), room))
        misfits << QStringLiteral("the window (%1) leaves the screen's room (%2)")
                       .arg(rectText(window->frameGeometry()), rectText(room));
    for (const char *name : {"minimizeCell", "maximizeCell", "closeCell"}) {
        auto *button = driver.find(QLatin1String(name));
        const QRectF box = button ? sceneRect(button).translated(window->position()) : QRectF();
        // A missing button gets an empty box and is reported as not on the screen.
        if (!button || !inside(box, room))
            misfits << QLatin1String(name) + QStringLiteral(" (%1) is not on the screen").arg(rectText(box));
    }
    for (const QString &misfit : std::as_const(misfits))
        std::printf("  %s\n", qPrintable(misfit));
    return misfits;
}

// True once the header and the page both end 10 px short of the window's right edge, within 1 px,
// and the page has height, so the layout has caught up with the window's width. For an 800 px
// window both right edges must lie near 790.
bool laidOutToWidth(const WindowDriver &driver)
{
    auto *header = driver.find("deviceHeader");
    auto *loader = driver.find("tabLoader");
    auto *page = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    const qreal right = driver.window()->width() - 10;
    return header && page && qAbs(sceneRect(header).right() - right) < 1 &&
           qAbs(sceneRect(page).right() - right) < 1 && page->height() > 0;
}

// Drops the read-only queries (STATUS, and EDID or HDCPCTL with one digit) so what remains are the
// commands that change settings, in the order received. The pattern must match the whole line with
// its CR LF, so "EDID 12\r\n" or a query with more text is kept.
QStringList settingCommands(const KelvaraRig::JuniperEmulator &emulator)
{
    static const QRegularExpression query(QStringLiteral("^(STATUS|EDID \\d|HDCPCTL \\d)\r\n$"));
    QStringList commands = emulator.receivedCommands();
    // static, so the pattern is compiled once for every call.
    commands.removeIf([](const QString &command) { return query.match(command).hasMatch(); });
    return commands;
}

// Counts the rows that hold a PeltraxDevice and asks each device's DeviceExchanges to call back
// when done; each callback lowers pending, and waitFor polls until it reaches zero while events
// are processed. The local context object is passed as the callbacks' context. With no rows,
// pending starts at 0 and the wait passes at once.
bool exchangesDone(const WindowDriver &driver)
{
    auto *list = driver.find("deviceList");
    QObject context;
    int pending = 0;
    for (int index = 0; list && index < list->property("count").toInt(); ++index) {
        QQuickItem *row = deviceRow(driver, index);
        auto *device =
            row ? qobject_cast<Peltrax::Devices::PeltraxDevice *>(row->property("device").value<QObject *>())
                : nullptr;
        if (!device)
            continue;
        ++pending;
        // The bool the callback receives is ignored: a finished exchange counts whatever its
        // outcome.
        DeviceExchanges::of(device)->whenDone(&context, [&pending](bool) { --pending; });
    }
    return waitFor("what was handed to the switchers is done", [&] { return pending == 0; });
}

// Depth-first search through visual children (childItems), not QObject children, returning the
// first match in tree order; a null root gives null.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (auto *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Scrolls just far enough that the row's bottom meets the list's bottom edge; a row that already
// fits from the top leaves contentY at 0. A row at y 400 with height 40 in a 300 px list gives
// contentY 140.
QQuickItem *scrollToRow(const WindowDriver &driver, int index)
{
    auto *list = driver.find("deviceList");
    QQuickItem *row = deviceRow(driver, index);
    // The row is looked up before scrolling, so scrolling never makes the returned row.
    if (list && row)
        list->setProperty("contentY", qMax(0.0, row->y() + row->height() - list->height()));
    return row;
}

// Linear search by the shown name; the first row that matches wins, so of two rows with the same
// name the upper one is returned.
QQuickItem *rowNamed(const WindowDriver &driver, const QString &name)
{
    auto *list = driver.find("deviceList");
    const int count = list ? list->property("count").toInt() : 0;
    for (int index = 0; index < count; ++index) {
        if (rowText(driver, index, "nameText") == name)
            return deviceRow(driver, index);
    }
    return nullptr;
}

// Searches the page the tab loader holds now; with no loader or no page, findItem gets null and
// returns null.
QQuickItem *pageItem(const WindowDriver &driver, const char *name)
{
    auto *loader = driver.find("tabLoader");
    return findItem(loader ? loader->property("item").value<QQuickItem *>() : nullptr, QLatin1String(name));
}

// Puts the item a third of the way down the page's flickable, clamped to the scrollable range.
// With contentY 200, the item 500 px below the view's top and a 600 px view, top is 200 + 500 -
// 200 = 500; with contentHeight 900, limit is 300, so contentY becomes 300.
void bringIntoView(const WindowDriver &driver, QQuickItem *item)
{
    auto *flickable = pageItem(driver, "flickable");
    if (!flickable || !item)
        return;
    const qreal limit = qMax(0.0, flickable->property("contentHeight").toReal() - flickable->height());
    const qreal top = flickable->property("contentY").toReal() + item->mapToItem(flickable, QPointF()).y() -
                      flickable->height() / 3;
    flickable->setProperty("contentY", qBound(0.0, top, limit));
}

bool showMenu(const WindowDriver &driver, const char *tab, const char *header, const char *dropDown)
{
    // The tab is clicked only when its section header is not already on the loaded page, so a
    // second call on the same page does not reload it.
    if (!pageItem(driver, header) && !check(driver.click(driver.find(QLatin1String(tab))), tab))
        return false;
    // A header of width 0 has not been laid out yet and could not take a click.
    if (!waitFor("the page loads",
                 [&] { return pageItem(driver, header) && pageItem(driver, header)->width() > 0; }))
        return false;
    // Open, or opening: its drop-down grows from its closed height (at most 10 px).
    auto *area = pageItem(driver, dropDown);
    if (!area || area->height() <= 10) {
        // The header is scrolled into view first so the click lands on it.
        bringIntoView(driver, pageItem(driver, header));
        if (!check(driver.click(pageItem(driver, header)), header))
            return false;
    }
    // menuOpen decides when the drop-down has finished opening.
    return waitFor(dropDown, [&] { return menuOpen(driver, dropDown); });
}

// Clicks the field, waits for its focus, selects all with Ctrl+A so the typed text replaces what
// was there, then sends each character as a key. Succeeds only when the field then holds exactly
// the text.
bool typeInto(const WindowDriver &driver, QQuickItem *field, const QString &text)
{
    if (!driver.click(field) || !WindowDriver::waitUntil([&] { return field->hasActiveFocus(); }))
        return false;
    QTest::keyClick(driver.window(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::keyClick(driver.window(), c.toLatin1());
    // Comparing the whole text catches keys that were lost or landed in another item.
    return textOf(field) == text;
}

// Reaches a ComboBox's entry through its popup's content item, a list view, with the same
// itemAtIndex call as deviceRow; null when the popup, its list or the entry is missing.
QQuickItem *comboEntry(QQuickItem *box, int index)
{
    auto *popup = box ? box->property("popup").value<QObject *>() : nullptr;
    auto *list = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    QQuickItem *entry = nullptr;
    if (list)
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
    return entry;
}

// Per axis: a box no larger than the view must lie wholly inside it; a larger one must cover the
// view from edge to edge. A 900 px wide box in a 600 px view fits across only when its left is at
// or before the view's left and its right at or after the view's right.
bool fitsView(const QRectF &box, const QRectF &view)
{
    const bool across = box.width() <= view.width() + kSlack
                            ? box.left() >= view.left() - kSlack && box.right() <= view.right() + kSlack
                            : box.left() <= view.left() + kSlack && box.right() >= view.right() - kSlack;
    const bool down = box.height() <= view.height() + kSlack
                          ? box.top() >= view.top() - kSlack && box.bottom() <= view.bottom() + kSlack
                          : box.top() <= view.top() + kSlack && box.bottom() >= view.bottom() - kSlack;
    return across && down;
}

// Texts count only when they hold text; mouse areas, controls and text inputs always count, as
// things a user reads or touches.
bool isForTheUser(const QQuickItem *item)
{
    if (item->inherits("QQuickText"))
        return !item->property("text").toString().isEmpty();
    return item->inherits("QQuickMouseArea") || item->inherits("QQuickControl") ||
           item->inherits("QQuickTextInput");
}

void collectForTheUser(QQuickItem *item, QList<QQuickItem *> &found)
{
    // A hidden or empty item is skipped along with its whole subtree.
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return;
    if (isForTheUser(item))
        found << item;
    for (QQuickItem *child : item->childItems())
        collectForTheUser(child, found);
}

// Scrolls so the item sits in the middle of the flickable on both axes, clamped to the content
// range; an item larger than the view gets no margin and is brought to the view's start. With a
// 600 px view, a 200 px item at 900 in it and contentX 0, x is 0 + 900 - 200 = 700.
void centreInView(QQuickItem *flickable, QQuickItem *item)
{
    // The offset is measured in the flickable's own coordinates, so the current scroll is already
    // in it and is added back through contentX and contentY.
    const QPointF at = item->mapToItem(flickable, QPointF(0, 0));
    const qreal x = flickable->property("contentX").toReal() + at.x() -
                    qMax(0.0, (flickable->width() - item->width()) / 2);
    const qreal y = flickable->property("contentY").toReal() + at.y() -
                    qMax(0.0, (flickable->height() - item->height()) / 2);
    flickable->setProperty(
        "contentX",
        qBound(0.0, x, qMax(0.0, flickable->property("contentWidth").toReal() - flickable->width())));
    flickable->setProperty(
        "contentY",
        qBound(0.0, y, qMax(0.0, flickable->property("contentHeight").toReal() - flickable->height())));
}

// Visits each visible, sized item a user reads or touches on the current page, centres it in the
// page's flickable when there is one, and checks that the window and every clipping ancestor leave
// it in view and that its text fits. The page is scrolled back to 0, 0 afterwards.
QStringList reachMisfits(const WindowDriver &driver, const QString &where)
{
    auto *loader = driver.find("tabLoader");
    auto *page = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    if (!page)
        return {where + QStringLiteral(": no page")};
    auto *flickable = findItem(page, QStringLiteral("flickable"));
    QList<QQuickItem *> items;
    collectForTheUser(page, items);
    const QRectF window(QPointF(0, 0), driver.window()->size());
    QStringList misfits;
    for (QQuickItem *item : std::as_const(items)) {
        // Centring first means a misfit is one that scrolling cannot cure.
        if (flickable)
            centreInView(flickable, item);
        const QRectF box = sceneRect(item);
        QString name = item->objectName();
        // Unnamed items are told apart by class name and text.
        if (name.isEmpty())
            name = QLatin1String(item->metaObject()->className()) + QLatin1Char(' ') + textOf(item);
        // What the window and every item that clips it leave in view.
        QRectF view = window;
        // The view shrinks to the intersection with each clipping ancestor's scene box, all the
        // way to the root.
        for (QQuickItem *clipper = item->parentItem(); clipper; clipper = clipper->parentItem()) {
            if (clipper->clip())
                view &= sceneRect(clipper);
        }
        QStringList faults;
        if (!fitsView(box, view))
            faults << QStringLiteral("is cut to %1").arg(rectText(view));
        if (item->inherits("QQuickText")) {
            // A text that wraps draws its lines inside its box; one that does not, its one line.
            const qreal width = item->property("contentWidth").toReal();
            const qreal height = item->property("contentHeight").toReal();
            // wrapMode 0 is Text.NoWrap: such a text is judged by textMisfit, a wrapping one only
            // by whether its content exceeds its box on either axis. Only when that passes is an
            // elided text reported as cut short.
            const QString misfit = item->property("wrapMode").toInt() == 0 ? textMisfit(item)
                                   : width > item->width() + kSlack || height > item->height() + kSlack
                                       ? QStringLiteral("draws %1 x %2 px in %3 x %4 px")
                                             .arg(width)
                                             .arg(height)
                                             .arg(item->width())
                                             .arg(item->height())
                                       : QString();
            if (!misfit.isEmpty())
                faults << misfit;
            else if (item->property("truncated").toBool())
                faults << QStringLiteral("is cut short");
        }
        // All faults of one item are joined into one line, so each item is reported at most once.
        if (!faults.isEmpty())
            misfits << QStringLiteral("%1 %2 (%3): %4")
                           .arg(where, name, rectText(box), faults.join(QStringLiteral(", ")));
    }
    // Reset so later checks start from the top left.
    if (flickable) {
        flickable->setProperty("contentX", 0);
        flickable->setProperty("contentY", 0);
    }
    for (const QString &misfit : std::as_const(misfits))
        std::printf("  %s\n", qPrintable(misfit));
    return misfits;
}

// Looks among the flickable's siblings, its parent's visual children, for ScrollBar items.
QList<QQuickItem *> scrollBarsOf(QQuickItem *flickable)
{
    QList<QQuickItem *> bars;
    QQuickItem *view = flickable ? flickable->parentItem() : nullptr;
    for (QQuickItem *child : view ? view->childItems() : QList<QQuickItem *>()) {
        if (child->inherits("QQuickScrollBar"))
            bars << child;
    }
    return bars;
}

// Expects two bars beside the flickable. A bar must show exactly when its content is longer than
// the view by more than kSlack, and a bar still active is reported as not at rest instead of being
// judged.
QStringList scrollBarMisfits(QQuickItem *flickable, const QString &where)
{
    const QList<QQuickItem *> bars = scrollBarsOf(flickable);
    if (bars.size() != 2)
        return {where + QStringLiteral(": %1 scroll bars, not 2").arg(bars.size())};
    QStringList misfits;
    for (QQuickItem *bar : bars) {
        const bool across = bar->property("orientation").toInt() == Qt::Horizontal;
        const char *content = across ? "contentWidth" : "contentHeight";
        const qreal view = across ? flickable->width() : flickable->height();
        // The content size is read from the axis the bar serves, contentWidth for a horizontal bar
        // and contentHeight for a vertical one.
        const bool needed = flickable->property(content).toReal() > view + kSlack;
        auto *handle = bar->property("contentItem").value<QQuickItem *>();
        // Shown means the bar and its handle are visible and sized and the handle is not fully
        // transparent; a handle at opacity 0 counts as not shown.
        const bool shown = bar->isVisible() && bar->width() > 0 && bar->height() > 0 && handle &&
                           handle->isVisible() && handle->opacity() > 0;
        const QString name =
            where + (across ? QStringLiteral(" horizontal bar") : QStringLiteral(" vertical bar"));
        if (bar->property("active").toBool())
            misfits << name + QStringLiteral(": is not at rest");
        else if (needed != shown)
            misfits << name + QStringLiteral(": %1 where the content is %2 px in a view of %3 px")
                                  .arg(shown ? QStringLiteral("shows") : QStringLiteral("does not show"))
                                  .arg(flickable->property(content).toReal())
                                  .arg(view);
    }
    for (const QString &misfit : std::as_const(misfits))
        std::printf("  %s\n", qPrintable(misfit));
    return misfits;
}

// Runs only for pages wider than their view: scrolls to 0, 0, sends one Shift and wheel turn
// (angle delta -120) to the page's centre, and expects it to move sideways only. No move at all,
// or any move down, is a misfit. contentX is set back to 0 afterwards.
QStringList shiftWheelMisfits(const WindowDriver &driver, QQuickItem *flickable, const QString &where)
{
    if (flickable->property("contentWidth").toReal() <= flickable->width() + kSlack)
        return {};
    flickable->setProperty("contentX", 0);
    flickable->setProperty("contentY", 0);
    // The centre is mapped to the scene and, for the event's global position, to the screen.
    const QPointF at = flickable->mapToScene(QPointF(flickable->width() / 2, flickable->height() / 2));
    QWheelEvent turn(at, driver.window()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::ShiftModifier, Qt::NoScrollPhase, false);
    // Stamped after the clicks before it, on the clock QTest gives them: a flickable finds no speed
    // in a turn that comes no later than the last press it saw, and does not move.
    QTest::lastMouseTimestamp += 20;
    turn.setTimestamp(QTest::lastMouseTimestamp);
    // Sent straight to the window, so it reaches the item under the point as a delivered wheel
    // event would.
    QCoreApplication::sendEvent(driver.window(), &turn);
    const auto position = [&] {
        return QPointF(flickable->property("contentX").toReal(), flickable->property("contentY").toReal());
    };
    // The result of the wait is not used: a page that never moves is caught by the position check
    // below, and waiting for moving to end lets a flick settle before it is read.
    WindowDriver::waitUntil(
        [&] { return position() != QPointF(0, 0) && !flickable->property("moving").toBool(); });
    QStringList misfits;
    // Any vertical movement counts, even a move paired with a sideways one.
    if (position().x() <= 0 || position().y() != 0)
        misfits << where + QStringLiteral(": Shift and the wheel move the page from 0, 0 to %1, %2")
                               .arg(position().x())
                               .arg(position().y());
    flickable->setProperty("contentX", 0);
    for (const QString &misfit : std::as_const(misfits))
        std::printf("  %s\n", qPrintable(misfit));
    return misfits;
}

// Unlike showMenu, clicks the header 50 px from its left rather than through driver.click, after
// scrolling it a third of the way down and setting contentX back to 0 so the header's left part is
// in view.
bool openMenu(const WindowDriver &driver, const char *header, const char *dropDown)
{
    auto *button = pageItem(driver, header);
    if (!check(button != nullptr, header))
        return false;
    // A menu that is already open is left as is; clicking it again would not be needed to pass.
    if (!menuOpen(driver, dropDown)) {
        auto *flickable = pageItem(driver, "flickable");
        bringIntoView(driver, button);
        if (flickable)
            flickable->setProperty("contentX", 0);
        QTest::mouseClick(driver.window(), Qt::LeftButton, {},
                          button->mapToScene(QPointF(50, button->height() / 2)).toPoint());
    }
    return waitFor(dropDown, [&] { return menuOpen(driver, dropDown); });
}

// For each port value in the header, the label before it must show its name whole: neither elided
// nor wider naturally than its box.
QStringList portNameMisfits(const WindowDriver &driver)
{
    QStringList misfits;
    auto *header = driver.find("deviceHeader");
    for (const char *name : {"input0", "input1", "input2", "output0", "output1"}) {
        auto *value = header ? header->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
        const QList<QQuickItem *> siblings =
            value ? value->parentItem()->childItems() : QList<QQuickItem *>();
        const qsizetype at = siblings.indexOf(value);
        QQuickItem *label = at > 0 ? siblings.at(at - 1) : nullptr;
        if (!label)
            misfits << QLatin1String(name) + QStringLiteral(": no label");
        else if (label->property("truncated").toBool() || label->implicitWidth() > label->width() + kSlack)
            misfits << QLatin1String(name) +
                           QStringLiteral(": the name %1 is cut short (needs %2 px, has %3 px)")
                               .arg(textOf(label))
                               .arg(label->implicitWidth())
                               .arg(label->width());
    }
    for (const QString &misfit : std::as_const(misfits))
        std::printf("  %s\n", qPrintable(misfit));
    return misfits;
}

// Checks that the list stays above the notes under it, that the notes stay in their own room, that
// the list is at least one row tall, and that each row, once scrolled to, lies in the list; then
// scrolls back to the top and adds scroll bar misfits.
QStringList deviceListMisfits(const WindowDriver &driver)
{
    QStringList misfits;
    auto *list = driver.find("deviceList");
    auto *notifier = driver.find("betaVersionNotifier");
    QQuickItem *notes = notifier ? notifier->childItems().value(0) : nullptr;
    if (!list || !notes)
        return {QStringLiteral("no device list or no notes")};
    const QRectF listBox = sceneRect(list);
    const QRectF notesBox = sceneRect(notes);
    // Notes that give way to the list do not show.
    if (notifier->isVisible() && listBox.bottom() > notesBox.top() + kSlack)
        misfits << QStringLiteral("the list (%1) reaches into the notes (%2)")
                       .arg(rectText(listBox), rectText(notesBox));
    if (notifier->isVisible() && !inside(notesBox, sceneRect(notifier)))
        misfits << QStringLiteral("the notes (%1) leave their room (%2)")
                       .arg(rectText(notesBox), rectText(sceneRect(notifier)));
    // A list shorter than its first row cannot show that row whole.
    if (QQuickItem *first = deviceRow(driver, 0); first && listBox.height() < first->height() - kSlack)
        misfits << QStringLiteral("the list (%1) is lower than its row (%2 px)")
                       .arg(rectText(listBox))
                       .arg(first->height());
    const int count = list->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        // Each row is scrolled so its bottom meets the list's bottom before its box is checked; a
        // null row is reported as not made.
        QQuickItem *row = scrollToRow(driver, index);
        if (!row || !inside(sceneRect(row), listBox))
            misfits << QStringLiteral("row %1 (%2), scrolled to, leaves the list (%3)")
                           .arg(index)
                           .arg(row ? rectText(sceneRect(row)) : QStringLiteral("not made"),
                                rectText(listBox));
    }
    // Back to the top so the scroll bars are judged at rest from the start of the list.
    list->setProperty("contentY", 0);
    for (const QString &misfit : std::as_const(misfits))
        std::printf("  %s\n", qPrintable(misfit));
    // Printed where they are found.
    misfits << scrollBarMisfits(list, QStringLiteral("the list"));
    return misfits;
}

// The reboot and operation mode buttons expose their label item through a label property; the
// label must fit on both axes.
QStringList actionLabelMisfits(const WindowDriver &driver)
{
    QStringList misfits;
    for (const char *name : {"rebootButton", "operationModeButton"}) {
        auto *button = driver.find(QLatin1String(name));
        auto *label = button ? button->property("label").value<QQuickItem *>() : nullptr;
        if (!label)
            misfits << QLatin1String(name) + QStringLiteral(": no label");
        else if (label->property("contentWidth").toReal() > label->width() + kSlack ||
                 label->property("contentHeight").toReal() > label->height() + kSlack)
            misfits << QLatin1String(name) + QStringLiteral(": draws %1 x %2 px in %3 x %4 px")
                                                 .arg(label->property("contentWidth").toReal())
                                                 .arg(label->property("contentHeight").toReal())
                                                 .arg(label->width())
                                                 .arg(label->height());
    }
    for (const QString &misfit : std::as_const(misfits))
        std::printf("  %s\n", qPrintable(misfit));
    return misfits;
}

// Checks the header name in place, opens the editor with the pencil, types the given text, saves a
// screenshot, commits with Return, and expects the switcher to receive a HOSTNAME command with the
// editor's full text before checking that the committed name fits.
QStringList nameEditorMisfits(const WindowDriver &driver, const KelvaraRig::JuniperEmulator &emulator,
                              const QString &typed)
{
    auto *header = driver.find("deviceHeader");
    const auto child = [&](const char *name) {
        return header ? header->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    };
    auto *name = child("deviceFriendlyNameText");
    auto *editor = child("deviceFriendlyNameTextInput");
    auto *pencil = child("pencil");
    // The GENERAL block: the column that holds its rows.
    QQuickItem *general = child("firmwareVersion");
    // Three steps up from the firmware value: its row, its cell, then the column.
    for (int up = 0; general && up < 3; ++up)
        general = general->parentItem();
    if (!name || !editor || !pencil || !general)
        return {QStringLiteral("header: no name, editor, pencil or GENERAL block")};
    QStringList misfits;
    // A box misfits if it leaves the header, overlaps the GENERAL block by more than kSlack on
    // both axes, or reaches past the pencil's left edge while its top is above the pencil's
    // bottom, on the pencil's line.
    const auto place = [&](QQuickItem *item, const QString &what) {
        const QRectF box = sceneRect(item);
        const QRectF over = box.intersected(sceneRect(general));
        if (!inside(box, sceneRect(header)))
            misfits << what + QStringLiteral(" (%1) leaves the header").arg(rectText(box));
        if (over.width() > kSlack && over.height() > kSlack)
            misfits << what + QStringLiteral(" (%1) runs over the GENERAL block (%2)")
                                  .arg(rectText(box), rectText(sceneRect(general)));
        if (box.right() > sceneRect(pencil).left() + kSlack && box.top() < sceneRect(pencil).bottom())
            misfits << what + QStringLiteral(" (%1) runs into the pencil (%2)")
                                  .arg(rectText(box), rectText(sceneRect(pencil)));
    };
    // Whole: on one line, or on lines that it wraps into, never cut short.
    const auto whole = [&](const QString &what) {
        place(name, what);
        if (name->property("truncated").toBool() ||
            name->property("contentWidth").toReal() > name->width() + kSlack ||
            name->property("contentHeight").toReal() > name->height() + kSlack)
            misfits << what + QStringLiteral(" %1 is cut short (needs %2 px, has %3 px)")
                                  .arg(textOf(name))
                                  .arg(name->implicitWidth())
                                  .arg(name->width());
    };
    whole(QStringLiteral("the name"));
    // A click that fails or leaves the editor hidden ends the check with that one misfit.
    if (!driver.click(pencil) || !editor->isVisible()) {
        misfits << QStringLiteral("the pencil does not open the editor");
    } else {
        place(editor, QStringLiteral("the editor"));
        if (!editor->hasActiveFocus())
            misfits << QStringLiteral("the editor opens without the keyboard's focus");
        // No Ctrl+A is sent here, unlike typeInto, so the text typed may add to what the editor
        // holds, and only the end of its text is compared.
        for (const QChar c : typed)
            QTest::keyClick(driver.window(), c.toLatin1());
        const QString entered = textOf(editor);
        if (!entered.endsWith(typed))
            misfits
                << QStringLiteral("the keys typed do not reach the editor, which holds \"%1\"").arg(entered);
        place(editor, QStringLiteral("the editor with its text typed"));
        save(driver.grab(), QStringLiteral("name-editor.png"));
        // Return must close the editor; the last setting command must then be HOSTNAME with the
        // entered text and CR LF, and the header must show that text.
        QTest::keyClick(driver.window(), Qt::Key_Return);
        if (editor->isVisible())
            misfits << QStringLiteral("Return leaves the editor open");
        else if (!waitFor("the switcher is renamed",
                          [&] {
                              return settingCommands(emulator).endsWith(
                                  QStringLiteral("HOSTNAME %1\r\n").arg(entered));
                          }) ||
                 textOf(name) != entered)
            misfits << QStringLiteral("the name \"%1\" is not committed: the header shows \"%2\"")
                           .arg(entered, textOf(name));
        else
            whole(QStringLiteral("the committed name"));
    }
    for (const QString &misfit : std::as_const(misfits))
        std::printf("  %s\n", qPrintable(misfit));
    return misfits;
}

// Reads the serial shown in the header, unlike selectedDeviceSerial, which reads the window's
// selectedDevice.
QString selectedSerial(const WindowDriver &driver)
{
    auto *header = driver.find("deviceHeader");
    return header ? textOf(header->findChild<QObject *>(QStringLiteral("serialNumber"))) : QString();
}

// Counts reports whose second byte is 0xBB and whose bytes 2 to 4 (kind, length, command) match
// one of three shapes; shorter reports are skipped. Bytes 0x08, 0x02, 0x29 count, as does any
// report with kind 0x18 and length 0x0D, whatever its command byte.
int updateReportsOf(const RigTestbed::Device &device)
{
    int count = 0;
    for (const QByteArray &report : device.hid->receivedReports()) {
        if (report.size() < 5 || quint8(report[1]) != 0xBB)
            continue;
        const quint8 kind = report[2];
        const quint8 length = report[3];
        const quint8 command = report[4];
        const bool slotOrReboot =
            kind == 0x08 && length == 0x02 && (command == 0x02 || command == 0x29 || command == 0x2A);
        const bool poll = kind == 0x18 && length == 0x0D;
        // The third shape needs a length from 7 to 0x3E and a zero command byte.
        const bool block = kind == 0x02 && length >= 7 && length <= 0x3E && command == 0x00;
        count += slotOrReboot || poll || block ? 1 : 0;
    }
    return count;
}

// Goes back to STATUS, waits for the first switcher's row by its product name, clicks it and waits
// until the header shows its serial; stops at the first step that fails, each step logging PASS or
// FAIL.
bool backToTheFirstSwitcher(const WindowDriver &driver, const EmulatedUsbDevice &first)
{
    return check(driver.click(driver.find("statusTab")), "STATUS can be clicked") &&
           waitFor("the first switcher's row is shown",
                   [&] { return rowNamed(driver, first.productName); }) &&
           check(driver.click(rowNamed(driver, first.productName)),
                 "the first switcher's row can be clicked") &&
           waitFor("the first switcher is selected again",
                   [&] { return selectedSerial(driver) == first.serialNumber; });
}

// Finds the dialog body by name, then its contentDialog child, and reads its contentText; empty
// when either is missing.
QString errorMessage(const WindowDriver &driver, const char *body)
{
    auto *content = driver.find<QObject>(QLatin1String(body));
    auto *text = content ? content->findChild<QObject *>(QStringLiteral("contentDialog")) : nullptr;
    return text ? text->property("contentText").toString() : QString();
}

QString selectedDeviceSerial(const WindowDriver &driver)
{
    auto *device = driver.window()->property("selectedDevice").value<QObject *>();
    return device ? device->property("serialNumber").toString() : QString();
}

// Like backToTheFirstSwitcher without the tab click, and judged by the window's selectedDevice
// rather than by the header.
bool selectSwitcher(const WindowDriver &driver, const EmulatedUsbDevice &switcher)
{
    return waitFor("the switcher is listed", [&] { return rowNamed(driver, switcher.productName); }) &&
           check(driver.click(rowNamed(driver, switcher.productName)), "its row can be clicked") &&
           waitFor("it is selected", [&] { return selectedDeviceSerial(driver) == switcher.serialNumber; });
}

// Reads the QML visible property, so it also works for popups that are plain QObjects rather than
// items.
bool visible(const WindowDriver &driver, const char *name)
{
    auto *popup = driver.find<QObject>(QLatin1String(name));
    return popup && popup->property("visible").toBool();
}

// True only once the selected device's details report an operation mode of 0 or 1; any missing
// step gives -1, which counts as not known.
bool operationModeKnown(const WindowDriver &driver)
{
    auto *device = driver.window()->property("selectedDevice").value<QObject *>();
    auto *details = device ? device->property("details").value<QObject *>() : nullptr;
    auto *product = details ? details->property("product").value<QObject *>() : nullptr;
    const int mode = product ? product->property("operationModeValue").toInt() : -1;
    return mode == 0 || mode == 1;
}

} // namespace WindowChecks
