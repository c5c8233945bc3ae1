#include "WriteGeneration.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace Peltrax::Devices {

namespace {

QBasicMutex mutex;
quint64 counter = 0;
// The stamp of the oldest write still open; 0 while none is.
quint64 oldestOpen = 0;

bool onApplicationThread()
{
    const QCoreApplication *const application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void closeOpenWrites()
{
    const QMutexLocker lock(&mutex);
    oldestOpen = 0;
}

} // namespace

quint64 WriteGeneration::next()
{
    // Writes from elsewhere have no handler that sends after them: they count as done at once.
    const bool open = onApplicationThread();
    bool firstOpen = false;
    quint64 stamp = 0;
    {
        const QMutexLocker lock(&mutex);
        stamp = ++counter;
        if (open && oldestOpen == 0) {
            oldestOpen = stamp;
            firstOpen = true;
        }
    }
    // One close serves every write of the same turn of the event loop.
    if (firstOpen) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &closeOpenWrites, Qt::QueuedConnection);
    }
    return stamp;
}

void WriteGeneration::commandSent()
{
    if (onApplicationThread()) {
        closeOpenWrites();
    }
}

quint64 WriteGeneration::current()
{
    const QMutexLocker lock(&mutex);
    return oldestOpen != 0 ? oldestOpen - 1 : counter;
}

} // namespace Peltrax::Devices
