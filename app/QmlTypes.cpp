/*
 * Registers the program's QML API, each type at version 1.0 under two URIs: the shared "Kelvara"
 * module the window imports, and a module of its own. Singletons are registered as the very
 * objects handed in, elements as types the pages create, and the device and detail types as
 * uncreatable, so pages can name them while only the device factory makes them. registerAll has to
 * run before the engine loads the window, because the window's imports are resolved against these
 * registrations.
 */
#include "QmlTypes.h"

#include "ApplicationController.h"
#include "ConnectedDevicesModel.h"
#include "Details.h"
#include "DetailsPoller.h"
#include "DeviceUpdaterFactory.h"
#include "Firmware.h"
#include "IOVideo.h"
#include "IOVideoDetails.h"
#include "IUpdaterFactory.h"
#include "JuniperController.h"
#include "PeltraxDevice.h"
#include "PeltraxJuniper.h"
#include "Product.h"
#include "SystemSectionController.h"

#include <QtQml>

namespace {

// Each type is served by the module "Kelvara", which the window imports, and by a module of its
// own named after it.
constexpr const char *kModule = "Kelvara";

template<typename T> void registerElement(const char *ownModule, const char *name)
{
    // Both registrations name the same C++ type, so an object made through either import is the
    // same type.
    qmlRegisterType<T>(kModule, 1, 0, name);
    qmlRegisterType<T>(ownModule, 1, 0, name);
}

template<typename T> void registerSingleton(const char *ownModule, const char *name, T *instance)
{
    // Both URIs hand out this one object, so pages importing either module share its state; it has
    // to outlive the engine.
    qmlRegisterSingletonInstance<T>(kModule, 1, 0, name, instance);
    qmlRegisterSingletonInstance<T>(ownModule, 1, 0, name, instance);
}

// The device and its details, which the pages name to type what they hold; QML never creates
// them, the device factory does.
constexpr const char *kDevicesModule = "Kelvara.Devices";

template<typename T> void registerDeviceType(const char *name)
{
    // QML reports this text when a page tries to create one, e.g. "PeltraxDevice is made by the
    // device factory".
    const QString reason = QStringLiteral("%1 is made by the device factory").arg(QLatin1String(name));
    qmlRegisterUncreatableType<T>(kModule, 1, 0, name, reason);
    qmlRegisterUncreatableType<T>(kDevicesModule, 1, 0, name, reason);
}

} // namespace

void QmlTypes::registerAll(ApplicationController *applicationController, DeviceUpdaterFactory *updaterFactory)
{
    registerSingleton<ApplicationController>("Kelvara.ApplicationController", "ApplicationController",
                                             applicationController);
    registerElement<DetailsPoller>("Kelvara.DetailsPoller", "DetailsPoller");
    registerElement<ConnectedDevicesModel>("Kelvara.ConnectedDevicesModel", "ConnectedDevicesModel");
    registerElement<SystemSectionController>("Kelvara.SystemSectionController", "SystemSectionController");
    registerElement<JuniperController>("Kelvara.JuniperController", "JuniperController");
    registerSingleton<IUpdaterFactory>("Kelvara.DeviceUpdaterFactory", "DeviceUpdaterFactory",
                                       updaterFactory);
    registerDeviceType<Peltrax::Devices::PeltraxDevice>("PeltraxDevice");
    registerDeviceType<Peltrax::Devices::PeltraxJuniper>("PeltraxJuniper");
    registerDeviceType<Peltrax::DeviceDetail::Details>("Details");
    registerDeviceType<Peltrax::DeviceDetail::Product>("Product");
    registerDeviceType<Peltrax::DeviceDetail::Firmware>("Firmware");
    registerDeviceType<Peltrax::DeviceDetail::IOVideoDetails>("IOVideoDetails");
    registerDeviceType<Peltrax::DeviceDetail::IOVideo>("IOVideo");
}
