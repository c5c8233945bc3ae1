#pragma once

#include <QString>

// Lets one instance of the program run per user: the running one holds an exclusive lock on a file
// in the user's own cache folder, "<home>/.cache/kelvara", where the home is the one the user
// database gives. HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR differ between the sessions of one user
// (su, remote and scheduled sessions), so none of them decides the place. The kernel lets go of the
// lock when the process ends, however it ends, so only a live instance of the same user keeps
// another from starting; nothing is written outside the user's home.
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

    // The lock file of key for the user running this process; empty when the user has no home or
    // no private cache folder in it can be had.
    static QString lockFilePath(const QString &key);

private:
    QString m_path;
    int m_fd = -1;
};
