#pragma once

#include <QLoggingCategory>

// The categories of Corvane's own lines (its device models and detail objects), hidden: they are no
// part of the library's interface. The ".device" category names the device of the next line
// (DeviceLogName.h) and is off unless a rule turns it on.
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDevices)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDevicesDevice)
