#include "SingleInstanceGuard.h"

#include "CrashDumpLocation.h"
#include "StartupFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <unistd.h>

namespace {

// Each removal of a stale segment also removes its key file, and the next key file can yield the
// key of yet another stale segment; a few rounds clear such a chain. A live holder makes every
// round fail the same way.
constexpr int kAttempts = 8;

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &key)
{
    // A native key: Qt's own would put the key file, and a lock semaphore, into the temporary folder.
    m_segment.setNativeKey(keyFilePath(key));
}

QString SingleInstanceGuard::keyFilePath(const QString &key)
{
    const QString name = QStringLiteral("kelvara-%1-%2").arg(geteuid()).arg(key);
    // The runtime folder is the user's own and goes at log-out, as the instance does; it is used
    // only when it exists, belongs to the user and nobody else may write to it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo::exists(runtime) &&
        CrashDumpLocation::prepareFolder(runtime))
        return QDir::cleanPath(runtime + QDir::separator() + name);
    const QString folder = StartupFolders::privateCacheFolder();
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + QDir::separator() + name);
}

bool SingleInstanceGuard::acquire()
{
    if (m_segment.nativeKey().isEmpty()) {
        qWarning() << "No private folder of this user for the single-instance key; not starting";
        return false;
    }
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
