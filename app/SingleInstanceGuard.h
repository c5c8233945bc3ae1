#pragma once

#include <QSharedMemory>
#include <QString>

// Lets one instance of the program run per user session: the instance that holds a one-byte
// shared segment under a fixed key is the running one.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &key);

    // True when this process now holds the segment. A segment left behind by a crashed instance
    // (no process attached any more) is removed first; a live holder makes this fail.
    bool acquire();

private:
    QSharedMemory m_segment;
};
