/*
 * Defines both discovery categories; the device one logs only warnings and worse unless a rule
 * enables more.
 */
#include "HarluneLogging.h"

Q_LOGGING_CATEGORY(lcDiscovery, "kelvara.discovery")
Q_LOGGING_CATEGORY(lcDiscoveryDevice, "kelvara.discovery.device", QtWarningMsg)
