#pragma once

#include <QLoggingCategory>

// The category of the program's own lines (start-up, single instance, controllers). Where crash
// dumps go is logged under the platform layer's kelvara.crash.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
