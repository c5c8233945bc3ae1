#pragma once

#include "HappensBefore.h"

#include <utility>

namespace Kelvara::Platform {

// A functor for QMetaObject::invokeMethod that hands its captures to another thread's event queue
// and tells the race checker the order that queue gives: what the posting thread wrote before it
// queued the call comes before the call and before the captures' destruction on the other thread.
// The release runs in the constructor of the copy that Qt queues, after its captures are written.
//   QMetaObject::invokeMethod(context, QueuedCall([reading] { ... }), Qt::QueuedConnection);
template<typename F> class QueuedCall
{
public:
    explicit QueuedCall(F call) : m_call(std::move(call)) { HappensBefore::release(this); }
    QueuedCall(QueuedCall &&other) : m_call(std::move(other.m_call)) { HappensBefore::release(this); }
    QueuedCall(const QueuedCall &other) : m_call(other.m_call) { HappensBefore::release(this); }
    QueuedCall &operator=(const QueuedCall &) = delete;
    QueuedCall &operator=(QueuedCall &&) = delete;
    // A call dropped with its context is destroyed without having run.
    ~QueuedCall() { HappensBefore::acquire(this); }

    void operator()()
    {
        HappensBefore::acquire(this);
        m_call();
    }

private:
    F m_call;
};

} // namespace Kelvara::Platform
