/*
 * Defines the factory interface's virtual destructor out of line, as the default.
 */
#include "IDeviceFactory.h"

namespace Peltrax::Devices {

IDeviceFactory::~IDeviceFactory() = default;

} // namespace Peltrax::Devices
