#pragma once

#include "CorvaneExport.h"
#include "DeviceDescriptor.h"
#include "PeltraxPID.h"

#include <QSharedPointer>

#include <functional>

class QObject;

namespace Peltrax::Protocol {
class IDeviceBridge;
}

namespace Peltrax::Devices {

class PeltraxDevice;

// Makes a device object of one model from its shared descriptor and transport (the device takes the
// bridge).
using DeviceCreator =
    std::function<PeltraxDevice *(QSharedPointer<DeviceDescriptor>, Protocol::IDeviceBridge *, QObject *)>;

class CORVANE_EXPORT IDeviceFactory
{
public:
    virtual ~IDeviceFactory();
    virtual void registerFactory(PeltraxPID productID, DeviceCreator creator) = 0;
    // Null when no model is registered for the descriptor's product ID.
    virtual PeltraxDevice *create(DeviceDescriptor descriptor, QObject *parent) = 0;
    virtual PeltraxDevice *create(PeltraxPID productID, DeviceDescriptor descriptor, QObject *parent) = 0;
};

} // namespace Peltrax::Devices
