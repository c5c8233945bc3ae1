/*
 * Defines the udev and crash logging categories declared in the header.
 */
#include "PlatformLogging.h"

Q_LOGGING_CATEGORY(lcUdev, "kelvara.udev")
Q_LOGGING_CATEGORY(lcCrash, "kelvara.crash")
