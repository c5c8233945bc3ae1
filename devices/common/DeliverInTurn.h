#pragma once

#include <deque>
#include <exception>
#include <utility>

namespace Kelvara::DeviceLogic {

// Hands messages to a handler one at a time, on the one thread that delivers them. A message that
// arrives while one is being handled (from an event loop that a receiver of the handler's signals
// runs while it waits for a reply) waits in `waiting` until that handling has ended, instead of
// entering the handler again: one message is handled, with all it holds, before the next. A handler
// that throws does not stop the others: every waiting message is still handled, and the first
// exception then reaches the caller. `waiting` and `handling` belong to the handler's owner and are
// touched only here.
template<typename Message, typename Handler>
void deliverInTurn(std::deque<Message> &waiting, bool &handling, Message message, Handler &&handle)
{
    waiting.push_back(std::move(message));
    if (handling)
        return;
    handling = true;
    std::exception_ptr failure;
    while (!waiting.empty()) {
        Message next = std::move(waiting.front());
        waiting.pop_front();
        try {
            handle(next);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    handling = false;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Kelvara::DeviceLogic
