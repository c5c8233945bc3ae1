/*
 * A thread-local deadline. Each scope can only narrow it, and each scope restores the previous one
 * when it ends.
 */
#include "ExchangeDeadline.h"

namespace Peltrax::Protocol {

namespace {

thread_local QDeadlineTimer inForce(QDeadlineTimer::Forever);

} // namespace

ExchangeDeadline::ExchangeDeadline(QDeadlineTimer deadline) : m_outer(inForce)
{
    // A later limit keeps the earlier one: an outer 2 s and an inner 5 s leave 2 s in force.
    if (deadline < inForce) {
        inForce = deadline;
    }
}

ExchangeDeadline::~ExchangeDeadline()
{
    inForce = m_outer;
}

QDeadlineTimer ExchangeDeadline::current()
{
    return inForce;
}

} // namespace Peltrax::Protocol
