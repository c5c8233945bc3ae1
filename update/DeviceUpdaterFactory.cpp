#include "DeviceUpdaterFactory.h"

#include "JuniperUpdater.h"

#include <map>

namespace {
// Built on first use, so registrars in any translation unit can fill it during static initialisation.
std::map<Peltrax::Devices::PeltraxPID, IUpdaterFactory::Creator> &registry()
{
    static std::map<Peltrax::Devices::PeltraxPID, IUpdaterFactory::Creator> creators;
    return creators;
}
} // namespace

DeviceUpdaterFactory::DeviceUpdaterFactory()
{
    // The registrars live in the updaters' own files of a static library: referencing each file
    // keeps the linker from dropping it, and with it the registration.
    JuniperUpdater::linkRegistrars();
}

IUpdater *DeviceUpdaterFactory::createUpdater(Peltrax::Devices::PeltraxPID productID)
{
    const auto it = registry().find(productID);
    return it == registry().end() ? nullptr : it->second();
}

void DeviceUpdaterFactory::registerUpdater(Peltrax::Devices::PeltraxPID productID, Creator creator)
{
    registry()[productID] = std::move(creator);
}
