/*
 * Maps product IDs to creator functions that build device objects. Registrars add creators through
 * registerFactory. create looks up the descriptor's product ID, or one given explicitly, and calls
 * the matching creator with the descriptor and parent.
 */
#include "DeviceFactory.h"

#include "PeltraxDevice.h"

namespace Peltrax::Devices {

QMap<PeltraxPID, DeviceCreator> &DeviceFactory::creators()
{
    // Function-local, so it exists before any static registrar of any translation unit uses it.
    static QMap<PeltraxPID, DeviceCreator> map;
    return map;
}

void DeviceFactory::registerFactory(PeltraxPID productID, DeviceCreator creator)
{
    // QMap::insert replaces any creator already registered for this product ID.
    creators().insert(productID, std::move(creator));
}

PeltraxDevice *DeviceFactory::create(Infrastructure::DeviceDescriptor descriptor, QObject *parent)
{
    const auto productID = PeltraxPID(descriptor.productID);
    return create(productID, std::move(descriptor), parent);
}

PeltraxDevice *DeviceFactory::create(PeltraxPID productID, Infrastructure::DeviceDescriptor descriptor,
                                     QObject *parent)
{
    const auto creator = creators().constFind(productID);
    if (creator == creators().constEnd()) {
        // An unregistered product ID yields null and creates nothing.
        return nullptr;
    }
    return (*creator)(std::move(descriptor), parent);
}

} // namespace Peltrax::Devices
