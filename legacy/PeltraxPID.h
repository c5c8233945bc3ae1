#pragma once

#include <QtGlobal>

namespace Peltrax::Devices {

// The maker's USB product IDs (0x04, 0x10, 0x18, 0x1E, 0x20, 0x21, 0xFE): the key of the device
// factory. Plain numbers, cast where used.
enum PeltraxPID : quint16
{
};

} // namespace Peltrax::Devices
