#pragma once

#include "WendrixExport.h"

// The export macro of the detail classes in devices/shared-source/, which Wendrix and Corvane both
// compile: each library gives it its own export macro in a header of this name.
#define DEVICE_DETAIL_EXPORT WENDRIX_EXPORT
