#pragma once

#include "CorvaneExport.h"

#include <QtGlobal>

namespace Peltrax::Devices {

// One process-wide, ever-growing count of setting writes. A setter stamps its property with next();
// a details reading takes current() inside the device's transaction lock, just before it asks the
// device, and applies a value only to a property whose stamp is not above it.
//
// A write made on the application's thread stays open until the setting's command has reached the
// device: the page writes a setting, then sends its command in the same handler. current() stays
// below every open write, so a reading that asks the device between the write and the command never
// puts the old value back. A write whose handler sends nothing is done when the application's event
// loop runs again.
class CORVANE_EXPORT WriteGeneration
{
public:
    static quint64 next();
    static quint64 current();
    // A text command sent from the application's thread has reached the device, or failed: the
    // writes before it are done.
    static void commandSent();
};

} // namespace Peltrax::Devices
