#pragma once

#include "IClock.h"

namespace Kelvara::Platform {

// Sleeps the calling thread, or calls back through a timer of the calling thread.
class SystemClock : public IClock
{
public:
    void sleep(std::chrono::milliseconds duration) override;
    std::unique_ptr<Call> callAfter(std::chrono::milliseconds duration,
                                    std::function<void()> action) override;
};

} // namespace Kelvara::Platform
