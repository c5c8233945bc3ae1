#pragma once

#include "DeviceDescriptor.h"
#include "PeltraxPID.h"
#include "WendrixExport.h"

#include <QMap>
#include <QObject>

#include <functional>

namespace Peltrax::Devices {

class PeltraxDevice;

using DeviceCreator = std::function<PeltraxDevice *(Infrastructure::DeviceDescriptor, QObject *)>;

// Creates device objects by product ID. Stateless: every instance shares one registry, filled by
// the static DeviceRegistrar objects of the models.
class WENDRIX_EXPORT DeviceFactory
{
public:
    // A later registration for the same ID replaces the earlier.
    void registerFactory(PeltraxPID productID, DeviceCreator creator);
    // By the descriptor's product ID.
    PeltraxDevice *create(Infrastructure::DeviceDescriptor descriptor, QObject *parent);
    // Null when no model is registered under productID.
    PeltraxDevice *create(PeltraxPID productID, Infrastructure::DeviceDescriptor descriptor, QObject *parent);

private:
    static QMap<PeltraxPID, DeviceCreator> &creators();
};

} // namespace Peltrax::Devices
