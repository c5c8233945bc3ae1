#include "DeviceUpdaterFactory.h"

#include <map>

namespace {
// Built on first use, so registrars in any translation unit can fill it during static initialisation.
std::map<Peltrax::Devices::PeltraxPID, IUpdaterFactory::Creator> &registry()
{
    static std::map<Peltrax::Devices::PeltraxPID, IUpdaterFactory::Creator> creators;
    return creators;
}
} // namespace

IUpdater *DeviceUpdaterFactory::createUpdater(Peltrax::Devices::PeltraxPID productID)
{
    const auto it = registry().find(productID);
    return it == registry().end() ? nullptr : it->second();
}

void DeviceUpdaterFactory::registerUpdater(Peltrax::Devices::PeltraxPID productID, Creator creator)
{
    registry()[productID] = std::move(creator);
}
