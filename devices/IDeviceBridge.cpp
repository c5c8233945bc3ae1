/*
 * Defines the interface's virtual destructor out of line, as the default.
 */
#include "IDeviceBridge.h"

namespace Peltrax::Protocol {

IDeviceBridge::~IDeviceBridge() = default;

} // namespace Peltrax::Protocol
