#include "SingleInstanceGuard.h"

#include <QFile>

SingleInstanceGuard::SingleInstanceGuard(const QString &key) : m_segment(key)
{}

bool SingleInstanceGuard::acquire()
{
    // System V segments outlive their creator, and detaching the last attachment removes one. So
    // attaching and detaching once clears a segment that no live process holds. Attaching needs
    // the key file the segment's key is derived from; it may be gone (a cleaned temporary folder)
    // while the segment stays, and a new file can yield the same key.
    QFile keyFile(m_segment.nativeKey());
    if (!keyFile.exists())
        keyFile.open(QIODevice::WriteOnly);
    keyFile.close();
    if (m_segment.attach())
        m_segment.detach();
    return m_segment.create(1, QSharedMemory::ReadWrite);
}
