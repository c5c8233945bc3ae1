/*
 * Defines the abstract warehouse's constructor, with no QObject parent, and its destructor.
 */
#include "IDeviceWarehouse.h"

namespace Peltrax::Devices {

IDeviceWarehouse::IDeviceWarehouse() : QObject(nullptr)
{}

IDeviceWarehouse::~IDeviceWarehouse() = default;

} // namespace Peltrax::Devices
