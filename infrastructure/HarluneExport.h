/*
 * Marks Harlune's classes exported when building the library, imported otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(HARLUNE_LIBRARY)
#define HARLUNE_EXPORT Q_DECL_EXPORT
#else
#define HARLUNE_EXPORT Q_DECL_IMPORT
#endif
