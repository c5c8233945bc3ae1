/*
 * Defines both hidden categories. The device category shows only warnings and worse until a
 * logging rule turns on more.
 */
#include "CorvaneLogging.h"

Q_LOGGING_CATEGORY(lcDevices, "kelvara.devices")
Q_LOGGING_CATEGORY(lcDevicesDevice, "kelvara.devices.device", QtWarningMsg)
