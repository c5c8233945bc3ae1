#pragma once

#include "PeltraxDevice.h"
#include "WendrixExport.h"

namespace Peltrax::Devices {

// Capture device, product ID 0x20: identity, network address and four video ports (two USB inputs,
// an HDMI input and the HDMI output), read from registers. Replies come as interrupt reports.
class WENDRIX_EXPORT PeltraxLarch : public PeltraxDevice
{
    Q_OBJECT

public:
    static constexpr int BOOT_DELAY_MS = 45000;

    PeltraxLarch(Infrastructure::DeviceDescriptor descriptor, QObject *parent = nullptr);

    // Reads the device; each read appends four new ports to the video port list.
    DeviceDetail::Details *getDetails() override;
    int expectedBootDelay() const override;

private:
    DeviceDetail::Details *m_details;
};

} // namespace Peltrax::Devices
