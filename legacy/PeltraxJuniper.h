#pragma once

#include "PeltraxDevice.h"
#include "WendrixExport.h"

namespace Peltrax::Devices {

// The room switcher, product ID 0x21: identity, network address and USB figures read from
// registers; no text protocol and no settings. Replies come as interrupt reports.
class WENDRIX_EXPORT PeltraxJuniper : public PeltraxDevice
{
    Q_OBJECT

public:
    static constexpr int BOOT_DELAY_MS = 30000;
    static constexpr int SERIAL_NUMBER_MAX_LENGTH = 32;

    PeltraxJuniper(Infrastructure::DeviceDescriptor descriptor, QObject *parent = nullptr);

    DeviceDetail::Details *getDetails() override;
    int expectedBootDelay() const override;
    // "SERIALNUM %1" with the descriptor's serial number; refused (false, nothing sent) unless the
    // serial number is 1 to 32 printable ASCII characters.
    bool applySerialNumber() override;

private:
    DeviceDetail::Details *m_details;
};

} // namespace Peltrax::Devices
