#pragma once

#include "ReportFrame.h"

namespace Peltrax::HIDProtocol {

// Command byte of a request report (byte 2).
using HIDCommand = Kelvara::DeviceLogic::HIDCommand;

} // namespace Peltrax::HIDProtocol
