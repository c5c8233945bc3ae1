#pragma once

#include "DeviceDescriptor.h"

#include <QMetaType>

namespace Peltrax::Infrastructure {

// One plug or unplug of a supported USB device.
struct DeviceConnectionEventMessage
{
    int connectionState = 0; // 0 plugged in, 1 plugged out
    DeviceDescriptor descriptor;
};

} // namespace Peltrax::Infrastructure

Q_DECLARE_METATYPE(Peltrax::Infrastructure::DeviceConnectionEventMessage)
