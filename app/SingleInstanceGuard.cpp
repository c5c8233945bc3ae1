#include "SingleInstanceGuard.h"

#include <QFile>

namespace {

// Each removal of a stale segment also removes its key file, and the next key file can yield the
// key of yet another stale segment; a few rounds clear such a chain. A live holder makes every
// round fail the same way.
constexpr int kAttempts = 8;

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &key) : m_segment(key)
{}

bool SingleInstanceGuard::acquire()
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // System V segments outlive their creator, and detaching the last attachment removes one,
        // so attaching and detaching once clears a segment that no live process holds. Attaching
        // needs the key file the segment's key is derived from; it may be gone (a cleaned
        // temporary folder) while the segment stays, and a new file can yield the same key.
        QFile keyFile(m_segment.nativeKey());
        if (!keyFile.exists())
            keyFile.open(QIODevice::WriteOnly);
        keyFile.close();
        bool removedStale = false;
        if (m_segment.attach())
            removedStale = m_segment.detach() && !QFile::exists(m_segment.nativeKey());
        if (m_segment.create(1, QSharedMemory::ReadWrite))
            return true;
        if (m_segment.error() != QSharedMemory::AlreadyExists || !removedStale)
            return false;
    }
    return false;
}
