/*
 * Each thread keeps a chain of abort scopes, innermost first, plus a count of its live Holds.
 */
#include "ExchangeAbort.h"

namespace Peltrax::Protocol {

namespace {

thread_local const ExchangeAbort *innermost = nullptr;
thread_local int holds = 0;

} // namespace

ExchangeAbort::ExchangeAbort(std::function<bool()> requested, Reach reach)
    : m_requested(std::move(requested)), m_reach(reach), m_outer(innermost)
{
    innermost = this;
}

ExchangeAbort::~ExchangeAbort()
{
    // Restores the outer scope. Scopes must end in the reverse order of creation, as stack objects
    // do.
    innermost = m_outer;
}

bool ExchangeAbort::requested()
{
    for (const ExchangeAbort *scope = innermost; scope; scope = scope->m_outer) {
        // While a Hold lives, scopes that reach only between commands are skipped; scopes that
        // reach every wait still count.
        if (holds > 0 && scope->m_reach == Reach::BetweenCommands)
            continue;
        if (scope->m_requested && scope->m_requested())
            return true;
    }
    return false;
}

ExchangeAbort::Hold::Hold()
{
    ++holds;
}

ExchangeAbort::Hold::~Hold()
{
    --holds;
}

} // namespace Peltrax::Protocol
