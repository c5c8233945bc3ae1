#include "Startup.h"

#include "AppLogging.h"
#include "ApplicationController.h"
#include "CrashDumpLocation.h"
#include "CrashHandler.h"
#include "DetailsPoller.h"
#include "DeviceFactory.h"
#include "DeviceUpdaterFactory.h"
#include "DeviceWarehouse.h"
#include "KelvaraVersion.h"
#include "OperatingSystemConnectionEvents.h"
#include "QmlTypes.h"
#include "SingleInstanceGuard.h"
#include "StartupFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTimer>
#include <QtDebug>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <memory>

Q_IMPORT_QML_PLUGIN(KelvaraModulePlugin)

namespace {

const QString kInstanceKey = QStringLiteral("903b050a-6df7-47eb-a952-95ca66c4ad44");
const QString kWindowIcon = QStringLiteral(":/assets/icons/application-icon-launcher.svg");
const QString kApplicationFont = QStringLiteral(":/assets/fonts/Lato-Light.ttf");
// How soon a runtime folder made anew gets this instance's lock: sooner than a user logging in
// again starts the program.
constexpr std::chrono::milliseconds kLockRenewalInterval{1000};

void installCrashDumps(const QDateTime &start)
{
    const QString folder = CrashDumpLocation::directory();
    if (folder.isEmpty())
        return;
    const QString path = QDir::cleanPath(folder + QDir::separator() + CrashDumpLocation::fileName(start));
    CrashHandler::install(QFile::encodeName(path));
}

void setApplicationFont()
{
    const int id = QFontDatabase::addApplicationFont(kApplicationFont);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCWarning(lcApp).noquote() << "The application font" << kApplicationFont
                                   << "yields no font family; keeping the default font";
        return;
    }
    QGuiApplication::setFont(QFont(families.first(), -1, -1, false));
}

} // namespace

int Startup::run(int argc, char *argv[], const std::function<void(QQmlApplicationEngine &)> &afterLoad)
{
    return run(argc, argv, QUrl(QStringLiteral("qrc:/Main.qml"), QUrl::TolerantMode), afterLoad);
}

int Startup::run(int argc, char *argv[], const QUrl &window,
                 const std::function<void(QQmlApplicationEngine &)> &afterLoad)
{
    const QDateTime start = QDateTime::currentDateTime();
    installCrashDumps(start);

    SingleInstanceGuard instance(kInstanceKey);
    if (!instance.acquire())
        return -1;
    // The dump folder is placed by the folders as given; Qt gets private ones where those would
    // have it write outside the user's own.
    StartupFolders::prepareForQt();

    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QGuiApplication application(argc, argv);
    // The side panel shows it, as Qt.application.version.
    application.setApplicationVersion(QStringLiteral(KELVARA_VERSION_STRING));
    // A logout and login while this runs make the runtime folder anew, without this lock in it.
    QTimer lockRenewal;
    QObject::connect(&lockRenewal, &QTimer::timeout, [&instance] { instance.renewInRuntimeFolder(); });
    lockRenewal.start(kLockRenewalInterval);
    QGuiApplication::setWindowIcon(QIcon(kWindowIcon));
    // Ties the window to the installed entry and its icon on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvara"));
    setApplicationFont();

    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreated, &application,
        [window](QObject *object, const QUrl &url) {
            if (!object && url == window)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);

    Peltrax::Infrastructure::OperatingSystemConnectionEvents events;
    Peltrax::Devices::DeviceFactory factory;
    Peltrax::Infrastructure::DeviceWarehouse warehouse(&events, &factory, false);
    DetailsPoller poller;
    ApplicationController controller(&warehouse, &poller);
    DeviceUpdaterFactory updaterFactory;
    QmlTypes::registerAll(&controller, &updaterFactory);

    application.installNativeEventFilter(&events);
    engine->load(window);
    if (afterLoad)
        afterLoad(*engine);
    const int result = QGuiApplication::exec();

    // The window's own pollers and controllers go first, while the devices they use still exist.
    engine.reset();
    return result;
}
