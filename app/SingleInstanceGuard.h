#pragma once

#include <QSharedMemory>
#include <QString>

// Lets one instance of the program run per user: the instance that holds a one-byte shared segment
// is the running one. The segment's key file lives in the user's own runtime folder (or, without
// one, in the user's cache folder) and its name carries the user ID, so users do not lock each
// other out and nothing is written outside the user's folders, whatever TMPDIR says.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &key);

    // True when this process now holds the segment. A segment left behind by a crashed instance
    // (no process attached any more) is removed first; a live holder makes this fail, and so does
    // the lack of a private folder for the key file.
    bool acquire();

    // The key file of key for the user running this process; empty when no private folder exists.
    static QString keyFilePath(const QString &key);

private:
    QSharedMemory m_segment;
};
