#pragma once

#include <QDateTime>
#include <QString>

// Where a crash dump of this run goes: the folder and the file name, both fixed at start-up.
class CrashDumpLocation
{
public:
    // "kelvara_MM-DD-YYYY_hh-mm-ss_vA_B_C_D.dmp" of the run's start time, A.B.C.D the program's
    // version (D is 0 for a version of three numbers).
    static QString fileName(const QDateTime &start);

    // The dump folder, created when missing: "PELTRAX" in the temporary folder, or
    // "PELTRAX_TMP_DIR" in the working folder when the temporary folder is missing, not a folder or
    // not writable. Since the folder may be shared with other users, it is created 0700 and used
    // only when it is a real folder of ours that nobody else can write to; otherwise "PELTRAX" in
    // the user's cache folder is tried. Empty when no folder qualifies.
    static QString directory();

    // The rule above for one folder: create it (0700) when missing, then check it.
    static bool prepareFolder(const QString &path);

    // Whether path names a folder that this process may write to (a temporary folder's rule).
    static bool isWritableFolder(const QString &path);
};
