#pragma once

#include <chrono>

namespace Kelvara::Platform {

// Where the device search waits between tries; tests substitute one that records the waits.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

} // namespace Kelvara::Platform
