#pragma once

#include <QString>

// Lets one instance of the program run per user and machine: the running one holds an exclusive
// lock on a file named after the user and the machine, in each of the user's private places that
// serves: the user's own cache folder "<home>/.cache/kelvara", where the home is the one the user
// database gives, and the user's runtime folder "/run/user/<uid>". A home changes under a running
// instance (a cache given back to the user, a cache cleared with the lock file in it), and so does
// the runtime folder (made anew at the next login): a start is refused when either place holds
// another's lock, and a running instance takes the lock in a runtime folder made anew, so that a
// change of one place leaves the other showing the running one. HOME, XDG_CACHE_HOME and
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

    // True when this process now holds the lock in at least one place, for as long as the guard
    // lives. A live instance of the same user on this machine holding it in either place makes this
    // fail at once, and so does the lack of a private folder for the lock file; either is logged,
    // the latter with each folder tried and why it did not serve.
    bool acquire();

    // Once acquired, takes the lock in the runtime folder where that folder serves and the lock file
    // now at its path is not the one held (the folder was made anew, or appeared only after the
    // start). Called now and then while the program runs.
    void renewInRuntimeFolder();

private:
    enum class Outcome
    {
        Held,
        HeldByAnother,
        Unusable
    };

    // Tries the lock file in folder and keeps its descriptor in fd when held; problem says why the
    // folder does not serve when Unusable.
    Outcome lockIn(const QString &folder, int *fd, QString *problem) const;
    void release();

    QString m_key;
    QString m_fileName;
    // The lock's descriptor in the home's cache folder and in the runtime folder; -1 where none.
    int m_homeFd = -1;
    int m_runtimeFd = -1;
};
