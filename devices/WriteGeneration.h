#pragma once

#include "CorvaneExport.h"

#include <QtGlobal>

namespace Peltrax::Devices {

// One process-wide, ever-growing count of setting writes. A setter stamps its property with next();
// a details reading takes current() just before it first asks the device, and applies a value only
// to a property whose stamp is not above it.
//
// A write made on the application's thread stays open until its handler is over: the page writes a
// setting, then hands its command over in the same handler. current() stays below every open write,
// so a reading that began before the command reached the device never puts the old value back; a
// reading that begins once the write is done asks the device after the command, since a device's
// exchanges run in the order they were handed over. A command sent on the application's thread
// itself closes the writes before it at once.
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
