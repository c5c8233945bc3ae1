#pragma once

#include "CorvaneExport.h"

#include <QtGlobal>

namespace Peltrax::Devices {

// One process-wide, ever-growing count of setting writes. A setter stamps its property with next();
// a details reading takes current() before it asks the device, and applies a value only to a
// property whose stamp is not above it, so a reading that began before the user's change never
// undoes that change.
class CORVANE_EXPORT WriteGeneration
{
public:
    static quint64 next();
    static quint64 current();
};

} // namespace Peltrax::Devices
