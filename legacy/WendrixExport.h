/*
 * Exports symbols when WENDRIX_LIBRARY is defined during the build, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(WENDRIX_LIBRARY)
#define WENDRIX_EXPORT Q_DECL_EXPORT
#else
#define WENDRIX_EXPORT Q_DECL_IMPORT
#endif
