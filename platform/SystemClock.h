#pragma once

#include "IClock.h"

namespace Kelvara::Platform {

// Sleeps the calling thread.
class SystemClock : public IClock
{
public:
    void sleep(std::chrono::milliseconds duration) override;
};

} // namespace Kelvara::Platform
