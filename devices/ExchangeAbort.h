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
    // What the end may cut short: any wait (a deletion, a quit), or only a wait outside a text
    // command's reports (a read's stop, which a command is waiting for).
    enum class Reach
    {
        EveryWait,
        BetweenCommands,
    };

    explicit ExchangeAbort(std::function<bool()> requested, Reach reach = Reach::EveryWait);
    ~ExchangeAbort();

    ExchangeAbort(const ExchangeAbort &) = delete;
    ExchangeAbort &operator=(const ExchangeAbort &) = delete;

    // Whether a scope in force on the calling thread asks for the end; false when none is. While a
    // Hold lives on the calling thread, only the scopes that reach every wait count.
    static bool requested();

    // The reports of one text command, once the first is written: the device keeps a text cut short
    // in its input and runs it into the next command, so a read's stop waits for the command's end.
    class CORVANE_EXPORT Hold
    {
    public:
        Hold();
        ~Hold();

        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

private:
    const std::function<bool()> m_requested;
    const Reach m_reach;
    const ExchangeAbort *const m_outer;
};

} // namespace Peltrax::Protocol
