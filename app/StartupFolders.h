#pragma once

#include <QString>

// The folders Qt itself writes to, made the user's own before Qt starts. Qt's temporary folder is
// TMPDIR (or /tmp), and its runtime folder XDG_RUNTIME_DIR; when that is not a private folder of
// the user, Qt falls back to "runtime-<user>" in the temporary folder, which is "/runtime-<user>"
// when the temporary folder is missing. Where either cannot serve, "tmp" or "runtime" in the
// program's private cache folder takes its place.
class StartupFolders
{
public:
    // "kelvara" in the user's cache folder, created (0700) when missing; empty when it is not a
    // private folder of the user.
    static QString privateCacheFolder();

    // Points TMPDIR and XDG_RUNTIME_DIR at the private folders where needed. Call it before the
    // Q*Application is made, and after everything that is to follow the folders as given.
    static void prepareForQt();
};
