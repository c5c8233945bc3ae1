/*
 * One registry map, held in a function-local static, is shared by every factory instance.
 * Registering inserts a creator under a product ID, and creating looks that ID up, then builds the
 * device over a shared descriptor and a new HID bridge.
 */
#include "DeviceFactory.h"

#include "HIDDeviceBridge.h"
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
    // QMap::insert replaces an existing entry, so a second registration under the same ID wins.
    creators().insert(productID, std::move(creator));
}

PeltraxDevice *DeviceFactory::create(DeviceDescriptor descriptor, QObject *parent)
{
    return create(PeltraxPID(descriptor.productID), std::move(descriptor), parent);
}

PeltraxDevice *DeviceFactory::create(PeltraxPID productID, DeviceDescriptor descriptor, QObject *parent)
{
    const auto creator = creators().constFind(productID);
    // For an unknown product ID nothing is made, not even a descriptor copy or a bridge.
    if (creator == creators().constEnd()) {
        return nullptr;
    }
    auto shared = QSharedPointer<DeviceDescriptor>::create(std::move(descriptor));
    // The device and its bridge get the same heap descriptor.
    return (*creator)(shared, new HIDProtocol::HIDDeviceBridge(shared), parent);
}

} // namespace Peltrax::Devices
