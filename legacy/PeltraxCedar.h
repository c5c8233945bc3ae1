#pragma once

#include "PeltraxDevice.h"
#include "WendrixExport.h"

namespace Peltrax::Devices {

// Capture device, product ID 0x10: known and rebootable, but its details are not read.
class WENDRIX_EXPORT PeltraxCedar : public PeltraxDevice
{
    Q_OBJECT

public:
    static constexpr int BOOT_DELAY_MS = 10000;

    PeltraxCedar(Infrastructure::DeviceDescriptor descriptor, QObject *parent = nullptr);

    // The Details as they are, without any I/O.
    DeviceDetail::Details *getDetails() override;
    int expectedBootDelay() const override;

private:
    DeviceDetail::Details *m_details;
};

} // namespace Peltrax::Devices
