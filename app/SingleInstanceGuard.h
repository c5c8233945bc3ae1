#pragma once

#include <QString>

// Lets one instance of the program run per user: the running one holds an exclusive lock on a file
// in the user's own runtime folder (or, without one, in the user's cache folder), and the file's
// name carries the user ID. The kernel lets go of the lock when the process ends, however it ends,
// so only a live instance of the same user keeps another from starting; nothing is written outside
// the user's folders, whatever TMPDIR says.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &key);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // True when this process now holds the lock, for as long as the guard lives. A live instance
    // of the same user makes this fail, and so does the lack of a private folder for the lock
    // file; either is logged.
    bool acquire();

    // The lock file of key for the user running this process; empty when no private folder exists.
    static QString lockFilePath(const QString &key);

private:
    QString m_path;
    int m_fd = -1;
};
