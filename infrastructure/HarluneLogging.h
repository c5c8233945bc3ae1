#pragma once

#include <QLoggingCategory>

// The categories of Harlune's lines (connection events and the warehouse), hidden: they are no part
// of the library's interface. The ".device" category names the device of the next line
// (DeviceLogName.h) and is off unless a rule turns it on.
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDiscoveryDevice)
