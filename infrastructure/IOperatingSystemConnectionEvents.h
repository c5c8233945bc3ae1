#pragma once

#include "DeviceConnectionEventMessage.h"
#include "HarluneExport.h"

#include <QList>
#include <QObject>

namespace Peltrax::Infrastructure {

// The source of USB plug and unplug messages and of the devices present at start-up.
class HARLUNE_EXPORT IOperatingSystemConnectionEvents : public QObject
{
    Q_OBJECT

public:
    ~IOperatingSystemConnectionEvents() override = default;

    virtual QList<Peltrax::Devices::DeviceDescriptor> enumerateAlreadyConnectedDevices() = 0;

signals:
    void deviceConnectionChanged(Peltrax::Infrastructure::DeviceConnectionEventMessage message);

protected:
    IOperatingSystemConnectionEvents() : QObject(nullptr) {}
};

} // namespace Peltrax::Infrastructure
