#pragma once

#include <QLoggingCategory>

// The category of the firmware update's lines.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
