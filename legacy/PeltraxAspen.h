#pragma once

#include "PeltraxDevice.h"
#include "WendrixExport.h"

namespace Peltrax::Devices {

// Capture device, product ID 0x04: firmware versions, the USB controller's serial number, the USB
// stream's resolution and format and the HDMI input's format, all read from registers. Replies
// come as input reports.
class WENDRIX_EXPORT PeltraxAspen : public PeltraxDevice
{
    Q_OBJECT

public:
    static constexpr int BOOT_DELAY_MS = 10000;

    PeltraxAspen(Infrastructure::DeviceDescriptor descriptor, QObject *parent = nullptr);

    // Reads the device; each read appends a new HDMI input port to the video port list.
    DeviceDetail::Details *getDetails() override;
    int expectedBootDelay() const override;
    // Marks video interlaced when the signal is.
    DeviceDetail::IOVideo::VideoInfo getHDMIInputInformation(DeviceDetail::IOVideo *video) const;

private:
    DeviceDetail::Details *m_details;
};

} // namespace Peltrax::Devices
