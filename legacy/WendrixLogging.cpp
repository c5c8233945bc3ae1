/*
 * Defines the four categories; both .device ones show only warnings and above by default.
 */
#include "WendrixLogging.h"

Q_LOGGING_CATEGORY(lcDevices, "wendrix.devices")
Q_LOGGING_CATEGORY(lcDevicesDevice, "wendrix.devices.device", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDiscovery, "wendrix.discovery")
Q_LOGGING_CATEGORY(lcDiscoveryDevice, "wendrix.discovery.device", QtWarningMsg)
