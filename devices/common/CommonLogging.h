#pragma once

#include <QLoggingCategory>

// The categories of PeltraxCommon's lines: the bridge (its exchanges and the requests it builds) and
// the look-up of devices. Each library that links PeltraxCommon carries its own copy, hidden like the
// rest of it. A ".device" category decides whether a line names its device
// (DeviceLogName.h): its threshold is warning and the name asks for info, so it is off unless a rule
// turns it on.
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcBridge)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcBridgeDevice)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcLookup)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcLookupDevice)
