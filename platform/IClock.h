#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace Kelvara::Platform {

// Where the device search waits between tries; tests substitute one that records the waits and
// runs the calls when they choose.
class IClock
{
public:
    // A call that callAfter arranged; destroying it cancels the call if it has not run yet.
    class Call
    {
    public:
        virtual ~Call() = default;
    };

    virtual ~IClock() = default;
    // Blocks the calling thread.
    virtual void sleep(std::chrono::milliseconds duration) = 0;
    // Runs action once, after duration, from the calling thread's event loop; never blocks.
    virtual std::unique_ptr<Call> callAfter(std::chrono::milliseconds duration,
                                            std::function<void()> action) = 0;
};

} // namespace Kelvara::Platform
