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
            productID, [](Infrastructure::DeviceDescriptor descriptor, QObject *parent) -> PeltraxDevice * {
                return new Device(std::move(descriptor), parent);
            });
    }
};

} // namespace Peltrax::Devices
