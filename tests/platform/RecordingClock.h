#pragma once

#include "IClock.h"

#include <QList>
#include <functional>

namespace Kelvara::Testing {

// Records the waits asked of it instead of waiting; onSleep runs after each, so a test can change
// the devices between two tries.
class RecordingClock : public Kelvara::Platform::IClock
{
public:
    void sleep(std::chrono::milliseconds duration) override
    {
        sleeps.append(int(duration.count()));
        if (onSleep)
            onSleep(int(sleeps.size()));
    }

    QList<int> sleeps;
    std::function<void(int count)> onSleep;
};

} // namespace Kelvara::Testing
