#include "QmlTypes.h"

#include "ApplicationController.h"
#include "ConnectedDevicesModel.h"
#include "DetailsPoller.h"
#include "DeviceUpdaterFactory.h"
#include "IUpdaterFactory.h"
#include "JuniperController.h"
#include "SystemSectionController.h"

#include <QtQml>

namespace {

// Each type is served by the module "Kelvara", which the window imports, and by a module of its
// own named after it.
constexpr const char *kModule = "Kelvara";

template<typename T> void registerElement(const char *ownModule, const char *name)
{
    qmlRegisterType<T>(kModule, 1, 0, name);
    qmlRegisterType<T>(ownModule, 1, 0, name);
}

template<typename T> void registerSingleton(const char *ownModule, const char *name, T *instance)
{
    qmlRegisterSingletonInstance<T>(kModule, 1, 0, name, instance);
    qmlRegisterSingletonInstance<T>(ownModule, 1, 0, name, instance);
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
    registerSingleton<IUpdaterFactory>("Kelvara.DeviceUpdaterFactory", "DeviceUpdaterFactory", updaterFactory);
}
