#pragma once

#include "DeviceFactory.h"

namespace Peltrax::Devices {

// A static instance registers the creator of Device under one product ID.
template<typename Device> class DeviceRegistrar
{
public:
    explicit DeviceRegistrar(PeltraxPID productID)
    {
        DeviceFactory factory;
        factory.registerFactory(
            productID,
            [](QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
               QObject *parent) -> PeltraxDevice * { return new Device(descriptor, bridge, parent); });
    }
};

} // namespace Peltrax::Devices
