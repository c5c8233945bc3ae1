#pragma once

#include <QByteArray>
#include <QString>

#include <pthread.h>

namespace Kelvara::Platform {

// The name the system shows for a thread (top, gdb, /proc/PID/task/TID/comm, a crash dump): what the
// thread does and the end of its device's identity, whose last characters tell two units apart.
class ThreadName
{
public:
    // What Linux keeps of a thread's name.
    static constexpr int MAX_LENGTH = 15;

    // prefix, then as much of the end of identity as fits; a character outside printable ASCII
    // becomes '?'.
    static QByteArray forDevice(const char *prefix, const QString &identity)
    {
        QByteArray name(prefix);
        for (const QChar c : identity.right(MAX_LENGTH - int(name.size())))
            name += c.unicode() >= 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : '?';
        return name.left(MAX_LENGTH);
    }

    static void set(pthread_t thread, const QByteArray &name)
    {
        pthread_setname_np(thread, name.left(MAX_LENGTH).constData());
    }
};

} // namespace Kelvara::Platform
