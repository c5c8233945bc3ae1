#pragma once

#include <QLoggingCategory>

// The categories of the platform layer's lines: udev (enumeration, notifications, access to the
// nodes) and crash dumps (where they go). Each library that links the layer carries its own copy,
// hidden like the rest of it.
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcUdev)
Q_DECL_HIDDEN Q_DECLARE_LOGGING_CATEGORY(lcCrash)
