/*
 * Defines the logging category under which the update's lines are written.
 */
#include "UpdateLogging.h"

Q_LOGGING_CATEGORY(lcUpdate, "kelvara.update")
