#include "SystemClock.h"

#include <thread>

namespace Kelvara::Platform {

void SystemClock::sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

} // namespace Kelvara::Platform
