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
#include "RigTestbed.h"
#include "Startup.h"
#include "UpdateRig.h"
#include "WindowDriver.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <memory>

using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;

namespace {

int failures = 0;

void check(bool condition, const char *what)
{
    std::printf("%s: %s\n", condition ? "PASS" : "FAIL", what);
    std::fflush(stdout);
    if (!condition)
        ++failures;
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

} // namespace

int main(int argc, char *argv[])
{
    if (!UsbTestbed::isAvailable()) {
        std::fprintf(stderr, "run under umockdev-wrapper\n");
        return 1;
    }
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    RigTestbed::Device plugged;
    FakeWindowManager windowManager;
    check(windowManager.isRunning(), "the stand-in window manager runs");

    const int rc = Startup::run(argc, argv, [&](QQmlApplicationEngine &engine) {
        WindowDriver driver(engine);
        check(driver.window() != nullptr, "the window loads");
        if (!driver.window())
            return;
        QQuickWindow *window = driver.window();
        check(QTest::qWaitForWindowExposed(window), "the window shows");

        auto *idle = driver.find("initialApplicationStateMessage");
        check(idle && idle->isVisible(), "without a device the idle view shows");
        const QImage idleShot = driver.grab();
        check(save(idleShot, QStringLiteral("idle.png")) && WindowDriver::looksDrawn(idleShot),
              "idle view screenshot is drawn");

        EmulatedUsbDevice switcher;
        switcher.vendorId = Peltrax::Infrastructure::OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID;
        switcher.productId = 0x21;
        switcher.serialNumber = QStringLiteral("JU000042");
        switcher.productName = QStringLiteral("Juniper");
        plugged = rig.plug(switcher, std::make_shared<KelvaraRig::JuniperEmulator>());

        check(WindowDriver::waitUntil([&] { return window->property("selectedDevice").value<QObject *>(); }),
              "the plugged device is selected");
        check(WindowDriver::waitUntil([&] { return textOf(driver.find("ipAddress")) == "192.168.1.20"; }),
              "the status page shows the device's address");
        check(idle && !idle->isVisible(), "the idle view is gone");
        const QImage statusShot = driver.grab();
        check(save(statusShot, QStringLiteral("status.png")) && WindowDriver::looksDrawn(statusShot),
              "status page screenshot is drawn");

        check(driver.click(driver.find("resourcesTab")), "RESOURCES can be clicked");
        check(WindowDriver::waitUntil([&] { return driver.find("guideButton") != nullptr; }),
              "the resources page loads");
        auto *guides = driver.find("guideButton");
        check(driver.click(guides), "GUIDES can be clicked");
        QObject *menu = guides ? guides->property("menu").value<QObject *>() : nullptr;
        check(WindowDriver::waitUntil([&] { return menu && menu->property("opacity").toReal() == 1.0; }),
              "the GUIDES menu opens");
        const QImage resourcesShot = driver.grab();
        check(save(resourcesShot, QStringLiteral("resources.png")) && WindowDriver::looksDrawn(resourcesShot),
              "resources page screenshot is drawn");

        if (menu)
            QMetaObject::invokeMethod(menu, "close");
        // The title bar hands the pointer to the window manager only for a drag: taken at a press,
        // it would take the second click of the double-click that maximizes and restores.
        const QPoint onTitleBar(300, 20);
        const QWindow::Visibility before = window->visibility();
        int moves = windowManager.takeMoveRequests();
        // Synthesized pointer events bring no traffic from the X server, after which the program
        // would send what it has queued; send it now, so that a request made is seen at once.
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        check(x11 != nullptr, "the program runs on the X server");
        const auto movesAfter = [&](int settleMs) {
            if (x11)
                xcb_flush(x11->connection());
            moves = 0;
            WindowDriver::waitUntil([&] { return (moves += windowManager.takeMoveRequests()) > 0; },
                                    settleMs);
            return moves;
        };
        QTest::mouseDClick(window, Qt::LeftButton, {}, onTitleBar);
        check(movesAfter(500) == 0, "a double-click on the title bar starts no window move");
        check(WindowDriver::waitUntil([&] { return window->visibility() != before; }),
              "a double-click on the title bar changes the window's state");
        QTest::mousePress(window, Qt::LeftButton, {}, onTitleBar);
        QTest::mouseMove(window, onTitleBar + QPoint(40, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, onTitleBar + QPoint(40, 0));
        check(movesAfter(2000) == 1, "a drag on the title bar has the window manager move the window");

        check(driver.click(driver.find("settingsTab")), "SETTINGS can be clicked");
        check(WindowDriver::waitUntil([&] { return driver.find("configurationbutton") != nullptr; }),
              "the settings page loads");
        for (const char *header : {"configurationbutton", "videoButton"})
            check(driver.click(driver.find(header)), "a settings menu header can be clicked");
        check(WindowDriver::waitUntil([&] {
                  auto *area = driver.find("firstSettingButtonDropDownArea");
                  // The drop-down's content layout, which gives it its height.
                  QQuickItem *content = area ? area->childItems().value(0) : nullptr;
                  return content && area->isVisible() && area->height() > 100 &&
                         qAbs(area->height() - content->implicitHeight()) < 1;
              }),
              "the DEVICE CONFIGURATION menu opens");
        check(WindowDriver::waitUntil([&] {
                  auto *box = driver.find("selectedUSBSourceComboBox");
                  return box && box->property("currentIndex").toInt() == 0;
              }),
              "the settings page shows the device's USB host");
        const QImage settingsShot = driver.grab();
        check(save(settingsShot, QStringLiteral("settings.png")) && WindowDriver::looksDrawn(settingsShot),
              "settings page screenshot is drawn");

        // The VIDEO and CEC DISPLAY CONTROL menus, scrolled into view.
        auto *flickable = driver.find("flickable");
        const auto scrollToEnd = [&] {
            flickable->setProperty("contentY",
                                   flickable->property("contentHeight").toReal() - flickable->height());
        };
        auto *cecHeader = driver.find("displayControlButton");
        check(flickable && cecHeader && WindowDriver::waitUntil([&] {
                  scrollToEnd();
                  const QPointF bottom = cecHeader->mapToScene(QPointF(0, cecHeader->height()));
                  return bottom.y() <= window->height();
              }),
              "CEC DISPLAY CONTROL scrolls into view");
        check(driver.click(cecHeader), "CEC DISPLAY CONTROL can be clicked");
        check(WindowDriver::waitUntil([&] {
                  auto *area = driver.find("dropDownCECDisplayControlArea");
                  return area && area->isVisible() && area->height() > 50;
              }),
              "the CEC DISPLAY CONTROL menu opens");
        if (flickable)
            scrollToEnd();
        const QImage videoShot = driver.grab();
        check(save(videoShot, QStringLiteral("settings-video-cec.png")) &&
                  WindowDriver::looksDrawn(videoShot),
              "settings page screenshot of the video and CEC menus is drawn");

        check(driver.click(driver.find("systemTab")), "SYSTEM can be clicked");
        // Loaded and laid out: the last header has its width and stands below the first.
        check(WindowDriver::waitUntil([&] {
                  auto *first = driver.find("securityDropDownbutton");
                  auto *last = driver.find("gpinDropDownbutton");
                  return first && last && last->width() > 0 &&
                         last->mapToScene({}).y() > first->mapToScene({}).y();
              }),
              "the system page loads");
        // From the bottom up, so that no header moves before its click; each after the last one's
        // drop-down has grown, and not so soon that two clicks make a double click.
        for (const char *header : {"gpinDropDownbutton", "rs232DropDownButton", "networkDropDownbutton",
                                   "securityDropDownbutton"}) {
            check(driver.click(driver.find(QString::fromLatin1(header))), header);
            QTest::qWait(600);
        }
        check(WindowDriver::waitUntil([&] {
                  auto *telnet = driver.find("telnetOn");
                  auto *staticForm = driver.find("staticIpMenu");
                  auto *baudRate = driver.find("baudRateComboBox");
                  auto *gpi = driver.find("contentGpin");
                  return telnet && telnet->isVisible() && staticForm && staticForm->isVisible() && baudRate &&
                         baudRate->property("displayText").toString() == QLatin1String("115200") && gpi &&
                         gpi->isVisible();
              }),
              "the SECURITY, NETWORK, RS-232 and GPI menus open");
        const QImage systemShot = driver.grab();
        check(save(systemShot, QStringLiteral("system.png")) && WindowDriver::looksDrawn(systemShot),
              "system page screenshot is drawn");

        // The rest of the GPI menu, scrolled into view.
        if (auto *systemFlickable = driver.find("flickable"))
            systemFlickable->setProperty("contentY", systemFlickable->property("contentHeight").toReal() -
                                                         systemFlickable->height());
        const QImage gpiShot = driver.grab();
        check(save(gpiShot, QStringLiteral("system-gpi.png")) && WindowDriver::looksDrawn(gpiShot),
              "system page screenshot of the GPI menu is drawn");

        // A switcher in the maker's bootloader: the window offers the update, and the upload runs.
        rig.unplug(plugged);
        check(WindowDriver::waitUntil([&] { return idle->isVisible(); }), "the first switcher is gone");
        EmulatedUsbDevice inBootloader = switcher;
        inBootloader.productId = KelvaraRig::BootloaderEmulator::bootloaderProductId;
        inBootloader.serialNumber = QStringLiteral("JU000043");
        const auto bootloader = std::make_shared<KelvaraRig::BootloaderEmulator>(
            std::make_shared<KelvaraRig::JuniperEmulator>(), true);
        plugged = rig.plug(inBootloader, bootloader);
        bootloader->attach(plugged.hid);
        auto *choice = driver.find<QObject>("deviceNextActionChoiceDialog");
        check(WindowDriver::waitUntil([&] { return choice && choice->property("visible").toBool(); }),
              "a switcher in the bootloader is offered an update");
        QMetaObject::invokeMethod(choice, "secondChoiceBtnClicked");
        auto *fileDialog = driver.find<QObject>("firmwareDlg");
        check(WindowDriver::waitUntil([&] { return fileDialog && fileDialog->property("visible").toBool(); }),
              "the update choice asks for the package");
        QTemporaryDir packages;
        const QFileInfo package = UpdateRig::writePackage(packages.path(), UpdateRig::image(200000),
                                                          QStringLiteral("juniper-2.4.1.zip"));
        if (fileDialog) {
            fileDialog->setProperty("selectedFile", QUrl::fromLocalFile(package.absoluteFilePath()));
            QMetaObject::invokeMethod(fileDialog, "accepted");
            QMetaObject::invokeMethod(fileDialog, "close");
        }
        check(
            WindowDriver::waitUntil([&] { return textOf(driver.find("txtFileName")) == package.fileName(); }),
            "the chosen package is shown");
        const QImage updateMenuShot = driver.grab();
        check(save(updateMenuShot, QStringLiteral("system-update.png")) &&
                  WindowDriver::looksDrawn(updateMenuShot),
              "system page screenshot with the UPDATE menu is drawn");

        bootloader->setLinkLatency(std::chrono::milliseconds(1));
        check(driver.click(driver.find("clickableArea")), "Upload can be clicked");
        check(WindowDriver::waitUntil([&] { return bootloader->blockOffsets().size() > 400; }),
              "the image is being sent");
        auto *progress = driver.find("uploadProgressDlg");
        check(progress && progress->isVisible(), "the progress dialog shows");
        const QImage progressShot = driver.grab();
        check(save(progressShot, QStringLiteral("upload-progress.png")) &&
                  WindowDriver::looksDrawn(progressShot),
              "upload progress screenshot is drawn");
        // Quitting mid-upload cancels the run rather than waiting for its end.

        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });

    check(rc == 0, "the program ends normally");
    return failures == 0 ? 0 : 1;
}
