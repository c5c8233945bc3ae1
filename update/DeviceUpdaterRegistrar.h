#pragma once

#include "DeviceUpdaterFactory.h"

// A static instance registers the updater class T for one product ID while the program starts.
template<typename T> class DeviceUpdaterRegistrar
{
public:
    explicit DeviceUpdaterRegistrar(Peltrax::Devices::PeltraxPID productID)
    {
        DeviceUpdaterFactory factory;
        factory.registerUpdater(productID, [] { return new T(); });
    }
};
