/*
 * Defines the lcApp logging category that the program's own log lines are written under.
 */
#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "kelvara.app")
