// End-to-end run of the real program over an emulated room switcher: the same start-up as main,
// real libudev over the umockdev testbed, the substitute hidapi over the device emulator, and an
// X server (Xvfb). It saves screenshots of the idle view, the status page with the device, the
// resources page with a menu open, the settings page with its menus open, the system page with
// its setting menus open and its firmware update (its menu, then the progress of an upload),
// and fails when the window does not show them. It also checks the title bar's double-click
// and drag against a stand-in window manager.
#include "BootloaderEmulator.h"
#include "FakeWindowManager.h"
#include "JuniperEmulator.h"
#include "OperatingSystemConnectionEvents.h"
#include "PrivateHome.h"
#include "RigTestbed.h"
#include "Startup.h"
#include "UpdateRig.h"
#include "WindowDriver.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;

namespace {

int failures = 0;

// Every step builds on the ones before it, so the run stops at the first failure: it is the last
// check printed before the program ends.
bool check(bool condition, const char *what)
{
    std::printf("%s: %s\n", condition ? "PASS" : "FAIL", what);
    std::fflush(stdout);
    if (!condition)
        ++failures;
    return condition;
}

// Waits for what the window or the device does, however long a loaded machine takes, and prints
// how long that was.
bool waitFor(const char *what, const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    const bool met = WindowDriver::waitUntil(condition);
    std::printf("%s: %s (%.1f s)\n", met ? "PASS" : "FAIL", what, timer.elapsed() / 1000.0);
    std::fflush(stdout);
    if (!met)
        ++failures;
    return met;
}

bool save(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(KELVARA_SCREENSHOT_DIR));
    const QString path = QStringLiteral(KELVARA_SCREENSHOT_DIR "/") + name;
    const bool saved = image.save(path);
    std::printf("screenshot %s\n", qPrintable(path));
    return saved;
}

QString textOf(QObject *item)
{
    return item ? item->property("text").toString() : QString();
}

// A menu's drop-down has grown to its content's height.
bool menuOpen(const WindowDriver &driver, const char *dropDownName)
{
    auto *area = driver.find(QString::fromLatin1(dropDownName));
    QQuickItem *content = area ? area->childItems().value(0) : nullptr;
    return content && area->isVisible() && content->implicitHeight() > 20 &&
           qAbs(area->height() - content->implicitHeight()) < 1;
}

} // namespace

int main(int argc, char *argv[])
{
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
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    RigTestbed::Device plugged;
    FakeWindowManager windowManager;
    check(windowManager.isRunning(), "the stand-in window manager runs");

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

        auto *idle = driver.find("initialApplicationStateMessage");
        if (!check(idle && idle->isVisible(), "without a device the idle view shows"))
            return;
        const QImage idleShot = driver.grab();
        if (!check(save(idleShot, QStringLiteral("idle.png")) && WindowDriver::looksDrawn(idleShot),
                   "idle view screenshot is drawn"))
            return;

        EmulatedUsbDevice switcher;
        switcher.vendorId = Peltrax::Infrastructure::OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID;
        switcher.productId = 0x21;
        switcher.serialNumber = QStringLiteral("JU000042");
        switcher.productName = QStringLiteral("Juniper");
        plugged = rig.plug(switcher, std::make_shared<KelvaraRig::JuniperEmulator>());

        if (!waitFor("the plugged device is selected",
                     [&] { return window->property("selectedDevice").value<QObject *>(); }) ||
            !waitFor("the status page shows the device's address",
                     [&] { return textOf(driver.find("ipAddress")) == "192.168.1.20"; }) ||
            !check(!idle->isVisible(), "the idle view is gone"))
            return;
        const QImage statusShot = driver.grab();
        if (!check(save(statusShot, QStringLiteral("status.png")) && WindowDriver::looksDrawn(statusShot),
                   "status page screenshot is drawn"))
            return;

        if (!check(driver.click(driver.find("resourcesTab")), "RESOURCES can be clicked") ||
            !waitFor("the resources page loads", [&] { return driver.find("guideButton") != nullptr; }))
            return;
        auto *guides = driver.find("guideButton");
        if (!check(driver.click(guides), "GUIDES can be clicked"))
            return;
        QObject *menu = guides->property("menu").value<QObject *>();
        if (!waitFor("the GUIDES menu opens",
                     [&] { return menu && menu->property("opacity").toReal() == 1.0; }))
            return;
        const QImage resourcesShot = driver.grab();
        if (!check(save(resourcesShot, QStringLiteral("resources.png")) &&
                       WindowDriver::looksDrawn(resourcesShot),
                   "resources page screenshot is drawn"))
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
            !waitFor("the settings page loads",
                     [&] { return driver.find("configurationbutton") != nullptr; }))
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
        const QImage settingsShot = driver.grab();
        if (!check(save(settingsShot, QStringLiteral("settings.png")) &&
                       WindowDriver::looksDrawn(settingsShot),
                   "settings page screenshot is drawn"))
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
        const QImage videoShot = driver.grab();
        if (!check(save(videoShot, QStringLiteral("settings-video-cec.png")) &&
                       WindowDriver::looksDrawn(videoShot),
                   "settings page screenshot of the video and CEC menus is drawn"))
            return;

        if (!check(driver.click(driver.find("systemTab")), "SYSTEM can be clicked"))
            return;
        // Loaded and laid out: the last header has its width and stands below the first.
        if (!waitFor("the system page loads", [&] {
                auto *first = driver.find("securityDropDownbutton");
                auto *last = driver.find("gpinDropDownbutton");
                return first && last && last->width() > 0 &&
                       last->mapToScene({}).y() > first->mapToScene({}).y();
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
        const QImage systemShot = driver.grab();
        if (!check(save(systemShot, QStringLiteral("system.png")) && WindowDriver::looksDrawn(systemShot),
                   "system page screenshot is drawn"))
            return;

        // The rest of the GPI menu, scrolled into view.
        if (auto *systemFlickable = driver.find("flickable"))
            systemFlickable->setProperty("contentY", systemFlickable->property("contentHeight").toReal() -
                                                         systemFlickable->height());
        const QImage gpiShot = driver.grab();
        if (!check(save(gpiShot, QStringLiteral("system-gpi.png")) && WindowDriver::looksDrawn(gpiShot),
                   "system page screenshot of the GPI menu is drawn"))
            return;

        // A switcher in the maker's bootloader: the window offers the update, and the upload runs.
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
        fileDialog->setProperty("selectedFile", QUrl::fromLocalFile(package.absoluteFilePath()));
        QMetaObject::invokeMethod(fileDialog, "accepted");
        QMetaObject::invokeMethod(fileDialog, "close");
        // The drop-down clips the Upload button, and takes no click on it, until it has grown.
        if (!waitFor("the chosen package is shown",
                     [&] { return textOf(driver.find("txtFileName")) == package.fileName(); }) ||
            !waitFor("the UPDATE menu opens", [&] { return menuOpen(driver, "dropDownUpdateControlArea"); }))
            return;
        const QImage updateMenuShot = driver.grab();
        if (!check(save(updateMenuShot, QStringLiteral("system-update.png")) &&
                       WindowDriver::looksDrawn(updateMenuShot),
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
        const QImage progressShot = driver.grab();
        check(save(progressShot, QStringLiteral("upload-progress.png")) &&
                  WindowDriver::looksDrawn(progressShot),
              "upload progress screenshot is drawn");
        // Quitting mid-upload cancels the run rather than waiting for its end.
    });

    check(rc == 0, "the program ends normally");
    return failures == 0 ? 0 : 1;
}
