#pragma once

#include "IClock.h"

#include <QList>

namespace Kelvara::Testing {

// Records the waits asked of it instead of waiting.
class RecordingClock : public Kelvara::Platform::IClock
{
public:
    void sleep(std::chrono::milliseconds duration) override { sleeps.append(int(duration.count())); }

    QList<int> sleeps;
};

} // namespace Kelvara::Testing
