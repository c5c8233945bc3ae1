#pragma once

#include <QLoggingCategory>

// The categories of Corvane's own lines (its device models and detail objects), hidden: they are no
// part of the library's interface. The ".device" category, off unless a rule turns it on, puts
// the device's name at the head of a line about it (DeviceLogName.h).
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDevices)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcDevicesDevice)
