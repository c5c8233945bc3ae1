/*
 * Defines the four log categories; the two ".device" ones start at warning, so their info lines
 * are off.
 */
#include "CommonLogging.h"

Q_LOGGING_CATEGORY(lcBridge, "kelvara.bridge")
Q_LOGGING_CATEGORY(lcBridgeDevice, "kelvara.bridge.device", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLookup, "kelvara.lookup")
Q_LOGGING_CATEGORY(lcLookupDevice, "kelvara.lookup.device", QtWarningMsg)
