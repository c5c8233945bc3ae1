#pragma once

#include "CorvaneExport.h"
#include "PeltraxDevice.h"

#include <QObject>

namespace Peltrax::Devices {

// Capture device, product ID 0x18: known and rebootable, but its details are not read.
class CORVANE_EXPORT PeltraxBirch : public PeltraxDevice
{
    Q_OBJECT

public:
    static constexpr int BOOT_DELAY_MS = 10000;

    PeltraxBirch(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                 QObject *parent = nullptr);

    // The Details as they are, without any I/O.
    DeviceDetail::Details *fetchDetails() override;
    int expectedBootDelay() const override;
};

} // namespace Peltrax::Devices
