#pragma once

#include "CorvaneExport.h"
#include "IDeviceFactory.h"

#include <QMap>

namespace Peltrax::Devices {

// Creates device objects by product ID. Every instance shares one registry, filled by the static
// DeviceRegistrar objects of the models.
class CORVANE_EXPORT DeviceFactory : public IDeviceFactory
{
public:
    void registerFactory(PeltraxPID productID, DeviceCreator creator) override;
    PeltraxDevice *create(DeviceDescriptor descriptor, QObject *parent) override;
    PeltraxDevice *create(PeltraxPID productID, DeviceDescriptor descriptor, QObject *parent) override;

private:
    static QMap<PeltraxPID, DeviceCreator> &creators();
};

} // namespace Peltrax::Devices
