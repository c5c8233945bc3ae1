#pragma once

#include "IUpdaterFactory.h"

// Every instance shares one registry, filled by the DeviceUpdaterRegistrar objects before main runs.
class DeviceUpdaterFactory : public IUpdaterFactory
{
    Q_OBJECT

public:
    IUpdater *createUpdater(Peltrax::Devices::PeltraxPID productID) override;
    void registerUpdater(Peltrax::Devices::PeltraxPID productID, Creator creator) override;
};
