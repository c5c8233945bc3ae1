#pragma once

#include "CorvaneExport.h"

#include <functional>

namespace Peltrax::Protocol {

// A question asked between the slices of every wait that the calling thread makes on any device
// while this object lives: once it answers true, the bridge stops waiting for the reply in progress
// and the exchange fails, so that whoever asked for the end is not held by the device. Other threads
// are not bound by it. Scopes nest; any of them ends the exchange.
class CORVANE_EXPORT ExchangeAbort
{
public:
    explicit ExchangeAbort(std::function<bool()> requested);
    ~ExchangeAbort();

    ExchangeAbort(const ExchangeAbort &) = delete;
    ExchangeAbort &operator=(const ExchangeAbort &) = delete;

    // Whether a scope in force on the calling thread asks for the end; false when none is.
    static bool requested();

private:
    const std::function<bool()> m_requested;
    const ExchangeAbort *const m_outer;
};

} // namespace Peltrax::Protocol
