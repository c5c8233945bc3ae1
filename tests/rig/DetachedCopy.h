#pragma once

#include <QByteArray>
#include <QList>

namespace KelvaraRig {

// The emulators hand tests copies of what they record while a device thread goes on recording.
// An implicitly shared copy is not enough: Qt decides whether to grow a container in place by a
// relaxed look at its reference count, which orders nothing, so the device thread may reuse a
// block a test thread was still reading through a copy it has just dropped. A copy with storage
// of its own, taken under the emulator's lock, shares nothing that is ever written again.
template<typename T> QList<T> detachedCopy(const QList<T> &list)
{
    return QList<T>(list.cbegin(), list.cend());
}

inline QByteArray detachedCopy(const QByteArray &bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

} // namespace KelvaraRig
