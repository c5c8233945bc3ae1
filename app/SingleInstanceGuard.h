#pragma once

#include <QString>

// Lets one instance of the program run per user and machine: the running one holds an exclusive
// lock on a file named after the user and the machine. The file lies in the user's own cache folder,
// "<home>/.cache/kelvara", where the home is the one the user database gives, or, where that folder
// cannot be made or used, in the user's runtime folder "/run/user/<uid>". HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR differ between the sessions of one user (su, remote and scheduled sessions), so
// none of them decides the place. A home may be shared by several machines, and an NFS server
// enforces flock locks across its clients: the machine in the name keeps each machine's instance to
// itself. The kernel lets go of the lock when the process ends, however it ends, so only a live
// instance of the same user on the same machine keeps another from starting; nothing is written
// outside the user's own folders.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &key);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // True when this process now holds the lock, for as long as the guard lives. A live instance
    // of the same user on this machine makes this fail, and so does the lack of a private folder for
    // the lock file; either is logged, the latter with each folder tried and why it did not serve.
    bool acquire();

private:
    enum class Outcome
    {
        Held,
        HeldByAnother,
        Unusable
    };

    // Tries the lock file in folder; problem says why the folder does not serve when Unusable.
    Outcome lockIn(const QString &folder, QString *problem);

    QString m_key;
    int m_fd = -1;
};
