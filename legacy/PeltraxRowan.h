#pragma once

#include "PeltraxDevice.h"
#include "WendrixExport.h"

namespace Peltrax::Devices {

// Capture device, product ID 0x1E: identity, network address, one USB input and one output, read
// from registers. Replies come as interrupt reports.
class WENDRIX_EXPORT PeltraxRowan : public PeltraxDevice
{
    Q_OBJECT

public:
    static constexpr int BOOT_DELAY_MS = 40000;

    PeltraxRowan(Infrastructure::DeviceDescriptor descriptor, QObject *parent = nullptr);

    // Reads the device; each read appends a new input and output port to the video port list.
    DeviceDetail::Details *getDetails() override;
    int expectedBootDelay() const override;

private:
    DeviceDetail::Details *m_details;
};

} // namespace Peltrax::Devices
