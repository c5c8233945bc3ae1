#include "ExchangeAbort.h"

namespace Peltrax::Protocol {

namespace {

thread_local const ExchangeAbort *innermost = nullptr;

} // namespace

ExchangeAbort::ExchangeAbort(std::function<bool()> requested)
    : m_requested(std::move(requested)), m_outer(innermost)
{
    innermost = this;
}

ExchangeAbort::~ExchangeAbort()
{
    innermost = m_outer;
}

bool ExchangeAbort::requested()
{
    for (const ExchangeAbort *scope = innermost; scope; scope = scope->m_outer) {
        if (scope->m_requested && scope->m_requested())
            return true;
    }
    return false;
}

} // namespace Peltrax::Protocol
