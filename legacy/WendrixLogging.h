#pragma once

#include <QLoggingCategory>

// The categories of Wendrix's own lines, named apart from Corvane's and Harlune's: its device side
// (models, bridge, detail objects) and its discovery side (event filter, warehouse). Not installed
// and included by no installed header; hidden, like everything Wendrix does not export. The
// ".device" categories, off unless a rule turns them on, put the device's name at the head of a line
// about it (DeviceLogName.h).
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDevices)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDevicesDevice)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDiscoveryDevice)
