#pragma once

#include "JuniperEmulator.h"
#include "RigTestbed.h"
#include "WindowDriver.h"

#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

// What the end-to-end scenarios check and do in the program's window, each a step a user takes or a
// look at what the window shows. Every check prints PASS or FAIL with what it checked; a misfit
// check prints what does not hold, one line each, and returns it.
namespace WindowChecks {

// The checks failed so far in this run.
int failures();

// Every step builds on the ones before it, so the run stops at the first failure: it is the last
// check printed before the program ends.
bool check(bool condition, const char *what);

// Waits for what the window or the device does, however long a loaded machine takes, and prints
// how long that was.
bool waitFor(const char *what, const std::function<bool()> &condition);

// A layout run's screenshots carry its name, beside the scenarios'.
bool save(const QImage &image, const QString &name);

// Grabs the window, saves the picture under name and checks that it holds a drawn view.
bool checkDrawn(const WindowDriver &driver, const QString &name, const char *what);

// Chooses a file in a page's file dialog as the user would: the dialog is open for the switcher
// shown when the choice is made, which is what the page holds it to.
void chooseFile(QObject *fileDialog, const QString &path);

QString textOf(QObject *item);

// A menu's drop-down has grown to its content's height.
bool menuOpen(const WindowDriver &driver, const char *dropDownName);

QRectF sceneRect(const QQuickItem *item);

// Half a pixel of slack for fractional layout positions.
inline constexpr qreal kSlack = 0.5;

bool inside(const QRectF &inner, const QRectF &outer);

// A text draws inside its own box: what does not fit there is cut short with an ellipsis.
QString textMisfit(const QQuickItem *text);

// The values of the device header and of the status page, each with its label (the text drawn
// before it in its row): both lie inside their cell (the block that holds the row) and apart, each
// draws its text inside its own box, and every cell lies inside the window's width. With valuesWhole, no
// value is cut short. Returns what does not hold, one line each.
QStringList cellMisfits(const WindowDriver &driver, bool valuesWhole);

QQuickItem *deviceRow(const WindowDriver &driver, int index);

QString rowText(const WindowDriver &driver, int index, const char *name);

// Every row of the device list lies inside the side panel with its texts: the name may be cut
// short with an ellipsis, the values (type, connection, firmware version) are whole. Returns what
// does not hold, one line each.
QStringList rowMisfits(const WindowDriver &driver);

// A text lies inside the side panel and draws inside its own box, where it may wrap or shrink.
QString panelTextMisfit(const QQuickItem *text, const QRectF &panelBox);

// The side panel holds its heading, its notes and its rows (see rowMisfits). Returns what does not
// hold, one line each.
QStringList sidePanelMisfits(const WindowDriver &driver);

QString rectText(const QRectF &rect);

// The whole window lies in the room its screen leaves it, and so do its title bar's buttons.
// Returns what does not, one line each.
QStringList screenMisfits(const WindowDriver &driver);

// The header and the page have taken the window's width: the header ends 10 px short of the
// window's right edge and the page as well.
bool laidOutToWidth(const WindowDriver &driver);

// Text commands a switcher received that change something: all but the queries of a details read.
QStringList settingCommands(const KelvaraRig::JuniperEmulator &emulator);

// Waits until every exchange handed to a listed switcher so far is done.
bool exchangesDone(const WindowDriver &driver);

// An item of the page shown, found through the item tree: a repeater's items are not the page's
// children as objects.
QQuickItem *findItem(QQuickItem *root, const QString &name);

// Scrolls the device list so far that the row's bottom stands at its bottom, where the row lies
// below it, and returns the row.
QQuickItem *scrollToRow(const WindowDriver &driver, int index);

// The row that shows this product name, of the rows the list has made.
QQuickItem *rowNamed(const WindowDriver &driver, const QString &name);

QQuickItem *pageItem(const WindowDriver &driver, const char *name);

// Scrolls the page so that the item stands in its upper third.
void bringIntoView(const WindowDriver &driver, QQuickItem *item);

// Shows a tab's page, with one of its menus open.
bool showMenu(const WindowDriver &driver, const char *tab, const char *header, const char *dropDown);

// Clicks into a text field and types the text in place of what it holds.
bool typeInto(const WindowDriver &driver, QQuickItem *field, const QString &text);

QQuickItem *comboEntry(QQuickItem *box, int index);

// The rectangle of an item fits a view: whole where it is no larger, else covering the view, in
// each direction.
bool fitsView(const QRectF &box, const QRectF &view);

// What the user reads or clicks: a text with its text, a mouse area, a control, a text field.
bool isForTheUser(const QQuickItem *item);

void collectForTheUser(QQuickItem *item, QList<QQuickItem *> &found);

// Scrolls the page (its flickable) so that the item stands in the middle of the view, up and down
// and sideways, as far as the page goes.
void centreInView(QQuickItem *flickable, QQuickItem *item);

// Every text and control of the page shown, once its page is scrolled to it (up and down, and
// sideways), lies in the window and inside every item that clips it, and every text draws whole
// inside its own box. Returns what does not hold, one line each; the page is left scrolled to its
// start.
QStringList reachMisfits(const WindowDriver &driver, const QString &where);

// The scroll bars that a scroll view (the flickable's parent) sets on its flickable.
QList<QQuickItem *> scrollBarsOf(QQuickItem *flickable);

// At rest (no pointer on it, nothing moving), each bar of the flickable shows exactly while its
// content is wider (or taller) than the view. Returns what does not hold, one line each.
QStringList scrollBarMisfits(QQuickItem *flickable, const QString &where);

// A page wider than its view moves sideways, not up or down, for a turn of the wheel with Shift
// held over it, as the window system reports that turn. Returns what does not hold; the page is
// left at its left edge.
QStringList shiftWheelMisfits(const WindowDriver &driver, QQuickItem *flickable, const QString &where);

// Opens a menu of the page shown by a click on its title, once its page is scrolled to it.
bool openMenu(const WindowDriver &driver, const char *header, const char *dropDown);

// The header names each input and output whole beside its value.
QStringList portNameMisfits(const WindowDriver &driver);

// The device list ends above the side panel's notes, which draw inside their own room, holds at
// least one whole row, shows its scroll bar at rest where its rows do not fit, and every row,
// scrolled to, lies inside the list. Returns what does not hold, one line each.
QStringList deviceListMisfits(const WindowDriver &driver);

// The header's action buttons draw their labels inside themselves. Returns what does not hold.
QStringList actionLabelMisfits(const WindowDriver &driver);

// The header's name shows whole inside the header, clear of the pencil and of the GENERAL block,
// in its cell or on a line of its own. The pencil opens the editor in the name's place with the
// keyboard's focus: the keys typed next go into it, it stays in its place as its text grows, and
// Return commits the name to the switcher. Returns what does not hold, one line each.
QStringList nameEditorMisfits(const WindowDriver &driver, const KelvaraRig::JuniperEmulator &emulator,
                              const QString &typed);

QString selectedSerial(const WindowDriver &driver);

// Update reports that reached a switcher: reboot, slot commands and polls, image blocks. A text
// exchange carries its sequence number where these carry their marker 0xBB, so the bytes after the
// marker tell them apart.
int updateReportsOf(const Kelvara::Testbed::RigTestbed::Device &device);

// The status page, with the switcher that was plugged first selected.
bool backToTheFirstSwitcher(const WindowDriver &driver, const Kelvara::Testbed::EmulatedUsbDevice &first);

// The text of the system page's error dialog.
QString errorMessage(const WindowDriver &driver, const char *body = "errorMsgDlg");

// The selected switcher's serial number, also for one in the maker's bootloader, whose header shows
// none.
QString selectedDeviceSerial(const WindowDriver &driver);

// Selects the row of this switcher, on the status page.
bool selectSwitcher(const WindowDriver &driver, const Kelvara::Testbed::EmulatedUsbDevice &switcher);

bool visible(const WindowDriver &driver, const char *name);

// The selected switcher's operation mode is read: the operation mode button has a mode to change.
bool operationModeKnown(const WindowDriver &driver);

} // namespace WindowChecks
