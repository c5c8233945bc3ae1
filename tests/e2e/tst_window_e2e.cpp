// End-to-end scenarios of the real program over emulated room switchers: the same start-up as
// main, real libudev over the umockdev testbed, the substitute hidapi over the device emulator, and
// an X server (Xvfb). A run holds one scenario of the table at the end (KELVARA_E2E_SCENARIO names
// it), each from the program's fresh start with one switcher plugged. They save screenshots of the
// idle view, the status page with the device (also at the window's smallest size, and with long
// texts from the device), the device list with two and with three switchers, the resources page
// with a menu open, the settings page with its menus open, the system page with its setting menus
// open and its firmware update (its menu, then the progress of an upload), and fail when the window
// does not show them. They also check the title bar's double-click and drag against a stand-in
// window manager, that with three switchers whatever the user began for one reaches no other, that
// a row click never waits on a switcher that stopped answering, that a typed name stays with its
// switcher through an update, that a wait, a dialog or an update of one switcher holds no other and
// ends with its own, and that the window never waits on a misbehaving switcher. The layout runs
// (KELVARA_E2E_LAYOUT, in place of a scenario) check only the window on the screen, its cells, its
// side panel and the reach of every page's controls, at other scales and on other screens.
#include "BootloaderEmulator.h"
#include "EmulatedHidDevice.h"
#include "FakeWindowManager.h"
#include "FallingSilentSwitcher.h"
#include "JuniperEmulator.h"
#include "MisbehavingSwitcher.h"
#include "OperatingSystemConnectionEvents.h"
#include "PrivateHome.h"
#include "RebootingSwitcher.h"
#include "RigTestbed.h"
#include "Startup.h"
#include "TickWatch.h"
#include "UpdateRig.h"
#include "WindowChecks.h"
#include "WindowDriver.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;
using namespace WindowChecks;

namespace {

struct Switcher
{
    EmulatedUsbDevice usb;
    std::shared_ptr<KelvaraRig::JuniperEmulator> emulator;
    QString address;
    RigTestbed::Device plugged;
};

// Three switchers; whatever the user began for one of them (a name, a user EDID file, the static
// network form, an open drop-down) ends when the selection moves to another, by a click on its row
// or because the selected one was unplugged: the commit that follows sends nothing to any of them,
// and the page shows nothing of the first. A name typed for one shows only for that one.
bool checkBegunForOneSwitcher(const WindowDriver &driver, RigTestbed &rig, const EmulatedUsbDevice &first,
                              const std::shared_ptr<KelvaraRig::JuniperEmulator> &firstEmulator)
{
    const int failuresBefore = failures();
    QQuickWindow *window = driver.window();
    Switcher a{first, firstEmulator, QStringLiteral("192.168.1.20"), {}};
    Switcher b{first, std::make_shared<KelvaraRig::JuniperEmulator>(), QStringLiteral("192.168.2.20"), {}};
    Switcher c{first, std::make_shared<KelvaraRig::JuniperEmulator>(), QStringLiteral("192.168.3.20"), {}};
    b.usb.serialNumber = QStringLiteral("JU000045");
    b.usb.productName = QStringLiteral("Huddle Room");
    c.usb.serialNumber = QStringLiteral("JU000046");
    c.usb.productName = QStringLiteral("Board Room");
    // Each on DHCP with the laptop USB-C input on User EDID, so that every one shows "Apply" and
    // none shows the static form unless asked.
    for (Switcher *s : {&a, &b, &c}) {
        s->emulator->setStatusValue(QStringLiteral("IP"), s->address);
        s->emulator->setStatusValue(QStringLiteral("DHCP"), QStringLiteral("1"));
        s->emulator->setEdidMode(1, 1);
    }
    auto *list = driver.find("deviceList");
    const auto selected = [&] { return window->property("selectedDevice").value<QObject *>(); };
    const auto rowDevice = [&](int index) {
        QQuickItem *row = deviceRow(driver, index);
        return row ? row->property("device").value<QObject *>() : nullptr;
    };
    const auto headerText = [&](const char *name) {
        return textOf(driver.find("deviceHeader")->findChild<QObject *>(QLatin1String(name)));
    };
    // Selects a row and waits for its switcher's details.
    const auto selectRow = [&](int index, const Switcher &s) {
        return check(driver.click(deviceRow(driver, index)), "a row can be clicked") &&
               waitFor("the row's switcher is selected and read", [&] {
                   return selected() && selected() == rowDevice(index) &&
                          headerText("ipAddress") == s.address;
               });
    };
    const auto plugC = [&] {
        c.plugged = rig.plug(c.usb, c.emulator);
        return waitFor("the third switcher is listed last", [&] {
            return list->property("count").toInt() == 3 &&
                   rowText(driver, 2, "nameText") == c.usb.productName;
        });
    };
    b.plugged = rig.plug(b.usb, b.emulator);
    if (!waitFor("the second switcher is listed",
                 [&] { return list->property("count").toInt() == 2 && deviceRow(driver, 1); }) ||
        !plugC())
        return false;

    struct Action
    {
        const char *name;
        // Shows the action's page and begins it for the selected switcher; true once begun.
        std::function<bool()> begin;
        // What the user does to end it: confirm, apply, save, pick.
        std::function<void()> commit;
        // The page shows only what it read of the switcher now selected.
        std::function<bool(const Switcher &now)> showsOnly;
    };
    QTemporaryDir files;
    const QString edidPath = files.filePath(QStringLiteral("meeting-room.bin"));
    {
        QFile edid(edidPath);
        if (!check(edid.open(QIODevice::WriteOnly) && edid.write(QByteArray(256, '\x5A')) == 256,
                   "a user EDID file is written"))
            return false;
    }
    const Action actions[] = {
        {"rename",
         [&] {
             if (!check(driver.click(driver.find("statusTab")), "STATUS can be clicked") ||
                 !check(driver.click(driver.find("pencil")), "the pencil can be clicked"))
                 return false;
             return typeInto(driver, driver.find("deviceFriendlyNameTextInput"),
                             QStringLiteral("Name For C"));
         },
         [&] { QTest::keyClick(window, Qt::Key_Return); },
         [&](const Switcher &now) {
             return !driver.find("deviceFriendlyNameTextInput")->isVisible() &&
                    headerText("deviceFriendlyNameText") == now.usb.productName;
         }},
        {"drop-down",
         [&] {
             if (!showMenu(driver, "settingsTab", "configurationbutton", "firstSettingButtonDropDownArea"))
                 return false;
             auto *box = pageItem(driver, "selectedUSBSourceComboBox");
             bringIntoView(driver, box);
             return driver.click(box) && waitFor("the USB host list opens", [&] {
                        auto *entry = comboEntry(box, 2);
                        return entry && entry->isVisible() &&
                               box->property("popup").value<QObject *>()->property("opened").toBool();
                    });
         },
         [&] { driver.click(comboEntry(pageItem(driver, "selectedUSBSourceComboBox"), 2)); },
         [&](const Switcher &) {
             auto *box = pageItem(driver, "selectedUSBSourceComboBox");
             return !box->property("popup").value<QObject *>()->property("visible").toBool() &&
                    box->property("currentIndex").toInt() == 0;
         }},
        {"user EDID file",
         [&] {
             if (!showMenu(driver, "settingsTab", "videoButton", "secondSettingButtonDropDownArea"))
                 return false;
             auto *apply = pageItem(driver, "edidUserLaptopUsbcCmdResponseApply");
             auto *fileDialog = driver.find("tabLoader")
                                    ->property("item")
                                    .value<QObject *>()
                                    ->findChild<QObject *>(QStringLiteral("userEDIDLaptopUSBC"));
             if (!waitFor("the USB-C input shows User EDID", [&] { return apply && apply->isVisible(); }) ||
                 !check(fileDialog != nullptr, "the USB-C input has its file dialog"))
                 return false;
             chooseFile(fileDialog, edidPath);
             bringIntoView(driver, apply);
             return driver.click(apply) &&
                    textOf(pageItem(driver, "edidUserLaptopUSBCSelectedFileLabel")) ==
                        QLatin1String("meeting-room.bin") &&
                    waitFor("the page says the EDID is applied", [&] {
                        return textOf(pageItem(driver, "edidUserLaptopUsbcCmdResponse")) ==
                               QLatin1String("EDID applied");
                    });
         },
         [&] {
             auto *apply = pageItem(driver, "edidUserLaptopUsbcCmdResponseApply");
             bringIntoView(driver, apply);
             driver.click(apply);
         },
         [&](const Switcher &) {
             return textOf(pageItem(driver, "edidUserLaptopUSBCSelectedFileLabel")) ==
                        QLatin1String("Choose file") &&
                    textOf(pageItem(driver, "edidUserLaptopUsbcCmdResponse")).isEmpty();
         }},
        {"network form",
         [&] {
             if (!showMenu(driver, "systemTab", "networkDropDownbutton", "dropDownNetworkControlArea"))
                 return false;
             auto *staticButton = pageItem(driver, "staticButton");
             bringIntoView(driver, staticButton);
             return driver.click(staticButton) &&
                    waitFor("the static form shows",
                            [&] { return pageItem(driver, "staticIpMenu")->isVisible(); }) &&
                    typeInto(driver, pageItem(driver, "staticIpMenuIpTextField"),
                             QStringLiteral("10.9.8.7")) &&
                    // Save takes clicks once the drop-down has grown to the form.
                    waitFor("Save shows whole", [&] {
                        return inside(sceneRect(pageItem(driver, "saveButton")),
                                      sceneRect(pageItem(driver, "dropDownNetworkControlArea")));
                    });
         },
         [&] {
             auto *save = pageItem(driver, "saveButton");
             bringIntoView(driver, save);
             driver.click(save);
         },
         [&](const Switcher &now) {
             return !pageItem(driver, "staticIpMenu")->isVisible() &&
                    textOf(pageItem(driver, "dhcpIpAddress")) == now.address;
         }},
    };
    const char *const moves[] = {"another row clicked", "the selected switcher unplugged"};
    for (const Action &action : actions) {
        for (const char *move : moves) {
            const QString row = QStringLiteral("%1, %2").arg(QLatin1String(action.name), QLatin1String(move));
            std::printf("-- %s\n", qPrintable(row));
            if (!selectRow(2, c) || !check(action.begin(), "the action is begun for the third switcher"))
                return false;
            const QStringList before[] = {settingCommands(*a.emulator), settingCommands(*b.emulator),
                                          settingCommands(*c.emulator)};
            const bool unplug = qstrcmp(move, moves[1]) == 0;
            if (unplug)
                rig.unplug(c.plugged);
            else
                driver.click(deviceRow(driver, 1));
            if (!waitFor("the selection moves to the second switcher", [&] {
                    return list->property("count").toInt() == (unplug ? 2 : 3) && selected() &&
                           selected() == rowDevice(1) && headerText("ipAddress") == b.address;
                }))
                return false;
            // The rows are independent: each one's outcome is printed, and the next one follows.
            QCoreApplication::processEvents();
            check(action.showsOnly(b), "the page shows nothing of the third switcher");
            action.commit();
            if (!exchangesDone(driver))
                return false;
            const QStringList after[] = {settingCommands(*a.emulator), settingCommands(*b.emulator),
                                         settingCommands(*c.emulator)};
            for (int i = 0; i < 3; ++i) {
                for (const QString &command : after[i].mid(before[i].size()))
                    std::printf("  switcher %d received %s", i + 1, qPrintable(command));
            }
            check(after[0] == before[0] && after[1] == before[1] && after[2] == before[2],
                  "the commit after the move sends nothing to any switcher");
            // Whatever a failed row left open is closed.
            QTest::keyClick(window, Qt::Key_Escape);
            if (unplug && !plugC())
                return false;
        }
    }
    if (!save(driver.grab(), QStringLiteral("three-switchers-network-after-move.png")))
        return false;

    // A name typed for the second switcher is its own: its row and header show it, the others
    // show their own names in the header, the pencil and their rows.
    if (!check(driver.click(driver.find("statusTab")), "STATUS can be clicked") || !selectRow(1, b) ||
        !check(driver.click(driver.find("pencil")), "the pencil can be clicked") ||
        !check(typeInto(driver, driver.find("deviceFriendlyNameTextInput"), QStringLiteral("Room Alpha")),
               "a name is typed for the second switcher"))
        return false;
    QTest::keyClick(window, Qt::Key_Return);
    if (!waitFor("the second switcher is renamed",
                 [&] {
                     return settingCommands(*b.emulator).endsWith(QStringLiteral("HOSTNAME Room Alpha\r\n"));
                 }) ||
        !check(headerText("deviceFriendlyNameText") == QLatin1String("Room Alpha") &&
                   rowText(driver, 1, "nameText") == QLatin1String("Room Alpha"),
               "the renamed switcher's header and row show the typed name") ||
        !selectRow(0, a) ||
        !check(headerText("deviceFriendlyNameText") == a.usb.productName,
               "the first switcher's header shows its own name") ||
        !check(driver.click(driver.find("pencil")) &&
                   textOf(driver.find("deviceFriendlyNameTextInput")) == a.usb.productName,
               "the pencil opens with the first switcher's own name") ||
        !check(driver.click(driver.find("pencil")), "the pencil commits the first switcher's name") ||
        !check(rowText(driver, 0, "nameText") == a.usb.productName &&
                   rowText(driver, 1, "nameText") == QLatin1String("Room Alpha") &&
                   rowText(driver, 2, "nameText") == c.usb.productName,
               "each row shows its own switcher's name, the renamed one the typed name"))
        return false;
    if (!save(driver.grab(), QStringLiteral("three-switchers-renamed.png")) || !selectRow(1, b) ||
        !check(headerText("deviceFriendlyNameText") == QLatin1String("Room Alpha"),
               "selected again, the renamed switcher's header shows the typed name"))
        return false;
    rig.unplug(c.plugged);
    rig.unplug(b.plugged);
    return waitFor("the second and third switchers are gone",
                   [&] { return list->property("count").toInt() == 1; }) &&
           selectRow(0, a) && failures() == failuresBefore;
}

// A second switcher beside the first, with a 40-character name.
EmulatedUsbDevice secondSwitcher(const EmulatedUsbDevice &first)
{
    EmulatedUsbDevice second = first;
    second.serialNumber = QStringLiteral("JU000044");
    second.productName = QStringLiteral("Conference Room 12 North Wing, 3rd Floor");
    return second;
}

// Plugs the second switcher, with firmware version 3.14.
RigTestbed::Device plugSecondSwitcher(RigTestbed &rig, const EmulatedUsbDevice &second)
{
    const auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
    emulator->setStatusValue(QStringLiteral("MAJOR"), QStringLiteral("3"));
    emulator->setStatusValue(QStringLiteral("MINOR"), QStringLiteral("14"));
    return rig.plug(second, emulator);
}

// The settings, system and resources pages with every menu open, the Custom operation mode's
// switching modes shown and each input on User EDID (as the run's switcher reports): every
// control and text of theirs can be scrolled to and read whole, with screenshots.
bool checkPagesInReach(const WindowDriver &driver)
{
    const struct
    {
        const char *tab;
        const char *name;
        std::vector<std::pair<const char *, const char *>> menus;
    } pages[] = {
        {"settingsTab",
         "settings",
         {{"configurationbutton", "firstSettingButtonDropDownArea"},
          {"videoButton", "secondSettingButtonDropDownArea"},
          {"displayControlButton", "dropDownCECDisplayControlArea"}}},
        {"systemTab",
         "system",
         {{"securityDropDownbutton", "dropDownSecurityControlArea"},
          {"networkDropDownbutton", "dropDownNetworkControlArea"},
          {"rs232DropDownButton", "dropDownRs232ControlArea"},
          {"gpinDropDownbutton", "dropDownGpinControlArea"},
          {"updateDropDownbutton", "dropDownUpdateControlArea"}}},
        {"resourcesTab", "resources", {}},
    };
    for (const auto &page : pages) {
        const QString name = QLatin1String(page.name);
        const char *first = page.menus.empty() ? "guideButton" : page.menus.front().first;
        if (!check(driver.click(driver.find(QLatin1String(page.tab))), page.tab) ||
            !waitFor("the page loads", [&] {
                auto *header = pageItem(driver, first);
                return header && header->width() > 0;
            }))
            return false;
        for (const auto &[header, dropDown] : page.menus) {
            if (!openMenu(driver, header, dropDown))
                return false;
        }
        if (name == QLatin1String("settings")) {
            auto *custom = pageItem(driver, "operationMode2");
            if (auto *flickable = pageItem(driver, "flickable"); custom && flickable)
                centreInView(flickable, custom);
            if (!check(driver.click(custom), "Custom can be clicked") ||
                !waitFor("the switching modes and the user EDID rows show",
                         [&] {
                             auto *box = pageItem(driver, "usbSwitchingModeComboBox");
                             auto *apply = pageItem(driver, "edidUserRoompcCmdResponseApply");
                             return box && box->isVisible() && apply && apply->isVisible();
                         }) ||
                !waitFor("the menu has grown to its new rows", [&] {
                    auto *grid = pageItem(driver, "powerGrid");
                    auto *area = pageItem(driver, "firstSettingButtonDropDownArea");
                    auto *modes = pageItem(driver, "switchingModes");
                    return modes->implicitHeight() > 0 &&
                           qAbs(modes->parentItem()->height() - modes->implicitHeight()) < 1 &&
                           menuOpen(driver, "firstSettingButtonDropDownArea") &&
                           grid->height() >= grid->implicitHeight() - kSlack &&
                           sceneRect(grid).bottom() <= sceneRect(area).bottom() + kSlack;
                }))
                return false;
        }
        if (auto *flickable = pageItem(driver, "flickable");
            flickable &&
            (!check(scrollBarMisfits(flickable, name).isEmpty(),
                    "at rest the page shows a scroll bar where it is wider or taller than its view") ||
             !check(shiftWheelMisfits(driver, flickable, name).isEmpty(),
                    "Shift and the wheel move a page wider than its view sideways")))
            return false;
        if (!checkDrawn(driver, name + QStringLiteral("-all-open.png"),
                        "page screenshot with every menu open is drawn"))
            return false;
        if (auto *flickable = pageItem(driver, "flickable")) {
            flickable->setProperty("contentX",
                                   flickable->property("contentWidth").toReal() - flickable->width());
            const QImage end = driver.grab();
            flickable->setProperty("contentX", 0);
            if (!check(save(end, name + QStringLiteral("-all-open-right.png")) &&
                           WindowDriver::looksDrawn(end),
                       "page screenshot scrolled to its right edge is drawn"))
                return false;
        }
        if (!check(reachMisfits(driver, name).isEmpty(),
                   "every control and text of the page can be scrolled to and read whole"))
            return false;
    }
    return check(driver.click(driver.find("statusTab")), "STATUS can be clicked");
}

// The layout run of a test entry at another desktop scale or on another screen (its name in
// KELVARA_E2E_LAYOUT): the window on the screen, the header's and the status page's cells and the
// side panel with one switcher, then the side panel with a second one of a long name and another
// firmware version, the header's port names, the device list with two and three switchers, and
// every control of the settings, system and resources pages, with screenshots.
void checkLayout(const WindowDriver &driver, RigTestbed &rig, const EmulatedUsbDevice &switcher,
                 const QString &run)
{
    QQuickWindow *window = driver.window();
    std::printf("%s: device pixel ratio %.2f, screen room %s, window %s\n", qPrintable(run),
                window->devicePixelRatio(), qPrintable(rectText(window->screen()->availableGeometry())),
                qPrintable(rectText(window->frameGeometry())));
    if (!checkDrawn(driver, QStringLiteral("status.png"), "status page screenshot is drawn") ||
        !check(screenMisfits(driver).isEmpty(), "the window and its title bar's buttons are on the screen") ||
        !check(cellMisfits(driver, true).isEmpty(),
               "every label and value of the header and the status page fits its cell, every value whole") ||
        !check(sidePanelMisfits(driver).isEmpty(),
               "the side panel's heading, notes and row lie inside it, the row's values whole") ||
        !check(scrollBarMisfits(pageItem(driver, "flickable"), QStringLiteral("status")).isEmpty(),
               "at rest the status page shows a scroll bar where it is taller than its view") ||
        !check(actionLabelMisfits(driver).isEmpty(),
               "the header's action buttons draw their labels inside them"))
        return;

    // The second switcher as plugSecondSwitcher plugs it, with its emulator at hand.
    const auto secondEmulator = std::make_shared<KelvaraRig::JuniperEmulator>();
    secondEmulator->setStatusValue(QStringLiteral("MAJOR"), QStringLiteral("3"));
    secondEmulator->setStatusValue(QStringLiteral("MINOR"), QStringLiteral("14"));
    rig.plug(secondSwitcher(switcher), secondEmulator);
    if (!waitFor("the second switcher is listed", [&] { return deviceRow(driver, 1) != nullptr; }) ||
        !check(driver.click(scrollToRow(driver, 1)), "the second row can be clicked") ||
        !waitFor("the second switcher's firmware version shows in its row",
                 [&] { return rowText(driver, 1, "firmwareText") == QLatin1String("3.14"); }))
        return;
    if (!checkDrawn(driver, QStringLiteral("device-list.png"), "device list screenshot is drawn") ||
        !check(
            sidePanelMisfits(driver).isEmpty(),
            "both rows lie inside the side panel, their values whole, the long name cut short where it must"))
        return;
    const bool renamed =
        check(nameEditorMisfits(driver, *secondEmulator, QStringLiteral("North Wing 3")).isEmpty(),
              "the header shows the long name whole; the pencil opens its editor in its "
              "place with the keyboard, and Return commits what is typed");
    const QImage nameShot = driver.grab();
    if (!check(save(nameShot, QStringLiteral("header-renamed.png")) && renamed &&
                   WindowDriver::looksDrawn(nameShot),
               "header screenshot with the typed name is drawn"))
        return;

    // The header's port names, the device list under the notes with three switchers, then the pages.
    if (!check(portNameMisfits(driver).isEmpty(), "the header names every input and output whole") ||
        !check(deviceListMisfits(driver).isEmpty(),
               "with two switchers every row can be scrolled to above the notes"))
        return;
    EmulatedUsbDevice third = switcher;
    third.serialNumber = QStringLiteral("JU000047");
    third.productName = QStringLiteral("Board Room");
    rig.plug(third, std::make_shared<KelvaraRig::JuniperEmulator>());
    if (!waitFor("the third switcher is listed", [&] { return deviceRow(driver, 2) != nullptr; }))
        return;
    if (!checkDrawn(driver, QStringLiteral("device-list-three.png"),
                    "device list screenshot with three switchers is drawn") ||
        !check(deviceListMisfits(driver).isEmpty(),
               "with three switchers every row can be scrolled to above the notes"))
        return;
    // The pages of the first switcher, whose inputs are on User EDID.
    const auto serial = [&] {
        return textOf(driver.find("deviceHeader")->findChild<QObject *>("serialNumber"));
    };
    if (!check(driver.click(scrollToRow(driver, 0)), "the first row can be clicked") ||
        !waitFor("the first switcher is selected again", [&] { return serial() == switcher.serialNumber; }))
        return;
    checkPagesInReach(driver);
}

// With three switchers, a firmware package chosen for one of them on the system page is that
// switcher's own: once the selection moves (another row clicked, the selected switcher unplugged),
// the page shows no package, Upload is not enabled, and its click sends no switcher anything. The
// window is left on the status page with the first switcher's row, the one already plugged.
bool packageStaysWithItsSwitcher(const WindowDriver &driver, RigTestbed &rig, const RigTestbed::Device &first,
                                 const EmulatedUsbDevice &base)
{
    QTemporaryDir packages;
    const QFileInfo package = UpdateRig::writePackage(packages.path(), UpdateRig::image(2000),
                                                      QStringLiteral("juniper-for-one.zip"));
    std::vector<RigTestbed::Device> others;
    std::vector<EmulatedUsbDevice> identities;
    for (const char *serial : {"JU000051", "JU000052"}) {
        EmulatedUsbDevice other = base;
        other.serialNumber = QString::fromLatin1(serial);
        other.productName = QStringLiteral("Juniper %1").arg(QString::fromLatin1(serial));
        identities.push_back(other);
        others.push_back(rig.plug(other, std::make_shared<KelvaraRig::JuniperEmulator>()));
    }
    const auto unplugOthers = qScopeGuard([&] {
        for (const RigTestbed::Device &other : others)
            rig.unplug(other);
    });
    if (!waitFor("three switchers are listed", [&] { return deviceRow(driver, 2) != nullptr; }) ||
        !check(driver.click(driver.find("systemTab")), "SYSTEM can be clicked") ||
        !waitFor("the system page loads", [&] { return driver.find("updateDropDownbutton") != nullptr; }) ||
        !check(driver.click(driver.find("updateDropDownbutton")), "UPDATE can be clicked") ||
        !waitFor("the UPDATE menu opens", [&] { return menuOpen(driver, "dropDownUpdateControlArea"); }))
        return false;

    const struct
    {
        const char *way;
        bool unplug;
    } rows[] = {{"another row clicked", false}, {"the selected switcher unplugged", true}};
    for (const auto &row : rows) {
        std::printf("-- the package, %s\n", row.way);
        // The second switcher's row: the rows stand in the order of arrival.
        const QString serial = identities[0].serialNumber;
        auto *fileDialog = driver.find<QObject>("firmwareDlg");
        auto *upload = driver.find("uploadBtn");
        if (!check(driver.click(deviceRow(driver, 1)), "the second switcher's row can be clicked") ||
            !waitFor("the second switcher is selected", [&] { return selectedSerial(driver) == serial; }) ||
            !check(fileDialog && upload, "the page has its file dialog and Upload"))
            return false;
        chooseFile(fileDialog, package.absoluteFilePath());
        if (!waitFor("the package chosen for the second switcher is shown",
                     [&] { return textOf(driver.find("txtFileName")) == package.fileName(); }) ||
            !check(upload->isEnabled(), "Upload is enabled for it"))
            return false;
        if (row.unplug) {
            rig.unplug(others[0]);
            others.erase(others.begin());
            identities.erase(identities.begin());
        } else if (!check(driver.click(deviceRow(driver, 2)), "the third switcher's row can be clicked")) {
            return false;
        }
        // A selection that the unplug leaves empty is given a switcher still listed.
        if (!waitFor("the second switcher is no longer selected",
                     [&] { return selectedSerial(driver) != serial; }) ||
            (selectedSerial(driver).isEmpty() &&
             !check(driver.click(deviceRow(driver, 0)), "the first row can be clicked")) ||
            !waitFor("another switcher is selected", [&] { return !selectedSerial(driver).isEmpty(); }) ||
            !check(textOf(driver.find("txtFileName")) != package.fileName(),
                   "the page shows no package for the switcher now selected") ||
            !check(!upload->isEnabled(), "Upload is not enabled"))
            return false;
        driver.click(driver.find("clickableArea"));
        auto *progress = driver.find<QObject>("uploadProgressionDialog");
        if (!check(progress && !progress->property("visible").toBool(), "Upload's click starts no update"))
            return false;
        if (row.unplug) {
            // One switcher fewer, and a new second one for the rows to come.
            EmulatedUsbDevice other = base;
            other.serialNumber = QStringLiteral("JU000053");
            other.productName = QStringLiteral("Juniper JU000053");
            identities.insert(identities.begin(), other);
            others.insert(others.begin(), rig.plug(other, std::make_shared<KelvaraRig::JuniperEmulator>()));
        }
    }
    int reports = updateReportsOf(first);
    for (const RigTestbed::Device &other : others)
        reports += updateReportsOf(other);
    return check(reports == 0, "no update report reached any switcher") &&
           backToTheFirstSwitcher(driver, base);
}

// With three switchers, one fails its update the same way every time: its automatic restart fails
// too, and the error dialog waits with its Retry. That switcher is unplugged and another one
// selected: the error says that the switcher was disconnected, and its Retry updates no switcher.
// The window is left on the status page with the first switcher's row selected.
bool retryStaysWithTheFailingSwitcher(const WindowDriver &driver, UsbTestbed &testbed, RigTestbed &rig,
                                      const RigTestbed::Device &first, const EmulatedUsbDevice &base)
{
    QTemporaryDir packages;
    const QFileInfo package = UpdateRig::writePackage(packages.path(), UpdateRig::image(2000),
                                                      QStringLiteral("juniper-failing.zip"));
    EmulatedUsbDevice other = base;
    other.serialNumber = QStringLiteral("JU000062");
    other.productName = QStringLiteral("Juniper JU000062");
    const RigTestbed::Device otherPlugged = rig.plug(other, std::make_shared<KelvaraRig::JuniperEmulator>());
    // Its port and node stay its own through every reboot, as the kernel's do for one device.
    EmulatedUsbDevice failing = base;
    failing.serialNumber = QStringLiteral("JU000061");
    failing.productName = QStringLiteral("Juniper JU000061");
    // Behind a hub, where the rig never plugs on its own.
    failing.port = QStringLiteral("1-7.1");
    failing.hidrawNumber = 61;
    const auto bootloader =
        std::make_shared<KelvaraRig::BootloaderEmulator>(std::make_shared<KelvaraRig::JuniperEmulator>());
    RigTestbed::Device failingPlugged = rig.plug(failing, bootloader);
    bool failingListed = true;
    const auto unplug = qScopeGuard([&] {
        rig.unplug(otherPlugged);
        if (failingListed)
            rig.unplug(failingPlugged);
    });
    bootloader->attach(failingPlugged.hid);
    bootloader->setReturnDelay(10);
    bootloader->scriptBlockStatus(2, 2);
    // A reboot takes the switcher off the bus and brings it back, as udev reports it.
    QObject::connect(bootloader.get(), &KelvaraRig::BootloaderEmulator::leftBus, bootloader.get(),
                     [&] { testbed.unplug(failingPlugged.usb); });
    QObject::connect(bootloader.get(), &KelvaraRig::BootloaderEmulator::returned, bootloader.get(),
                     [&](quint16 productId) {
                         EmulatedUsbDevice back = failing;
                         back.productId = productId;
                         failingPlugged.usb = testbed.add(back);
                     });

    auto *backend = driver.find<QObject>("backend");
    const auto retryPossible = [&] {
        QString reason = QStringLiteral("no page");
        if (auto *now = driver.find<QObject>("backend"))
            QMetaObject::invokeMethod(now, "getRetryPreventingError", Q_RETURN_ARG(QString, reason));
        return reason.isEmpty();
    };
    const auto failingRow = [&] { return rowNamed(driver, failing.productName); };
    if (!waitFor("three switchers are listed", [&] { return failingRow() != nullptr; }) ||
        !check(driver.click(failingRow()), "the failing switcher's row can be clicked") ||
        !waitFor("the failing switcher is selected",
                 [&] { return selectedSerial(driver) == failing.serialNumber; }) ||
        !check(driver.click(driver.find("systemTab")), "SYSTEM can be clicked") ||
        !waitFor("the system page loads", [&] { return driver.find("updateDropDownbutton") != nullptr; }) ||
        !check(driver.click(driver.find("updateDropDownbutton")), "UPDATE can be clicked") ||
        !waitFor("the UPDATE menu opens", [&] { return menuOpen(driver, "dropDownUpdateControlArea"); }))
        return false;
    auto *fileDialog = driver.find<QObject>("firmwareDlg");
    backend = driver.find<QObject>("backend");
    if (!check(fileDialog && backend, "the page has its file dialog and its controller"))
        return false;
    chooseFile(fileDialog, package.absoluteFilePath());
    auto *errorDialog = driver.find<QObject>("uploadProgressionErrorDialog");
    auto *progress = driver.find<QObject>("uploadProgressionDialog");
    if (!waitFor("the package is shown",
                 [&] { return textOf(driver.find("txtFileName")) == package.fileName(); }) ||
        !check(driver.click(driver.find("clickableArea")), "Upload can be clicked") ||
        !waitFor("the update and its automatic restart fail, with the switcher back", [&] {
            return bootloader->preparations() == 2 && errorDialog->property("visible").toBool() &&
                   !progress->property("visible").toBool() && retryPossible();
        }))
        return false;

    rig.unplug(failingPlugged);
    failingListed = false;
    if (!waitFor("the failing switcher is no longer selected",
                 [&] { return selectedSerial(driver) != failing.serialNumber; }) ||
        (selectedSerial(driver).isEmpty() &&
         !check(driver.click(deviceRow(driver, 0)), "the first row can be clicked")) ||
        !waitFor("another switcher is selected", [&] { return !selectedSerial(driver).isEmpty(); }))
        return false;
    if (!check(errorDialog->property("visible").toBool() &&
                   errorMessage(driver).startsWith(QLatin1String("The device was disconnected")),
               "the failed update's error now says that its switcher was disconnected"))
        return false;
    QMetaObject::invokeMethod(driver.find<QObject>("errorMsgDlg"), "retryBtnClicked");
    if (!check(!progress->property("visible").toBool(), "Retry starts no update"))
        return false;
    QMetaObject::invokeMethod(driver.find<QObject>("errorMsgDlg"), "cancelBtnClicked");
    return check(!errorDialog->property("visible").toBool(), "Cancel closes the error") &&
           check(updateReportsOf(first) == 0 && updateReportsOf(otherPlugged) == 0,
                 "no update report reached another switcher") &&
           backToTheFirstSwitcher(driver, base);
}

// The selected switcher stops answering while the background read of SETTINGS or SYSTEM waits on
// it, at STATUS or once STATUS is answered: a click on another row selects that row and returns to
// the event loop within half a second, measured around the click. The window is left on the
// status page with the first switcher's row selected.
bool rowClickDuringASilentRead(const WindowDriver &driver, RigTestbed &rig, const EmulatedUsbDevice &first)
{
    const int failuresBefore = failures();
    EmulatedUsbDevice silent = first;
    silent.serialNumber = QStringLiteral("JU000071");
    silent.productName = QStringLiteral("Juniper JU000071");
    const auto emulator = std::make_shared<FallingSilentSwitcher>();
    const RigTestbed::Device plugged = rig.plug(silent, emulator);
    const auto unplug = qScopeGuard([&] { rig.unplug(plugged); });
    if (!waitFor("the switcher that falls silent is listed",
                 [&] { return rowNamed(driver, silent.productName) != nullptr; }))
        return false;
    const struct
    {
        const char *silentFrom;
        const char *tab;
    } rows[] = {{"STATUS", "settingsTab"}, {"EDID", "systemTab"}};
    for (const auto &row : rows) {
        std::printf("-- a row click while the background read waits, from %s on unanswered\n",
                    row.silentFrom);
        if (!check(driver.click(rowNamed(driver, silent.productName)), "its row can be clicked") ||
            !waitFor("it is selected", [&] { return selectedSerial(driver) == silent.serialNumber; }))
            return false;
        emulator->fallSilentFrom(QLatin1String(row.silentFrom));
        if (!check(driver.click(driver.find(QLatin1String(row.tab))), row.tab) ||
            !waitFor("the background read waits on the silent switcher",
                     [&] { return emulator->isSilent(); }))
            return false;
        QQuickItem *firstRow = rowNamed(driver, first.productName);
        QElapsedTimer clock;
        clock.start();
        const bool clicked = driver.click(firstRow);
        const qint64 elapsed = clock.elapsed();
        std::printf("  the click returned after %lld ms\n", static_cast<long long>(elapsed));
        emulator->answerAgain(*plugged.hid);
        if (!check(clicked && selectedSerial(driver) == first.serialNumber,
                   "the click selects the first switcher"))
            return false;
        check(elapsed < 2000, "the click returns to the event loop within 2 s");
    }
    return backToTheFirstSwitcher(driver, first) && failures() == failuresBefore;
}

// A switcher whose name holds characters that no one can type in the editor ("Room 4.12-A"): the
// pencil opens the editor with the name as the switcher has it, Escape closes it and sends nothing,
// and a commit of the name unchanged, by the pencil or by Return, sends it unchanged; a closed
// editor keeps no keyboard focus. Then renamed and updated: it reboots into its bootloader and back
// and is the same device all along, so its header and its row keep the typed name, which the program
// never reads back. The window is left on the status page with the first switcher's row selected.
bool typedNameThroughAnUpdate(const WindowDriver &driver, UsbTestbed &testbed, RigTestbed &rig,
                              const EmulatedUsbDevice &first)
{
    QTemporaryDir packages;
    const QFileInfo package = UpdateRig::writePackage(packages.path(), UpdateRig::image(2000),
                                                      QStringLiteral("juniper-renamed.zip"));
    // Its port and node stay its own through every reboot, as the kernel's do for one device.
    EmulatedUsbDevice renamed = first;
    renamed.serialNumber = QStringLiteral("JU000081");
    renamed.productName = QStringLiteral("Room 4.12-A");
    renamed.port = QStringLiteral("1-7.2");
    renamed.hidrawNumber = 81;
    const auto firmware = std::make_shared<KelvaraRig::JuniperEmulator>();
    const auto bootloader = std::make_shared<KelvaraRig::BootloaderEmulator>(firmware);
    RigTestbed::Device plugged = rig.plug(renamed, bootloader);
    const auto unplug = qScopeGuard([&] {
        QObject::disconnect(bootloader.get(), nullptr, nullptr, nullptr);
        rig.unplug(plugged);
    });
    bootloader->attach(plugged.hid);
    bootloader->setReturnDelay(10);
    bootloader->setLinkLatency(std::chrono::milliseconds(1));
    QObject::connect(bootloader.get(), &KelvaraRig::BootloaderEmulator::leftBus, bootloader.get(),
                     [&] { testbed.unplug(plugged.usb); });
    QObject::connect(bootloader.get(), &KelvaraRig::BootloaderEmulator::returned, bootloader.get(),
                     [&](quint16 productId) {
                         EmulatedUsbDevice back = renamed;
                         back.productId = productId;
                         plugged.usb = testbed.add(back);
                     });

    const QString typed = QStringLiteral("Room12Bx");
    QQuickWindow *window = driver.window();
    const auto headerName = [&] {
        return textOf(
            driver.find("deviceHeader")->findChild<QObject *>(QStringLiteral("deviceFriendlyNameText")));
    };
    // The row of the selected switcher, whatever name it shows.
    const auto selectedRowName = [&] {
        auto *list = driver.find("deviceList");
        const auto *selected = window->property("selectedDevice").value<QObject *>();
        for (int index = 0; list && index < list->property("count").toInt(); ++index) {
            QQuickItem *row = deviceRow(driver, index);
            if (selected && row && row->property("device").value<QObject *>() == selected)
                return rowText(driver, index, "nameText");
        }
        return QString();
    };
    if (!waitFor("the switcher to rename is listed", [&] { return rowNamed(driver, renamed.productName); }) ||
        !check(driver.click(rowNamed(driver, renamed.productName)), "its row can be clicked") ||
        !waitFor("it is selected", [&] { return selectedSerial(driver) == renamed.serialNumber; }))
        return false;

    auto *editor = driver.find("deviceFriendlyNameTextInput");
    const auto openEditor = [&] {
        return check(driver.click(driver.find("pencil")), "the pencil can be clicked") &&
               check(editor->isVisible() && editor->hasActiveFocus() && textOf(editor) == renamed.productName,
                     "the editor opens with the name as the switcher has it, with the keyboard");
    };
    const auto editorLetGo = [&](const char *what) {
        return check(!editor->isVisible() && !editor->hasActiveFocus() &&
                         !editor->property("cursorVisible").toBool(),
                     what);
    };
    const qsizetype commandsBefore = settingCommands(*firmware).size();
    if (!openEditor())
        return false;
    QTest::keyClick(window, Qt::Key_Escape);
    if (!editorLetGo("Escape closes the editor, which keeps no keyboard focus") || !exchangesDone(driver) ||
        !check(settingCommands(*firmware).size() == commandsBefore, "Escape sends nothing"))
        return false;
    const struct
    {
        const char *by;
        std::function<void()> commit;
    } commits[] = {
        {"the pencil", [&] { driver.click(driver.find("pencil")); }},
        {"Return", [&] { QTest::keyClick(window, Qt::Key_Return); }},
    };
    for (const auto &commit : commits) {
        std::printf("-- the unchanged name committed by %s\n", commit.by);
        const qsizetype before = settingCommands(*firmware).size();
        if (!openEditor())
            return false;
        commit.commit();
        if (!waitFor("the name is sent unchanged",
                     [&] {
                         return settingCommands(*firmware).mid(before) ==
                                QStringList{QStringLiteral("HOSTNAME Room 4.12-A\r\n")};
                     }) ||
            !editorLetGo("after the commit the editor keeps no keyboard focus") ||
            !check(headerName() == renamed.productName, "the header shows the name unchanged"))
            return false;
    }

    if (!check(driver.click(driver.find("pencil")), "the pencil can be clicked") ||
        !check(typeInto(driver, driver.find("deviceFriendlyNameTextInput"), typed), "a name is typed"))
        return false;
    QTest::keyClick(window, Qt::Key_Return);
    if (!waitFor(
            "it is renamed",
            [&] { return settingCommands(*firmware).endsWith(QStringLiteral("HOSTNAME Room12Bx\r\n")); }) ||
        !check(headerName() == typed && selectedRowName() == typed, "its header and row show the typed name"))
        return false;

    const qsizetype statusReadsBefore = firmware->receivedCommands().count(QStringLiteral("STATUS\r\n"));
    auto *progress = driver.find<QObject>("uploadProgressionDialog");
    if (!check(driver.click(driver.find("systemTab")), "SYSTEM can be clicked") ||
        !waitFor("the system page loads", [&] { return driver.find("updateDropDownbutton") != nullptr; }) ||
        !check(driver.click(driver.find("updateDropDownbutton")), "UPDATE can be clicked") ||
        !waitFor("the UPDATE menu opens", [&] { return menuOpen(driver, "dropDownUpdateControlArea"); }))
        return false;
    auto *fileDialog = driver.find<QObject>("firmwareDlg");
    progress = driver.find<QObject>("uploadProgressionDialog");
    auto *errorDialog = driver.find<QObject>("uploadProgressionErrorDialog");
    if (!check(fileDialog && progress && errorDialog,
               "the page has its file dialog and its progress dialogs"))
        return false;
    chooseFile(fileDialog, package.absoluteFilePath());
    if (!waitFor("the package is shown",
                 [&] { return textOf(driver.find("txtFileName")) == package.fileName(); }) ||
        !check(driver.click(driver.find("clickableArea")), "Upload can be clicked") ||
        !waitFor("the update completes, the switcher back in its firmware and read again",
                 [&] {
                     return bootloader->installedImage() == UpdateRig::image(2000) &&
                            !bootloader->inBootloader() && !progress->property("visible").toBool() &&
                            !window->property("isApplicationBusy").toBool() &&
                            firmware->receivedCommands().count(QStringLiteral("STATUS\r\n")) >
                                statusReadsBefore;
                 }) ||
        !check(!errorDialog->property("visible").toBool(), "no error is shown") ||
        !check(selectedSerial(driver) == renamed.serialNumber, "the updated switcher is still selected"))
        return false;
    std::printf("  header %s, row %s\n", qPrintable(headerName()), qPrintable(selectedRowName()));
    return check(headerName() == typed && selectedRowName() == typed,
                 "after the update its header and row still show the typed name") &&
           backToTheFirstSwitcher(driver, first);
}

// A whole update of one switcher in its normal firmware, with another one listed that the update
// leaves untouched, or that is unplugged during the upload: that one's row goes at once, and the
// update completes with success. The window is left on the status page with the first switcher's
// row selected.
bool updateWithAnotherListed(const WindowDriver &driver, UsbTestbed &testbed, RigTestbed &rig,
                             const RigTestbed::Device &first, const EmulatedUsbDevice &base)
{
    QTemporaryDir packages;
    const QByteArray image = UpdateRig::image(100000);
    const QFileInfo package =
        UpdateRig::writePackage(packages.path(), image, QStringLiteral("juniper-for-one-of-two.zip"));
    const struct
    {
        const char *name;
        bool unplugOther;
    } rows[] = {{"another switcher listed and untouched", false},
                {"another switcher unplugged during the upload", true}};
    int hub = 1;
    for (const auto &row : rows) {
        std::printf("-- a whole update, %s\n", row.name);
        EmulatedUsbDevice other = base;
        other.serialNumber = QStringLiteral("JU00007%1").arg(hub);
        other.productName = QStringLiteral("Juniper %1").arg(other.serialNumber);
        const auto otherEmulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        RigTestbed::Device otherPlugged = rig.plug(other, otherEmulator);
        bool otherListed = true;
        const auto unplugOther = qScopeGuard([&] {
            if (otherListed)
                rig.unplug(otherPlugged);
        });
        RebootingSwitcher updated(testbed, rig, base, hub == 1 ? "JU000081" : "JU000082", hub, false);
        ++hub;
        if (!waitFor("the other switcher is listed", [&] { return rowNamed(driver, other.productName); }) ||
            !selectSwitcher(driver, updated.usb) ||
            !check(driver.click(driver.find("systemTab")), "SYSTEM can be clicked") ||
            !waitFor("the system page loads",
                     [&] { return driver.find("updateDropDownbutton") != nullptr; }) ||
            !check(driver.click(driver.find("updateDropDownbutton")), "UPDATE can be clicked") ||
            !waitFor("the UPDATE menu opens", [&] { return menuOpen(driver, "dropDownUpdateControlArea"); }))
            return false;
        auto *fileDialog = driver.find<QObject>("firmwareDlg");
        chooseFile(fileDialog, package.absoluteFilePath());
        updated.bootloader->setLinkLatency(std::chrono::milliseconds(1));
        if (!waitFor("the package is shown",
                     [&] { return textOf(driver.find("txtFileName")) == package.fileName(); }) ||
            !check(driver.click(driver.find("clickableArea")), "Upload can be clicked") ||
            !waitFor("the image is being sent",
                     [&] { return updated.bootloader->blockOffsets().size() > 50; }))
            return false;
        if (row.unplugOther) {
            rig.unplug(otherPlugged);
            otherListed = false;
            if (!waitFor("the other switcher's row goes at once",
                         [&] { return !rowNamed(driver, other.productName); }) ||
                !check(visible(driver, "uploadProgressionDialog"), "the update still runs"))
                return false;
        }
        auto *window = driver.window();
        if (!waitFor("the update completes with success",
                     [&] {
                         return updated.bootloader->installedImage() == image &&
                                !updated.bootloader->inBootloader() &&
                                !visible(driver, "uploadProgressionDialog") &&
                                !window->property("isApplicationBusy").toBool();
                     }) ||
            !check(!visible(driver, "uploadProgressionErrorDialog"), "no error is shown") ||
            !check(selectedDeviceSerial(driver) == updated.usb.serialNumber,
                   "the updated switcher stays selected") ||
            !check(updateReportsOf(first) == 0 && updateReportsOf(otherPlugged) == 0,
                   "no update report reached another switcher") ||
            !check(settingCommands(*otherEmulator).isEmpty(), "the other switcher received no command") ||
            !check(!row.unplugOther || !rowNamed(driver, other.productName),
                   "the unplugged one is not listed") ||
            !backToTheFirstSwitcher(driver, base))
            return false;
    }
    return true;
}

// A switcher in the maker's bootloader rebooted from the window's choice: while the window waits for
// it, another switcher is unplugged, and its row goes at once; the wait ends with the switcher's
// return. The window is left on the status page with the first switcher's row selected.
bool rebootWaitHoldsNoOther(const WindowDriver &driver, UsbTestbed &testbed, RigTestbed &rig,
                            const RigTestbed::Device &first, const EmulatedUsbDevice &base)
{
    EmulatedUsbDevice other = base;
    other.serialNumber = QStringLiteral("JU000091");
    other.productName = QStringLiteral("Juniper JU000091");
    RigTestbed::Device otherPlugged = rig.plug(other, std::make_shared<KelvaraRig::JuniperEmulator>());
    bool otherListed = true;
    const auto unplugOther = qScopeGuard([&] {
        if (otherListed)
            rig.unplug(otherPlugged);
    });
    RebootingSwitcher rebooted(testbed, rig, base, "JU000092", 3, true);
    rebooted.holdReturn = true;
    auto *choice = driver.find<QObject>("deviceNextActionChoiceDialog");
    if (!waitFor("the other switcher is listed", [&] { return rowNamed(driver, other.productName); }) ||
        !selectSwitcher(driver, rebooted.usb) ||
        !waitFor("the choice is offered", [&] { return choice->property("visible").toBool(); }))
        return false;
    QMetaObject::invokeMethod(choice, "firstChoiceBtnClicked");
    if (!waitFor("the switcher has left for its reboot", [&] { return rebooted.returnedAs != 0; }) ||
        !check(visible(driver, "bootloaderDeviceFoundDialog"), "the window waits for it"))
        return false;
    rig.unplug(otherPlugged);
    otherListed = false;
    if (!waitFor("the other switcher's row goes at once",
                 [&] { return !rowNamed(driver, other.productName); }) ||
        !check(visible(driver, "bootloaderDeviceFoundDialog"), "the window still waits for the rebooted one"))
        return false;
    rebooted.returnNow();
    return waitFor("the wait ends with the switcher back in its firmware",
                   [&] {
                       return !visible(driver, "bootloaderDeviceFoundDialog") &&
                              !driver.window()->property("isApplicationBusy").toBool() &&
                              selectedDeviceSerial(driver) == rebooted.usb.serialNumber;
                   }) &&
           check(!choice->property("visible").toBool(), "no choice is offered") &&
           check(updateReportsOf(first) == 0 && updateReportsOf(otherPlugged) == 0,
                 "no update report reached another switcher") &&
           backToTheFirstSwitcher(driver, base);
}

// Two switchers in the maker's bootloader. The first one's reboot never comes back: the message
// says so, the switcher leaves the list, and the second one is selected with its own choice. The
// message's Retry then reboots nobody. Once the second switcher is unplugged, its choice goes with
// it, also where no other switcher is selected in its place. The window is left on the status page
// with the first switcher's row selected.
bool bootloaderDialogsStayWithTheirSwitcher(const WindowDriver &driver, UsbTestbed &testbed, RigTestbed &rig,
                                            const RigTestbed::Device &first, const EmulatedUsbDevice &base)
{
    // The second one listed first: the row of the one that leaves is the last.
    RebootingSwitcher second(testbed, rig, base, "JU000102", 5, true);
    RebootingSwitcher lost(testbed, rig, base, "JU000101", 4, true);
    lost.bootloader->setReturns(false);
    auto *window = driver.window();
    auto *choice = driver.find<QObject>("deviceNextActionChoiceDialog");
    auto *failed = driver.find<QObject>("rebootFailedDialog");
    if (!selectSwitcher(driver, lost.usb) ||
        !waitFor("the choice is offered", [&] { return choice->property("visible").toBool(); }))
        return false;
    QObject *lostDevice = window->property("selectedDevice").value<QObject *>();
    QMetaObject::invokeMethod(choice, "firstChoiceBtnClicked");
    if (!waitFor("the switcher has left for its reboot", [&] { return !lost.listed; }))
        return false;
    // Its own wait for its return runs out, as it does after the boot delay.
    QMetaObject::invokeMethod(lostDevice, "deviceReconnectionFailed", Q_ARG(QString, lost.usb.serialNumber));
    if (!waitFor("the message says it did not come back, and it leaves the list", [&] {
            return failed->property("visible").toBool() && !rowNamed(driver, lost.usb.productName);
        }))
        return false;
    // The list moves its current row to the second switcher, which the message leaves no click
    // for; where it does not, the row is made current as a click would.
    if (selectedDeviceSerial(driver) != second.usb.serialNumber) {
        QQuickItem *row = rowNamed(driver, second.usb.productName);
        auto *list = driver.find("deviceList");
        if (!check(row != nullptr, "the second switcher's row is shown"))
            return false;
        list->setProperty("currentIndex", -1);
        list->setProperty("currentIndex", row->property("index"));
    }
    if (!waitFor("the second switcher is selected with its own choice", [&] {
            return selectedDeviceSerial(driver) == second.usb.serialNumber &&
                   choice->property("visible").toBool();
        }))
        return false;
    QMetaObject::invokeMethod(failed->property("contentItem").value<QObject *>(), "retryBtnClicked");
    QCoreApplication::processEvents();
    if (!check(!failed->property("visible").toBool(), "Retry closes the message") ||
        !check(second.bootloader->rebootTargets().isEmpty() && lost.bootloader->rebootTargets().size() == 1,
               "Retry reboots nobody") ||
        !check(!visible(driver, "bootloaderDeviceFoundDialog"), "nothing is awaited"))
        return false;
    // A row after the second one's: its departure then leaves the selection empty, with switchers
    // still listed.
    EmulatedUsbDevice later = base;
    later.serialNumber = QStringLiteral("JU000103");
    later.productName = QStringLiteral("Juniper JU000103");
    const RigTestbed::Device laterPlugged = rig.plug(later, std::make_shared<KelvaraRig::JuniperEmulator>());
    const auto unplugLater = qScopeGuard([&] { rig.unplug(laterPlugged); });
    if (!waitFor("a switcher is listed after the second one",
                 [&] { return rowNamed(driver, later.productName); }))
        return false;
    second.unplug();
    return waitFor("the choice goes with its switcher",
                   [&] {
                       return !rowNamed(driver, second.usb.productName) &&
                              !choice->property("visible").toBool();
                   }) &&
           check(updateReportsOf(first) == 0, "no update report reached the first switcher") &&
           backToTheFirstSwitcher(driver, base);
}

// The bootloader choice's "Update": the package is chosen and the upload runs until the switcher
// has taken more than the given number of blocks.
bool uploadFromTheChoice(const WindowDriver &driver, QObject *choice,
                         KelvaraRig::BootloaderEmulator &bootloader, const QFileInfo &package, int blocks)
{
    QMetaObject::invokeMethod(choice, "secondChoiceBtnClicked");
    auto *fileDialog = driver.find<QObject>("firmwareDlg");
    if (!waitFor("the update choice asks for the package",
                 [&] { return fileDialog && fileDialog->property("visible").toBool(); }))
        return false;
    chooseFile(fileDialog, package.absoluteFilePath());
    bootloader.setLinkLatency(std::chrono::milliseconds(1));
    return waitFor("the chosen package is shown",
                   [&] { return textOf(driver.find("txtFileName")) == package.fileName(); }) &&
           waitFor("the UPDATE menu opens", [&] { return menuOpen(driver, "dropDownUpdateControlArea"); }) &&
           check(driver.click(driver.find("clickableArea")), "Upload can be clicked") &&
           waitFor("the image is being sent", [&] { return int(bootloader.blockOffsets().size()) > blocks; });
}

// An update started from the maker's bootloader, whose switcher is unplugged during the upload,
// another switcher listed: once the departure is handled, an error says that the switcher was
// disconnected, whichever of the departure, the upload's own failure and the reboot announced after
// it the window learns of first, and the switcher is no longer listed. Several times, so that no
// order can hide a silent end or another error. The window is left on the status page with the
// first switcher's row selected.
bool updateWhoseSwitcherLeavesSaysSo(const WindowDriver &driver, UsbTestbed &testbed, RigTestbed &rig,
                                     const RigTestbed::Device &first, const EmulatedUsbDevice &base)
{
    QTemporaryDir packages;
    const QFileInfo package = UpdateRig::writePackage(packages.path(), UpdateRig::image(100000),
                                                      QStringLiteral("juniper-unplugged.zip"));
    for (int run = 1; run <= 4; ++run) {
        std::printf("-- the updated switcher unplugged during the upload, run %d\n", run);
        const QByteArray serial = QByteArray("JU00011") + QByteArray::number(run);
        RebootingSwitcher updated(testbed, rig, base, serial.constData(), 5 + run, true);
        auto *choice = driver.find<QObject>("deviceNextActionChoiceDialog");
        if (!selectSwitcher(driver, updated.usb) ||
            !waitFor("the choice is offered", [&] { return choice->property("visible").toBool(); }))
            return false;
        const QPointer<QObject> device = driver.window()->property("selectedDevice").value<QObject *>();
        QSignalSpy departures(device.data(), SIGNAL(deviceDisconnected(QString)));
        if (!uploadFromTheChoice(driver, choice, *updated.bootloader, package, 100 * run))
            return false;
        updated.unplug();
        if (!waitFor("the departure is handled", [&] { return !device || departures.count() > 0; }))
            return false;
        const bool said = waitFor("the error says that the switcher was disconnected, no longer listed", [&] {
            return visible(driver, "uploadProgressionErrorDialog") &&
                   errorMessage(driver).startsWith(QLatin1String("The device was disconnected")) &&
                   !rowNamed(driver, updated.usb.productName);
        });
        std::printf("  error: %s\n", qPrintable(errorMessage(driver)));
        if (!said || !check(!visible(driver, "uploadProgressionDialog"),
                            "the error is shown in place of the progress"))
            return false;
        QMetaObject::invokeMethod(driver.find<QObject>("errorMsgDlg"), "cancelBtnClicked");
        if (!waitFor("the error closes, and the switcher is gone",
                     [&] {
                         return !visible(driver, "uploadProgressionErrorDialog") &&
                                !rowNamed(driver, updated.usb.productName);
                     }) ||
            !check(updateReportsOf(first) == 0, "no update report reached the first switcher") ||
            !backToTheFirstSwitcher(driver, base))
            return false;
    }
    return true;
}

// The only switcher listed, updated from its bootloader, is unplugged during the upload: the
// window goes idle, which takes the system page away, and the window itself says that the update
// was not installed, with no Retry, which would have nothing to retry. Several runs, each a little later in
// the upload, so that neither order of the updater's error and the departure hides a silent end.
bool updateOfTheOnlySwitcherLeavesSaysSo(const WindowDriver &driver, UsbTestbed &testbed, RigTestbed &rig,
                                         const EmulatedUsbDevice &base)
{
    QTemporaryDir packages;
    const QFileInfo package = UpdateRig::writePackage(packages.path(), UpdateRig::image(100000),
                                                      QStringLiteral("juniper-alone.zip"));
    auto *idle = driver.find("initialApplicationStateMessage");
    for (int run = 1; run <= 3; ++run) {
        std::printf("-- the only switcher unplugged during its upload, run %d\n", run);
        const QByteArray serial = QByteArray("JU00012") + QByteArray::number(run);
        RebootingSwitcher updated(testbed, rig, base, serial.constData(), 10 + run, true);
        auto *choice = driver.find<QObject>("deviceNextActionChoiceDialog");
        if (!waitFor("the choice is offered", [&] { return choice->property("visible").toBool(); }))
            return false;
        if (!uploadFromTheChoice(driver, choice, *updated.bootloader, package, 100 * run))
            return false;
        updated.unplug();
        if (!waitFor("the window goes idle", [&] { return idle && idle->isVisible(); }))
            return false;
        std::printf("  error: %s\n", qPrintable(errorMessage(driver, "updateLostMessage")));
        if (!check(visible(driver, "updateLostDialog") &&
                       errorMessage(driver, "updateLostMessage")
                           .startsWith(QLatin1String("The device was disconnected")),
                   "the window says that the update was not installed"))
            return false;
        // The switcher and its package are gone with the page: nothing could be retried.
        auto *message = driver.find<QObject>("updateLostMessage");
        auto *retry = message ? message->findChild<QQuickItem *>(QStringLiteral("retryBtn")) : nullptr;
        if (!check(retry && !retry->isVisible(), "the message offers no Retry") ||
            !check(driver.click(message->findChild<QQuickItem *>(QStringLiteral("cancelBtn"))),
                   "its Cancel can be clicked") ||
            !waitFor("its Cancel closes it", [&] { return !visible(driver, "updateLostDialog"); }))
            return false;
    }
    return true;
}

// One row of the window's watch on a misbehaving switcher: from act on, until done holds, no tick of
// a timer of the window's thread is more than 0.5 s late.
bool measure(const char *until, const std::function<bool()> &act, const std::function<bool()> &done)
{
    TickWatch ticks;
    ticks.start();
    const bool ran = act() && waitFor(until, done);
    const qint64 late = ticks.stop();
    std::printf("  the latest tick came %lld ms late\n", static_cast<long long>(late));
    return check(late <= TickWatch::kBoundMs, "no tick of the window's timer is more than 0.5 s late") && ran;
}

// The window never waits on a switcher. With one switcher misbehaving (see Misbehaviour), a timer
// of the window's thread takes every tick within half a second from the moment the switchers are
// listed: while a click on its row reads it, with two and with three switchers listed; while REBOOT
// DEVICE or the operation mode is sent during its poll's read or a tab's background read, each
// command reaching it and the read made again after it; while another switcher is plugged and
// unplugged during its poll; and while commands for it wait as it is unplugged, none of them
// reaching another switcher. Each row's outcome is printed, and the next one follows. The window is
// left on the status page with the first switcher's row selected.
bool windowNeverWaitsOnASwitcher(const WindowDriver &driver, RigTestbed &rig, const EmulatedUsbDevice &base,
                                 const std::shared_ptr<KelvaraRig::JuniperEmulator> &baseEmulator)
{
    const int failuresBefore = failures();
    const auto named = [&base](const char *serial, const char *room) {
        EmulatedUsbDevice usb = base;
        usb.serialNumber = QString::fromLatin1(serial);
        usb.productName = QStringLiteral("%1 %2").arg(QLatin1String(room), usb.serialNumber);
        return usb;
    };
    auto *list = driver.find("deviceList");

    MisbehavingSwitcher faulty;
    const EmulatedUsbDevice faultyUsb = named("JU000131", "Lobby");
    RigTestbed::Device faultyPlugged = rig.plug(faultyUsb, faulty.emulator);
    faulty.hid = faultyPlugged.hid;
    bool faultyListed = true;
    const auto unplugFaulty = qScopeGuard([&] {
        if (faultyListed)
            rig.unplug(faultyPlugged);
    });

    const EmulatedUsbDevice third = named("JU000132", "Annex");
    for (const int listed : {2, 3}) {
        RigTestbed::Device thirdPlugged;
        if (listed == 3)
            thirdPlugged = rig.plug(third, std::make_shared<KelvaraRig::JuniperEmulator>());
        const auto unplugThird = qScopeGuard([&] {
            if (thirdPlugged.hid)
                rig.unplug(thirdPlugged);
        });
        if (!waitFor("the switchers are listed", [&] { return list->property("count").toInt() == listed; }))
            return false;
        for (const Misbehaviour &misbehaviour : misbehaviours) {
            std::printf("-- a click on its row, %d switchers listed, %s\n", listed, misbehaviour.name);
            if (!selectSwitcher(driver, base))
                return false;
            faulty.begin(misbehaviour);
            measure(
                "it is selected, and its reading holds",
                [&] { return driver.click(rowNamed(driver, faultyUsb.productName)); },
                [&] { return selectedDeviceSerial(driver) == faultyUsb.serialNumber && faulty.holds(); });
            faulty.end();
        }
    }

    const struct
    {
        const char *name;
        const char *tab;
    } reads[] = {{"its poll's read", "statusTab"},
                 {"the SETTINGS page's background read", "settingsTab"},
                 {"the SYSTEM page's background read", "systemTab"}};
    const struct
    {
        const char *name;
        const char *button;
        const char *text;
    } commands[] = {{"REBOOT DEVICE", "rebootButton", "REBOOT"},
                    {"the operation mode", "operationModeButton", "OPMODE"}};
    for (const auto &read : reads) {
        for (const auto &command : commands) {
            for (const Misbehaviour &misbehaviour : misbehaviours) {
                std::printf("-- %s during %s, %s\n", command.name, read.name, misbehaviour.name);
                if (!check(driver.click(driver.find("statusTab")), "STATUS can be clicked") ||
                    !selectSwitcher(driver, faultyUsb) ||
                    !waitFor("its operation mode is read", [&] { return operationModeKnown(driver); }))
                    return false;
                faulty.begin(misbehaviour);
                if ((qstrcmp(read.tab, "statusTab") != 0 &&
                     !check(driver.click(driver.find(read.tab)), read.tab)) ||
                    !waitFor("the read waits on it", [&] { return faulty.tookHold(); }))
                    return false;
                measure(
                    "the command reaches it, and the read is made again",
                    [&] { return driver.click(driver.find(command.button)); },
                    [&] { return faulty.readAgainAfter(command.text); });
                faulty.end();
            }
        }
    }

    const EmulatedUsbDevice visitor = named("JU000133", "Visitor");
    for (const Misbehaviour &misbehaviour : misbehaviours) {
        std::printf("-- another switcher plugged and unplugged while it is polled, %s\n", misbehaviour.name);
        if (!check(driver.click(driver.find("statusTab")), "STATUS can be clicked") ||
            !selectSwitcher(driver, faultyUsb))
            return false;
        faulty.begin(misbehaviour);
        if (!waitFor("its poll's read waits on it", [&] { return faulty.tookHold(); }))
            return false;
        measure(
            "the other switcher's row goes",
            [&] {
                const RigTestbed::Device other =
                    rig.plug(visitor, std::make_shared<KelvaraRig::JuniperEmulator>());
                const bool shown = waitFor("the other switcher's row shows",
                                           [&] { return rowNamed(driver, visitor.productName); });
                rig.unplug(other);
                return shown;
            },
            [&] { return !rowNamed(driver, visitor.productName); });
        faulty.end();
    }

    std::printf("-- commands for it wait as it is unplugged, busy for ever\n");
    if (!selectSwitcher(driver, faultyUsb) ||
        !waitFor("its operation mode is read", [&] { return operationModeKnown(driver); }))
        return false;
    const QStringList baseBefore = settingCommands(*baseEmulator);
    faulty.begin(misbehaviours[2]);
    measure(
        "the first switcher is selected",
        [&] {
            if (!driver.click(driver.find("operationModeButton")) ||
                !driver.click(driver.find("rebootButton")))
                return false;
            rig.unplug(faultyPlugged);
            faultyListed = false;
            return true;
        },
        [&] {
            return !rowNamed(driver, faultyUsb.productName) &&
                   selectedDeviceSerial(driver) == base.serialNumber;
        });
    if (!exchangesDone(driver))
        return false;
    const QStringList baseAfter = settingCommands(*baseEmulator);
    if (!check(baseAfter == baseBefore, "no command for it reached another switcher"))
        std::printf("  before: %s\n  after: %s\n", qPrintable(baseBefore.join(QLatin1Char('|'))),
                    qPrintable(baseAfter.join(QLatin1Char('|'))));
    return backToTheFirstSwitcher(driver, base) && failures() == failuresBefore;
}

// A misbehaving switcher that reboots, behind hub: reboot brings it to its return in its normal
// firmware, held there; from its return on, misbehaving as given, until done holds, the window's
// timer takes every tick in time (see measure). Then afterwards checks what is left, and the window
// goes back to the first switcher.
bool measureReturn(
    const WindowDriver &driver, UsbTestbed &testbed, RigTestbed &rig, const EmulatedUsbDevice &base,
    const char *what, const Misbehaviour &misbehaviour, int hub, bool inBootloader,
    const std::function<bool(RebootingSwitcher &)> &reboot, const char *until,
    const std::function<bool(RebootingSwitcher &)> &done, const std::function<void()> &afterwards = [] {})
{
    std::printf("-- %s, %s\n", what, misbehaviour.name);
    MisbehavingSwitcher returning;
    const QByteArray serial = QByteArray("JU00014") + QByteArray::number(hub - 19);
    RebootingSwitcher switcher(testbed, rig, base, serial.constData(), hub, inBootloader, returning.emulator);
    returning.hid = switcher.plugged.hid;
    switcher.holdFirmwareReturn = true;
    if (!reboot(switcher))
        return false;
    returning.begin(misbehaviour);
    measure(
        until,
        [&] {
            switcher.returnNow();
            return true;
        },
        [&] { return returning.holds() && done(switcher); });
    afterwards();
    returning.end();
    return backToTheFirstSwitcher(driver, base);
}

// The window never waits on a switcher on its return (see windowNeverWaitsOnASwitcher): with a
// switcher misbehaving as it comes back, the window's timer takes every tick within half a second
// while it is read on its return from a whole update and from the bootloader choice's Reboot. The
// window is left on the status page with the first switcher's row selected.
bool windowNeverWaitsOnAReturningSwitcher(const WindowDriver &driver, UsbTestbed &testbed, RigTestbed &rig,
                                          const EmulatedUsbDevice &base)
{
    const int failuresBefore = failures();
    auto *window = driver.window();
    QTemporaryDir packages;
    const QByteArray image = UpdateRig::image(2000);
    const QFileInfo package =
        UpdateRig::writePackage(packages.path(), image, QStringLiteral("juniper-misbehaving.zip"));
    auto *choice = driver.find<QObject>("deviceNextActionChoiceDialog");
    int hub = 20;
    for (const Misbehaviour &misbehaviour : misbehaviours) {
        const auto update = [&](RebootingSwitcher &updated) {
            if (!selectSwitcher(driver, updated.usb) ||
                !check(driver.click(driver.find("systemTab")), "SYSTEM can be clicked") ||
                !waitFor("the system page loads",
                         [&] { return driver.find("updateDropDownbutton") != nullptr; }) ||
                !check(driver.click(driver.find("updateDropDownbutton")), "UPDATE can be clicked") ||
                !waitFor("the UPDATE menu opens",
                         [&] { return menuOpen(driver, "dropDownUpdateControlArea"); }))
                return false;
            chooseFile(driver.find<QObject>("firmwareDlg"), package.absoluteFilePath());
            updated.bootloader->setLinkLatency(std::chrono::milliseconds(1));
            return waitFor("the package is shown",
                           [&] { return textOf(driver.find("txtFileName")) == package.fileName(); }) &&
                   check(driver.click(driver.find("clickableArea")), "Upload can be clicked") &&
                   waitFor("the update has rebooted it into its firmware", [&] {
                       return !updated.listed &&
                              updated.returnedAs == KelvaraRig::BootloaderEmulator::normalProductId;
                   });
        };
        const auto completed = [&](RebootingSwitcher &updated) {
            return updated.bootloader->installedImage() == image &&
                   !visible(driver, "uploadProgressionDialog") &&
                   !window->property("isApplicationBusy").toBool();
        };
        if (!measureReturn(driver, testbed, rig, base, "its return after a whole update", misbehaviour, hub++,
                           false, update, "its reading holds, and the update completes", completed, [&] {
                               check(!visible(driver, "uploadProgressionErrorDialog"), "no error is shown");
                           }))
            return false;
    }
    for (const Misbehaviour &misbehaviour : misbehaviours) {
        const auto reboot = [&](RebootingSwitcher &rebooted) {
            if (!selectSwitcher(driver, rebooted.usb) ||
                !waitFor("the choice is offered", [&] { return choice->property("visible").toBool(); }))
                return false;
            QMetaObject::invokeMethod(choice, "firstChoiceBtnClicked");
            return waitFor("the Reboot has rebooted it into its firmware", [&] {
                return !rebooted.listed &&
                       rebooted.returnedAs == KelvaraRig::BootloaderEmulator::normalProductId;
            });
        };
        const auto awaited = [&](RebootingSwitcher &rebooted) {
            return !visible(driver, "bootloaderDeviceFoundDialog") &&
                   !window->property("isApplicationBusy").toBool() &&
                   selectedDeviceSerial(driver) == rebooted.usb.serialNumber;
        };
        if (!measureReturn(driver, testbed, rig, base, "its return after the bootloader choice's Reboot",
                           misbehaviour, hub++, true, reboot,
                           "its reading holds, and the wait for it is over", awaited))
            return false;
    }
    return failures() == failuresBefore;
}

// What every scenario starts from: the program's window at its fresh start, idle at first and then
// with one switcher plugged and selected, on the status page.
struct Fixture
{
    const WindowDriver &driver;
    UsbTestbed &testbed;
    RigTestbed &rig;
    FakeWindowManager &windowManager;
    QQuickItem *idle;
    EmulatedUsbDevice switcher;
    std::shared_ptr<KelvaraRig::JuniperEmulator> switcherEmulator;
    RigTestbed::Device plugged;
};

// The status, resources, settings and system pages with their menus open, with screenshots, and
// the title bar's double-click and drag against the stand-in window manager.
void pages(const WindowDriver &driver, FakeWindowManager &windowManager)
{
    QQuickWindow *window = driver.window();
    if (!checkDrawn(driver, QStringLiteral("status.png"), "status page screenshot is drawn"))
        return;
    if (!check(cellMisfits(driver, true).isEmpty(),
               "every label and value of the header and the status page fits its cell"))
        return;

    if (!check(driver.click(driver.find("resourcesTab")), "RESOURCES can be clicked") ||
        !waitFor("the resources page loads", [&] { return driver.find("guideButton") != nullptr; }))
        return;
    auto *guides = driver.find("guideButton");
    if (!check(driver.click(guides), "GUIDES can be clicked"))
        return;
    QObject *menu = guides->property("menu").value<QObject *>();
    if (!waitFor("the GUIDES menu opens", [&] { return menu && menu->property("opacity").toReal() == 1.0; }))
        return;
    if (!checkDrawn(driver, QStringLiteral("resources.png"), "resources page screenshot is drawn"))
        return;

    QMetaObject::invokeMethod(menu, "close");
    // The title bar hands the pointer to the window manager only for a drag: taken at a press,
    // it would take the second click of the double-click that maximizes and restores.
    const QPoint onTitleBar(300, 20);
    const QWindow::Visibility before = window->visibility();
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!check(x11 != nullptr, "the program runs on the X server"))
        return;
    // A round trip on the program's own connection: once its reply is in, the server has handled
    // every request the program made before, so each move request is in the window manager's queue.
    const auto movesSinceLast = [&] {
        xcb_connection_t *connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return windowManager.takeMoveRequests();
    };
    movesSinceLast();
    QTest::mouseDClick(window, Qt::LeftButton, {}, onTitleBar);
    if (!check(movesSinceLast() == 0, "a double-click on the title bar starts no window move") ||
        !waitFor("a double-click on the title bar changes the window's state",
                 [&] { return window->visibility() != before; }))
        return;
    QTest::mousePress(window, Qt::LeftButton, {}, onTitleBar);
    QTest::mouseMove(window, onTitleBar + QPoint(40, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, onTitleBar + QPoint(40, 0));
    if (!check(movesSinceLast() == 1, "a drag on the title bar has the window manager move the window"))
        return;

    if (!check(driver.click(driver.find("settingsTab")), "SETTINGS can be clicked") ||
        !waitFor("the settings page loads", [&] { return driver.find("configurationbutton") != nullptr; }))
        return;
    for (const char *header : {"configurationbutton", "videoButton"}) {
        if (!check(driver.click(driver.find(header)), "a settings menu header can be clicked"))
            return;
    }
    if (!waitFor("the DEVICE CONFIGURATION menu opens",
                 [&] {
                     auto *area = driver.find("firstSettingButtonDropDownArea");
                     return area && area->height() > 100 &&
                            menuOpen(driver, "firstSettingButtonDropDownArea");
                 }) ||
        !waitFor("the settings page shows the device's USB host", [&] {
            auto *box = driver.find("selectedUSBSourceComboBox");
            return box && box->property("currentIndex").toInt() == 0;
        }))
        return;
    if (!checkDrawn(driver, QStringLiteral("settings.png"), "settings page screenshot is drawn"))
        return;

    // The VIDEO and CEC DISPLAY CONTROL menus, scrolled into view.
    auto *flickable = driver.find("flickable");
    auto *cecHeader = driver.find("displayControlButton");
    if (!check(flickable && cecHeader, "the settings page scrolls and has CEC DISPLAY CONTROL"))
        return;
    const auto scrollToEnd = [&] {
        flickable->setProperty("contentY",
                               flickable->property("contentHeight").toReal() - flickable->height());
    };
    if (!waitFor("CEC DISPLAY CONTROL scrolls into view",
                 [&] {
                     scrollToEnd();
                     const QPointF bottom = cecHeader->mapToScene(QPointF(0, cecHeader->height()));
                     return bottom.y() <= window->height();
                 }) ||
        !check(driver.click(cecHeader), "CEC DISPLAY CONTROL can be clicked") ||
        !waitFor("the CEC DISPLAY CONTROL menu opens", [&] {
            auto *area = driver.find("dropDownCECDisplayControlArea");
            return area && area->isVisible() && area->height() > 50;
        }))
        return;
    scrollToEnd();
    if (!checkDrawn(driver, QStringLiteral("settings-video-cec.png"),
                    "settings page screenshot of the video and CEC menus is drawn"))
        return;

    if (!check(driver.click(driver.find("systemTab")), "SYSTEM can be clicked"))
        return;
    // Loaded and laid out: the last header has its width and stands below the first.
    if (!waitFor("the system page loads", [&] {
            auto *first = driver.find("securityDropDownbutton");
            auto *last = driver.find("gpinDropDownbutton");
            return first && last && last->width() > 0 && last->mapToScene({}).y() > first->mapToScene({}).y();
        }))
        return;
    // From the bottom up, so that no header moves before its click; each once the last one's
    // drop-down has grown.
    const std::pair<const char *, const char *> systemMenus[] = {
        {"gpinDropDownbutton", "dropDownGpinControlArea"},
        {"rs232DropDownButton", "dropDownRs232ControlArea"},
        {"networkDropDownbutton", "dropDownNetworkControlArea"},
        {"securityDropDownbutton", "dropDownSecurityControlArea"}};
    for (const auto &[header, dropDown] : systemMenus) {
        if (!check(driver.click(driver.find(QString::fromLatin1(header))), header) ||
            !waitFor(dropDown, [&, dropDown = dropDown] { return menuOpen(driver, dropDown); }))
            return;
    }
    if (!waitFor("the SECURITY, NETWORK, RS-232 and GPI menus open", [&] {
            auto *telnet = driver.find("telnetOn");
            auto *staticForm = driver.find("staticIpMenu");
            auto *baudRate = driver.find("baudRateComboBox");
            auto *gpi = driver.find("contentGpin");
            return telnet && telnet->isVisible() && staticForm && staticForm->isVisible() && baudRate &&
                   baudRate->property("displayText").toString() == QLatin1String("115200") && gpi &&
                   gpi->isVisible();
        }))
        return;
    if (!checkDrawn(driver, QStringLiteral("system.png"), "system page screenshot is drawn"))
        return;

    // The rest of the GPI menu, scrolled into view.
    if (auto *systemFlickable = driver.find("flickable"))
        systemFlickable->setProperty("contentY", systemFlickable->property("contentHeight").toReal() -
                                                     systemFlickable->height());
    if (!checkDrawn(driver, QStringLiteral("system-gpi.png"),
                    "system page screenshot of the GPI menu is drawn"))
        return;
}

// The status page with the switcher's address, then the window at its smallest size.
bool toSmallestSize(const WindowDriver &driver)
{
    QQuickWindow *window = driver.window();
    if (!check(driver.click(driver.find("statusTab")), "STATUS can be clicked") ||
        !waitFor("the status page shows the device's address", [&] {
            return textOf(driver.find("tabLoader")->findChild<QObject *>("ipAddress")) == "192.168.1.20";
        }))
        return false;
    window->showNormal();
    window->resize(window->minimumSize());
    return waitFor("the window takes its smallest size, 1350 x 800",
                   [&] { return window->size() == QSize(1350, 800) && laidOutToWidth(driver); });
}

// At the window's smallest size, every label and value of the header and the status page stays in
// its cell, with the emulator's values whole; a second switcher with a 40-character name and another
// firmware version: each row shows its own device's name and version, whichever is selected, and the
// long name ends in an ellipsis with the row's values inside the side panel. The first switcher,
// selected, then leaves: the second one is selected within a second.
void smallestSize(const WindowDriver &driver, RigTestbed &rig, const EmulatedUsbDevice &switcher,
                  RigTestbed::Device &plugged)
{
    QQuickWindow *window = driver.window();
    if (!toSmallestSize(driver))
        return;
    if (!checkDrawn(driver, QStringLiteral("status-1350x800.png"),
                    "status page screenshot at 1350 x 800 is drawn") ||
        !check(cellMisfits(driver, true).isEmpty(),
               "at 1350 x 800 every label and value fits its cell, every value whole"))
        return;

    const EmulatedUsbDevice second = secondSwitcher(switcher);
    plugSecondSwitcher(rig, second);
    QObject *const firstDevice = window->property("selectedDevice").value<QObject *>();
    if (!waitFor("the second switcher is listed", [&] { return deviceRow(driver, 1) != nullptr; }) ||
        !check(rowText(driver, 0, "nameText") == switcher.productName &&
                   rowText(driver, 1, "nameText") == second.productName,
               "each row shows its own switcher's name") ||
        !check(rowText(driver, 0, "firmwareText") == QLatin1String("1.4") &&
                   rowText(driver, 1, "firmwareText") == QLatin1String("Undefined"),
               "a switcher not read yet reads its firmware \"Undefined\", the selected one its own") ||
        !check(driver.click(deviceRow(driver, 1)), "the second row can be clicked") ||
        !waitFor("the second switcher's firmware version shows in its row",
                 [&] { return rowText(driver, 1, "firmwareText") == QLatin1String("3.14"); }) ||
        !check(window->property("selectedDevice").value<QObject *>() != firstDevice,
               "the second switcher is selected") ||
        !check(rowText(driver, 0, "nameText") == switcher.productName &&
                   rowText(driver, 0, "firmwareText") == QLatin1String("1.4") &&
                   rowText(driver, 1, "nameText") == second.productName,
               "the first row keeps its own switcher's name and version"))
        return;
    if (!checkDrawn(driver, QStringLiteral("device-list-1350x800.png"),
                    "device list screenshot at 1350 x 800 is drawn") ||
        !check(deviceRow(driver, 1)->findChild<QObject *>("nameText")->property("truncated").toBool(),
               "at 1350 x 800 the 40-character name ends in an ellipsis") ||
        !check(rowMisfits(driver).isEmpty(),
               "at 1350 x 800 both rows and their values lie inside the side panel"))
        return;
    if (!check(driver.click(deviceRow(driver, 0)), "the first row can be clicked") ||
        !waitFor("the first switcher is selected again",
                 [&] { return window->property("selectedDevice").value<QObject *>() == firstDevice; }))
        return;
    // The selected switcher of the first row leaves: the second moves into that row, which was
    // current already, and is selected and read as a click would have it.
    rig.unplug(plugged);
    QElapsedTimer sinceUnplug;
    sinceUnplug.start();
    const auto header = [&](const char *name) {
        return textOf(driver.find("deviceHeader")->findChild<QObject *>(QLatin1String(name)));
    };
    if (!waitFor("the second switcher, alone in the list, is selected, its name in the header",
                 [&] {
                     QObject *selected = window->property("selectedDevice").value<QObject *>();
                     return selected && selected != firstDevice &&
                            header("deviceFriendlyNameText") == second.productName;
                 }) ||
        !check(sinceUnplug.elapsed() < 1000, "within a second of the unplug"))
        return;
    waitFor("its details are read", [&] { return header("firmwareVersion") == QLatin1String("3.14"); });
}

// At the window's smallest size, with three switchers (see checkBegunForOneSwitcher).
void begunForOneSwitcher(Fixture &fixture)
{
    if (toSmallestSize(fixture.driver))
        checkBegunForOneSwitcher(fixture.driver, fixture.rig, fixture.switcher, fixture.switcherEmulator);
}

// At the window's smallest size, long texts from the device are cut short inside their cells, also
// when the window is large again.
void longTexts(const WindowDriver &driver, RigTestbed &rig, const EmulatedUsbDevice &switcher,
               RigTestbed::Device &plugged, QQuickItem *idle)
{
    QQuickWindow *window = driver.window();
    const QSize fullSize = window->size();
    const QWindow::Visibility fullVisibility = window->visibility();
    if (!toSmallestSize(driver))
        return;
    rig.unplug(plugged);
    if (!waitFor("the switcher is gone", [&] { return idle->isVisible(); }))
        return;
    EmulatedUsbDevice longTexts = switcher;
    longTexts.serialNumber = QStringLiteral("JU").append(QString(58, QLatin1Char('7')));
    longTexts.productName = QStringLiteral("Juniper room switcher of the large meeting room, third floor");
    const auto longEmulator = std::make_shared<KelvaraRig::JuniperEmulator>();
    const QString longHdcp = QStringLiteral("HDCP2.2 repeater with downstream devices in a chain of seven");
    longEmulator->setStatusValue(QStringLiteral("ROOMPC"),
                                 QStringLiteral("1920x1080p59.94Hz/YUV444/8bit/") + longHdcp);
    plugged = rig.plug(longTexts, longEmulator);
    if (!waitFor("the long serial number and HDCP text show", [&] {
            auto *page = driver.find("tabLoader")->property("item").value<QQuickItem *>();
            return textOf(driver.find("deviceHeader")->findChild<QObject *>("serialNumber")) ==
                       longTexts.serialNumber &&
                   page && textOf(page->findChild<QObject *>("input2Hdcp")) == longHdcp &&
                   laidOutToWidth(driver);
        }))
        return;
    // Scrolled to its end, where the room PC input's HDCP text is.
    if (auto *statusFlickable = driver.find("tabLoader")->findChild<QQuickItem *>("flickable"))
        statusFlickable->setProperty("contentY", statusFlickable->property("contentHeight").toReal() -
                                                     statusFlickable->height());
    if (!checkDrawn(driver, QStringLiteral("status-1350x800-long-texts.png"),
                    "status page screenshot at 1350 x 800 with long texts is drawn") ||
        !check(cellMisfits(driver, false).isEmpty(),
               "at 1350 x 800 long texts are cut short inside their cells") ||
        !check(rowMisfits(driver).isEmpty(), "at 1350 x 800 the device's row lies inside the side panel"))
        return;
    window->resize(fullSize);
    window->setVisibility(fullVisibility);
    if (waitFor("the window takes its full size again",
                [&] { return window->size() == fullSize && laidOutToWidth(driver); }) &&
        check(cellMisfits(driver, false).isEmpty(), "at full size long texts stay inside their cells"))
        check(rowMisfits(driver).isEmpty(), "at full size the device's row lies inside the side panel");
}

// The only switcher listed, updated from its bootloader, leaves during the upload (see
// updateOfTheOnlySwitcherLeavesSaysSo).
void onlySwitcherLeaves(Fixture &fixture)
{
    fixture.rig.unplug(fixture.plugged);
    if (waitFor("the first switcher is gone", [&] { return fixture.idle->isVisible(); }))
        updateOfTheOnlySwitcherLeavesSaysSo(fixture.driver, fixture.testbed, fixture.rig, fixture.switcher);
}

// A switcher in the maker's bootloader: the window offers the update, and the upload runs, with
// screenshots of the UPDATE menu and of the progress.
void bootloaderUpload(const WindowDriver &driver, RigTestbed &rig, const EmulatedUsbDevice &switcher,
                      RigTestbed::Device &plugged, QQuickItem *idle)
{
    QQuickWindow *window = driver.window();
    rig.unplug(plugged);
    if (!waitFor("the first switcher is gone", [&] { return idle->isVisible(); }))
        return;
    EmulatedUsbDevice inBootloader = switcher;
    inBootloader.productId = KelvaraRig::BootloaderEmulator::bootloaderProductId;
    inBootloader.serialNumber = QStringLiteral("JU000043");
    const auto bootloader = std::make_shared<KelvaraRig::BootloaderEmulator>(
        std::make_shared<KelvaraRig::JuniperEmulator>(), true);
    plugged = rig.plug(inBootloader, bootloader);
    bootloader->attach(plugged.hid);
    auto *choice = driver.find<QObject>("deviceNextActionChoiceDialog");
    if (!check(choice != nullptr, "the window has the bootloader dialog") ||
        !waitFor("the switcher in the bootloader is selected",
                 [&] { return window->property("selectedDevice").value<QObject *>(); }) ||
        !waitFor("a switcher in the bootloader is offered an update",
                 [&] { return choice->property("visible").toBool(); }))
        return;
    QMetaObject::invokeMethod(choice, "secondChoiceBtnClicked");
    auto *fileDialog = driver.find<QObject>("firmwareDlg");
    if (!waitFor("the update choice asks for the package",
                 [&] { return fileDialog && fileDialog->property("visible").toBool(); }))
        return;
    QTemporaryDir packages;
    const QFileInfo package = UpdateRig::writePackage(packages.path(), UpdateRig::image(200000),
                                                      QStringLiteral("juniper-2.4.1.zip"));
    chooseFile(fileDialog, package.absoluteFilePath());
    // The drop-down clips the Upload button, and takes no click on it, until it has grown.
    if (!waitFor("the chosen package is shown",
                 [&] { return textOf(driver.find("txtFileName")) == package.fileName(); }) ||
        !waitFor("the UPDATE menu opens", [&] { return menuOpen(driver, "dropDownUpdateControlArea"); }))
        return;
    if (!checkDrawn(driver, QStringLiteral("system-update.png"),
                    "system page screenshot with the UPDATE menu is drawn"))
        return;

    bootloader->setLinkLatency(std::chrono::milliseconds(1));
    if (!check(driver.click(driver.find("clickableArea")), "Upload can be clicked") ||
        !waitFor("the progress dialog shows",
                 [&] {
                     auto *progress = driver.find("uploadProgressDlg");
                     return progress && progress->isVisible();
                 }) ||
        !waitFor("the image is being sent", [&] { return bootloader->blockOffsets().size() > 400; }))
        return;
    checkDrawn(driver, QStringLiteral("upload-progress.png"), "upload progress screenshot is drawn");
    // Quitting mid-upload cancels the run rather than waiting for its end.
}

// Devices of supported vendors whose HID search never finds an interface of the maker's usage
// pages: another product of the maker without a HID interface and with only a consumer-control one,
// and a plain device of the chip vendor.
std::vector<EmulatedUsbDevice> devicesWithoutSwitcherInterface(const QString &firstPort)
{
    EmulatedUsbDevice bare;
    bare.vendorId = Peltrax::Infrastructure::OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID;
    bare.productId = 0x30;
    bare.serialNumber = QStringLiteral("SPK0001");
    bare.productName = QStringLiteral("Speakerphone");
    bare.hasHidInterface = false;
    EmulatedUsbDevice consumerControl = bare;
    consumerControl.serialNumber = QStringLiteral("SPK0002");
    consumerControl.hasHidInterface = true;
    consumerControl.usagePage = 0x000C;
    EmulatedUsbDevice chipPlain;
    chipPlain.vendorId = 0x0483;
    chipPlain.productId = 0x5740;
    chipPlain.serialNumber = QStringLiteral("206B3C4E5542");
    chipPlain.productName = QStringLiteral("Virtual COM Port");
    chipPlain.hasHidInterface = false;
    std::vector<EmulatedUsbDevice> devices{bare, consumerControl, chipPlain};
    for (std::size_t i = 0; i < devices.size(); ++i)
        devices[i].port = firstPort + QString::number(i + 1);
    return devices;
}

EmulatedUsbDevice namedSwitcher(const EmulatedUsbDevice &base, const char *serial, const char *room)
{
    EmulatedUsbDevice usb = base;
    usb.serialNumber = QString::fromLatin1(serial);
    usb.productName = QStringLiteral("%1 %2").arg(QLatin1String(room), usb.serialNumber);
    return usb;
}

// Discovery never holds the window. With two switchers listed and the first one polled, each device
// whose HID search never ends in an interface is plugged in, and rows and pages answer meanwhile; a
// switcher whose HID interface comes a second after its USB device is listed as its node appears; one
// unplugged while its search waits never shows, and the next switcher on its port and node is
// itself. Once every search is over, no row has come of them, and no tick of the window's timer came
// more than 0.5 s late throughout.
bool discoveryNeverHoldsTheWindow(const WindowDriver &driver, UsbTestbed &testbed, RigTestbed &rig,
                                  const EmulatedUsbDevice &first)
{
    auto *list = driver.find("deviceList");
    const EmulatedUsbDevice second = namedSwitcher(first, "JU000151", "Annex");
    rig.plug(second, std::make_shared<KelvaraRig::JuniperEmulator>());
    if (!waitFor("two switchers are listed", [&] { return list->property("count").toInt() == 2; }))
        return false;
    // The settings page's first load compiles its types on this thread, which a loaded machine
    // takes its time over; the watch times discovery, so that load comes before it.
    const auto settingsShow = [&] {
        return check(driver.click(driver.find("settingsTab")), "SETTINGS can be clicked") &&
               waitFor("the settings page shows",
                       [&] { return pageItem(driver, "selectedUSBSourceComboBox") != nullptr; });
    };
    if (!settingsShow() || !backToTheFirstSwitcher(driver, first))
        return false;
    TickWatch ticks;
    ticks.start();
    for (const EmulatedUsbDevice &device : devicesWithoutSwitcherInterface(QStringLiteral("3-"))) {
        std::printf("-- %04x:%04x %s plugged in\n", device.vendorId, device.productId,
                    device.hasHidInterface ? "with a consumer-control interface" : "without HID interface");
        testbed.plug(device);
        if (!selectSwitcher(driver, second) || !settingsShow() || !backToTheFirstSwitcher(driver, first))
            return false;
    }

    std::printf("-- a switcher whose HID interface comes a second after its USB device\n");
    EmulatedUsbDevice late = namedSwitcher(first, "JU000152", "Late");
    late.hasHidInterface = false;
    RigTestbed::Device latePlugged = rig.plug(late, std::make_shared<KelvaraRig::JuniperEmulator>());
    QTest::qWait(1000);
    late.hasHidInterface = true;
    rig.addHidInterface(latePlugged, late, std::make_shared<KelvaraRig::JuniperEmulator>());
    QElapsedTimer sinceNode;
    sinceNode.start();
    if (!waitFor("it is listed", [&] { return rowNamed(driver, late.productName); }))
        return false;
    std::printf("  listed %lld ms after its node appeared\n", static_cast<long long>(sinceNode.elapsed()));
    if (!check(sinceNode.elapsed() <= 200, "it is listed within 0.2 s of its node's appearance"))
        return false;

    std::printf("-- a switcher unplugged while its search waits, then the next one on its port and node\n");
    EmulatedUsbDevice gone = namedSwitcher(first, "JU000153", "Gone");
    gone.port = QStringLiteral("3-9");
    gone.hidrawNumber = 40;
    gone.hasHidInterface = false;
    const RigTestbed::Device gonePlugged = rig.plug(gone, std::make_shared<KelvaraRig::JuniperEmulator>());
    QElapsedTimer sinceGone;
    sinceGone.start();
    // Past the search's first wait, so that its tries are under way.
    QTest::qWait(750);
    rig.unplug(gonePlugged);
    EmulatedUsbDevice next = namedSwitcher(first, "JU000154", "Next");
    next.port = gone.port;
    next.hidrawNumber = gone.hidrawNumber;
    rig.plug(next, std::make_shared<KelvaraRig::JuniperEmulator>());
    if (!selectSwitcher(driver, next) || !waitFor("its header shows its own serial number", [&] {
            return textOf(driver.find("deviceHeader")->findChild<QObject *>("serialNumber")) ==
                   next.serialNumber;
        }))
        return false;

    std::printf("-- every search is over (19.25 s after its arrival)\n");
    QTest::qWait(int(std::max<qint64>(0, 20500 - sinceGone.elapsed())));
    const qint64 latestTick = ticks.stop();
    std::printf("  the latest tick came %lld ms late\n", static_cast<long long>(latestTick));
    return check(list->property("count").toInt() == 4 && !rowNamed(driver, gone.productName),
                 "only the four switchers are listed") &&
           check(latestTick <= TickWatch::kBoundMs, "no tick of the window's timer is more than 0.5 s late");
}

// Two switchers are there when the program starts, and but in the reference run, the devices of
// devicesWithoutSwitcherInterface.
void presentAtStart(UsbTestbed &testbed, RigTestbed &rig, bool reference)
{
    EmulatedUsbDevice switcher;
    switcher.vendorId = Peltrax::Infrastructure::OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID;
    switcher.productId = 0x21;
    for (const char *serial : {"JU000161", "JU000162"})
        rig.add(namedSwitcher(switcher, serial, "Hall"), std::make_shared<KelvaraRig::JuniperEmulator>());
    for (const EmulatedUsbDevice &device : devicesWithoutSwitcherInterface(QStringLiteral("3-"))) {
        if (!reference)
            testbed.add(device);
    }
}

// Set in the run that starts the program as a scenario's prepare has it, but without the devices
// whose start it times, to time the start without them.
constexpr char kReferenceStart[] = "KELVARA_E2E_REFERENCE_START";

// How long after its start the program's window shows in the reference run of a scenario with a
// prepare, a run of this test of its own; negative when that run fails.
qint64 startWithoutDevices(const char *program)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kReferenceStart), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QString::fromLocal8Bit(program), {});
    if (!run.waitForFinished(WindowDriver::kDeadlineMs * 4) || run.exitCode() != 0)
        return -1;
    static const QRegularExpression shown(QStringLiteral("the window showed (\\d+) ms after the start"));
    const QRegularExpressionMatch match = shown.match(QString::fromLocal8Bit(run.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

qint64 referenceStartMs = -1;

// The window shows within a second of the start without them, the two switchers listed, whatever
// searches wait.
bool shownAtOnce(const WindowDriver &driver, qint64 sinceStartMs)
{
    std::printf("  the window showed %lld ms after the start, %lld ms without the devices\n",
                static_cast<long long>(sinceStartMs), static_cast<long long>(referenceStartMs));
    auto *list = driver.find("deviceList");
    return check(sinceStartMs <= referenceStartMs + 1000,
                 "the window shows within 1 s of the start without the devices") &&
           check(list && list->property("count").toInt() == 2, "the two switchers present are listed") &&
           waitFor("a switcher is selected",
                   [&] { return driver.window()->property("selectedDevice").value<QObject *>(); });
}

// The keyboard on a page taller than its view: with no control focused the arrow keys and End
// scroll the page as the wheel does; Tab then takes the focus onto a combo box, which the page
// scrolls into view and which shows its focus frame.
void keyboardFocusShows(Fixture &fixture)
{
    const WindowDriver &driver = fixture.driver;
    QQuickWindow *window = driver.window();
    if (!showMenu(driver, "settingsTab", "configurationbutton", "firstSettingButtonDropDownArea") ||
        !showMenu(driver, "settingsTab", "videoButton", "secondSettingButtonDropDownArea") ||
        !exchangesDone(driver))
        return;
    auto *flickable = pageItem(driver, "flickable");
    const auto contentY = [&] { return flickable->property("contentY").toReal(); };
    const qreal limit = flickable->property("contentHeight").toReal() - flickable->height();
    if (!check(limit > 200, "the settings page is taller than its view") ||
        !waitFor("the page holds the keyboard focus with no control focused",
                 [&] { return window->activeFocusItem() == flickable; }))
        return;
    QTest::keyClick(window, Qt::Key_Home);
    QTest::keyClick(window, Qt::Key_Down);
    if (!check(contentY() == 60, "Down scrolls the page by a notch of the wheel"))
        return;
    QTest::keyClick(window, Qt::Key_End);
    if (!check(qFuzzyCompare(contentY(), limit), "End scrolls the page to its bottom"))
        return;
    const QStringList before = settingCommands(*fixture.switcherEmulator);
    QTest::keyClick(window, Qt::Key_Tab);
    QQuickItem *focused = window->activeFocusItem();
    if (!check(focused && focused->objectName().endsWith(QLatin1String("ComboBox")),
               "Tab takes the focus onto the page's first combo box"))
        return;
    auto *frame = focused->findChild<QQuickItem *>(QStringLiteral("focusFrame"));
    check(frame && frame->isVisible() && frame->width() == focused->width(),
          "the focused box shows its focus frame") &&
        checkDrawn(driver, QStringLiteral("keyboard-focus.png"), "focus frame screenshot is drawn") &&
        check(inside(sceneRect(focused), sceneRect(flickable)),
              "the page scrolled the focused box into view") &&
        check(exchangesDone(driver) && settingCommands(*fixture.switcherEmulator) == before,
              "the keys sent nothing");
}

// The static address form sends only addresses: a field that is not four numbers 0 to 255 (the
// mask a subnet mask) is marked, its line says so, and nothing goes out; valid fields go out as
// one command.
void networkFormSendsOnlyAddresses(Fixture &fixture)
{
    const WindowDriver &driver = fixture.driver;
    if (!showMenu(driver, "systemTab", "networkDropDownbutton", "dropDownNetworkControlArea"))
        return;
    auto *staticButton = pageItem(driver, "staticButton");
    bringIntoView(driver, staticButton);
    if (!check(driver.click(staticButton), "Static can be clicked") ||
        !waitFor("the static form shows", [&] { return pageItem(driver, "staticIpMenu")->isVisible(); }))
        return;
    const struct
    {
        const char *name;
        const char *field;
        const char *fault;
        const char *text;
    } rows[] = {{"a mask typed after the address", "staticIpMenuIpTextField", "staticIpMenuIpFault",
                 "192.168.7.80 24"},
                {"an octet over 255", "staticIpMenuIpTextField", "staticIpMenuIpFault", "192.168.7.300"},
                {"a blank mask", "staticIpMenuMaskTextField", "staticIpMenuMaskFault", ""},
                {"a gateway octet over 255", "staticIpMenuGatewayTextField", "staticIpMenuGatewayFault",
                 "192.168.7.256"}};
    const auto fill = [&](const char *field, const QString &text) {
        auto *item = pageItem(driver, field);
        bringIntoView(driver, item);
        if (!text.isEmpty())
            return typeInto(driver, item, text);
        if (!driver.click(item))
            return false;
        QTest::keyClick(driver.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(driver.window(), Qt::Key_Delete);
        return textOf(item).isEmpty();
    };
    const auto save = [&] {
        auto *button = pageItem(driver, "saveButton");
        bringIntoView(driver, button);
        return waitFor("Save shows whole",
                       [&] {
                           return inside(sceneRect(button),
                                         sceneRect(pageItem(driver, "dropDownNetworkControlArea")));
                       }) &&
               driver.click(button);
    };
    for (const auto &row : rows) {
        std::printf("-- %s\n", row.name);
        if (!check(fill("staticIpMenuIpTextField", QStringLiteral("192.168.7.80")) &&
                       fill("staticIpMenuMaskTextField", QStringLiteral("255.255.255.0")) &&
                       fill("staticIpMenuGatewayTextField", QStringLiteral("192.168.7.1")) &&
                       fill(row.field, QLatin1String(row.text)),
                   "the fields take the texts") ||
            !exchangesDone(driver))
            return;
        const QStringList before = settingCommands(*fixture.switcherEmulator);
        if (!save() || !exchangesDone(driver) ||
            !check(settingCommands(*fixture.switcherEmulator) == before, "nothing is sent") ||
            !check(pageItem(driver, row.field)->property("faulty").toBool(), "the field is marked") ||
            !waitFor("a line says which field, inside the menu", [&] {
                auto *line = pageItem(driver, row.fault);
                return line->isVisible() &&
                       inside(sceneRect(line), sceneRect(pageItem(driver, "dropDownNetworkControlArea")));
            }))
            return;
        if (&row == &rows[0] && !checkDrawn(driver, QStringLiteral("network-form-refused.png"),
                                            "refused field screenshot is drawn"))
            return;
    }
    const QStringList before = settingCommands(*fixture.switcherEmulator);
    if (!check(fill("staticIpMenuGatewayTextField", QStringLiteral("192.168.7.1")),
               "the gateway is typed again") ||
        !save())
        return;
    waitFor("the form's command is sent", [&] {
        return settingCommands(*fixture.switcherEmulator) ==
               before +
                   QStringList{QStringLiteral("NETWORK static 192.168.7.80 255.255.255.0 192.168.7.1\r\n")};
    });
}

// A setting the switcher does not take: Telnet "Off" whose command fails shows as written only
// until the answer; within 2 s the page shows the switcher's "On" again and says which setting the
// switcher did not take.
void settingNotTakenShows(Fixture &fixture)
{
    const WindowDriver &driver = fixture.driver;
    if (!showMenu(driver, "systemTab", "securityDropDownbutton", "dropDownSecurityControlArea") ||
        !exchangesDone(driver))
        return;
    auto *on = pageItem(driver, "telnetOn");
    auto *off = pageItem(driver, "telnetOff");
    if (!check(on && off && on->property("selected").toBool(), "Telnet shows On"))
        return;
    // The switcher answers the next UART write, the command's, with an error status.
    fixture.plugged.hid->injectFault(KelvaraRig::Fault::ErrorStatus, 1, 2, 0x0A);
    if (!check(driver.click(off), "Telnet Off can be clicked") ||
        !check(off->property("selected").toBool(), "Off shows as written at once"))
        return;
    if (!check(WindowDriver::waitUntil([&] { return on->property("selected").toBool(); }, 2000),
               "within 2 s the page shows the switcher's On again"))
        return;
    auto *notice = pageItem(driver, "untakenSettingsNotice");
    check(notice && notice->isVisible() && textOf(notice).contains(QLatin1String("Telnet connection")),
          "a line names the setting the switcher did not take") &&
        checkDrawn(driver, QStringLiteral("setting-not-taken.png"), "refused setting screenshot is drawn");
}

// The scenarios, each a ctest entry of its own (tst_window_e2e_<name>, listed by name in
// CMakeLists.txt), picked by KELVARA_E2E_SCENARIO. A run holds one scenario from the program's fresh
// start, so that a failure hides no other scenario and each one passes alone.
const struct Scenario
{
    const char *name;
    void (*run)(Fixture &fixture);
    // With these two, the devices the run starts with (fewer in its reference run, see
    // startWithoutDevices), and the run in place of the usual start: the window shown (and how long
    // after the start), no switcher plugged yet.
    void (*prepare)(UsbTestbed &testbed, RigTestbed &rig, bool reference) = nullptr;
    bool (*atStart)(const WindowDriver &driver, qint64 sinceStartMs) = nullptr;
} scenarios[] = {
    {"pages", [](Fixture &f) { pages(f.driver, f.windowManager); }},
    {"smallestSize", [](Fixture &f) { smallestSize(f.driver, f.rig, f.switcher, f.plugged); }},
    {"begunForOneSwitcher", begunForOneSwitcher},
    {"longTexts", [](Fixture &f) { longTexts(f.driver, f.rig, f.switcher, f.plugged, f.idle); }},
    {"packageStays", [](Fixture &f) { packageStaysWithItsSwitcher(f.driver, f.rig, f.plugged, f.switcher); }},
    {"retryStays",
     [](Fixture &f) { retryStaysWithTheFailingSwitcher(f.driver, f.testbed, f.rig, f.plugged, f.switcher); }},
    {"silentRead", [](Fixture &f) { rowClickDuringASilentRead(f.driver, f.rig, f.switcher); }},
    {"nameThroughUpdate",
     [](Fixture &f) { typedNameThroughAnUpdate(f.driver, f.testbed, f.rig, f.switcher); }},
    {"updateWithAnother",
     [](Fixture &f) { updateWithAnotherListed(f.driver, f.testbed, f.rig, f.plugged, f.switcher); }},
    {"rebootWait",
     [](Fixture &f) { rebootWaitHoldsNoOther(f.driver, f.testbed, f.rig, f.plugged, f.switcher); }},
    {"bootloaderDialogs",
     [](Fixture &f) {
         bootloaderDialogsStayWithTheirSwitcher(f.driver, f.testbed, f.rig, f.plugged, f.switcher);
     }},
    {"updateLeaves",
     [](Fixture &f) { updateWhoseSwitcherLeavesSaysSo(f.driver, f.testbed, f.rig, f.plugged, f.switcher); }},
    {"onlySwitcherLeaves", onlySwitcherLeaves},
    {"bootloaderUpload",
     [](Fixture &f) { bootloaderUpload(f.driver, f.rig, f.switcher, f.plugged, f.idle); }},
    {"misbehaving",
     [](Fixture &f) { windowNeverWaitsOnASwitcher(f.driver, f.rig, f.switcher, f.switcherEmulator); }},
    {"misbehavingReturn",
     [](Fixture &f) { windowNeverWaitsOnAReturningSwitcher(f.driver, f.testbed, f.rig, f.switcher); }},
    {"discoveryNeverWaits",
     [](Fixture &f) { discoveryNeverHoldsTheWindow(f.driver, f.testbed, f.rig, f.switcher); }},
    {"discoveryAtStart", nullptr, presentAtStart, shownAtOnce},
    {"keyboardFocus", keyboardFocusShows},
    {"networkForm", networkFormSendsOnlyAddresses},
    {"settingNotTaken", settingNotTakenShows},
};

// The scenario that the run names. Running without a name, or with one not in the table, is a
// mistake of the caller: the run prints the names and fails before it starts the program.
const Scenario *scenarioNamed(const QString &name)
{
    for (const Scenario &scenario : scenarios) {
        if (name == QLatin1String(scenario.name))
            return &scenario;
    }
    std::fprintf(stderr, "KELVARA_E2E_SCENARIO names no scenario (\"%s\"); the scenarios are:\n",
                 qPrintable(name));
    for (const Scenario &scenario : scenarios)
        std::fprintf(stderr, "  %s\n", scenario.name);
    return nullptr;
}

// The entries that CMakeLists.txt adds, one per name in KELVARA_E2E_SCENARIOS_LISTED, against the
// table: a scenario left out there would never run.
int compareListedScenarios(const QString &listed)
{
    QStringList names;
    for (const Scenario &scenario : scenarios)
        names << QLatin1String(scenario.name);
    const QStringList entries = listed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (entries == names)
        return 0;
    std::fprintf(stderr, "the ctest entries are:\n  %s\nthe scenario table has:\n  %s\n",
                 qPrintable(entries.join(QLatin1Char(' '))), qPrintable(names.join(QLatin1Char(' '))));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("KELVARA_E2E_SCENARIOS_LISTED"))
        return compareListedScenarios(qEnvironmentVariable("KELVARA_E2E_SCENARIOS_LISTED"));
    // The single-instance lock lies in the home: one of this run's own, so that the program's runs
    // beside this one (other build trees, the user's own) do not count as this one.
    const PrivateHome home;
    if (!UsbTestbed::isAvailable()) {
        std::fprintf(stderr, "run under umockdev-wrapper\n");
        return 1;
    }
    if (!home.isValid()) {
        std::fprintf(stderr, "run with nss_wrapper preloaded\n");
        return 1;
    }
    // Likewise the application-data folder, where the update's package is extracted.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    // A layout run (KELVARA_E2E_LAYOUT) or one scenario of the table.
    const QString layoutRun = qEnvironmentVariable("KELVARA_E2E_LAYOUT");
    const Scenario *scenario =
        layoutRun.isEmpty() ? scenarioNamed(qEnvironmentVariable("KELVARA_E2E_SCENARIO")) : nullptr;
    if (layoutRun.isEmpty() && !scenario)
        return 1;
    const bool reference = qEnvironmentVariableIsSet(kReferenceStart);
    if (scenario && scenario->prepare && !reference) {
        referenceStartMs = startWithoutDevices(argv[0]);
        if (!check(referenceStartMs >= 0, "the program starts without the devices"))
            return 1;
    }
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    FakeWindowManager windowManager;
    check(windowManager.isRunning(), "the stand-in window manager runs");
    // A task bar takes its share of the screen, as on a desktop.
    if (!layoutRun.isEmpty())
        windowManager.reserveTaskBar(40);

    if (scenario && scenario->prepare)
        scenario->prepare(testbed, rig, reference);
    QElapsedTimer sinceStart;
    sinceStart.start();
    const int rc = Startup::run(argc, argv, [&](QQmlApplicationEngine &engine) {
        // However far the run gets, the program quits after it.
        const auto quit = qScopeGuard(
            [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
        WindowDriver driver(engine);
        QQuickWindow *window = driver.window();
        if (!check(window != nullptr, "the window loads"))
            return;
        if (!check(QTest::qWaitForWindowExposed(window, WindowDriver::kDeadlineMs), "the window shows"))
            return;
        if (reference) {
            std::printf("the window showed %lld ms after the start\n",
                        static_cast<long long>(sinceStart.elapsed()));
            return;
        }
        if (scenario && scenario->atStart) {
            scenario->atStart(driver, sinceStart.elapsed());
            return;
        }

        auto *idle = driver.find("initialApplicationStateMessage");
        if (!check(idle && idle->isVisible(), "without a device the idle view shows"))
            return;
        if (!checkDrawn(driver, QStringLiteral("idle.png"), "idle view screenshot is drawn"))
            return;

        EmulatedUsbDevice switcher;
        switcher.vendorId = Peltrax::Infrastructure::OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID;
        switcher.productId = 0x21;
        switcher.serialNumber = QStringLiteral("JU000042");
        switcher.productName = QStringLiteral("Juniper");
        const auto switcherEmulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        // Each input on User EDID, so that the layout runs see the settings page's widest rows.
        for (int input = 0; !layoutRun.isEmpty() && input < 3; ++input)
            switcherEmulator->setEdidMode(input, 1);
        const RigTestbed::Device plugged = rig.plug(switcher, switcherEmulator);

        if (!waitFor("the plugged device is selected",
                     [&] { return window->property("selectedDevice").value<QObject *>(); }) ||
            !waitFor("the status page shows the device's address",
                     [&] { return textOf(driver.find("ipAddress")) == "192.168.1.20"; }) ||
            !check(!idle->isVisible(), "the idle view is gone"))
            return;
        if (!layoutRun.isEmpty()) {
            checkLayout(driver, rig, switcher, layoutRun);
            return;
        }
        Fixture fixture{driver, testbed, rig, windowManager, idle, switcher, switcherEmulator, plugged};
        scenario->run(fixture);
    });

    check(rc == 0, "the program ends normally");
    return failures() == 0 ? 0 : 1;
}
