#pragma once

#include <QLoggingCategory>

// The categories of Harlune's lines (connection events and the warehouse), hidden: they are no part
// of the library's interface. The ".device" category, off unless a rule turns it
// on, puts the device's name at the head of a line about it (DeviceLogName.h).
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDiscoveryDevice)
