#pragma once

#include "CorvaneExport.h"

// The export macro of the detail classes in devices/shared-source/, which Corvane and Wendrix both
// compile: each library gives it its own export macro in a header of this name.
#define DEVICE_DETAIL_EXPORT CORVANE_EXPORT
