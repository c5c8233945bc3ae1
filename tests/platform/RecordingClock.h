#pragma once

#include "IClock.h"

#include <QList>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Kelvara::Testing {

// Records the waits asked of it instead of waiting, sleeps and arranged calls alike; onSleep runs
// after each is recorded, so a test can change the devices between two tries. Arranged calls run
// only when the test says so, in the order of their due times on a clock of its own.
class RecordingClock : public Kelvara::Platform::IClock
{
public:
    void sleep(std::chrono::milliseconds duration) override
    {
        record(duration);
        now += duration.count();
    }

    std::unique_ptr<Call> callAfter(std::chrono::milliseconds duration, std::function<void()> action) override
    {
        auto pending = std::make_shared<Pending>(
            Pending{now + duration.count(), ++m_arranged, std::move(action), false});
        m_pending.push_back(pending);
        record(duration);
        return std::make_unique<Handle>(pending);
    }

    // Runs the arranged call due first; false when none is arranged.
    bool runNext()
    {
        dropCancelled();
        const auto first =
            std::min_element(m_pending.begin(), m_pending.end(), [](const auto &a, const auto &b) {
                return std::pair(a->due, a->order) < std::pair(b->due, b->order);
            });
        if (first == m_pending.end())
            return false;
        const std::shared_ptr<Pending> due = *first;
        m_pending.erase(first);
        now = std::max(now, due->due);
        const auto action = std::move(due->action);
        action();
        return true;
    }
    // Runs arranged calls, those they arrange too, until none is left; the number that ran.
    int runAll()
    {
        int ran = 0;
        while (runNext())
            ++ran;
        return ran;
    }
    int arrangedCount()
    {
        dropCancelled();
        return int(m_pending.size());
    }

    QList<int> sleeps;
    std::function<void(int count)> onSleep;
    // Milliseconds since the clock was made, as far as its sleeps and calls have taken it.
    qint64 now = 0;

private:
    struct Pending
    {
        qint64 due;
        quint64 order;
        std::function<void()> action;
        bool cancelled = false;
    };
    // Cancels its call, if the call has not run, when it goes.
    struct Handle : Call
    {
        explicit Handle(const std::shared_ptr<Pending> &pending) : pending(pending) {}
        ~Handle() override
        {
            if (const auto alive = pending.lock())
                alive->cancelled = true;
        }
        std::weak_ptr<Pending> pending;
    };

    void record(std::chrono::milliseconds duration)
    {
        sleeps.append(int(duration.count()));
        if (onSleep)
            onSleep(int(sleeps.size()));
    }

    void dropCancelled()
    {
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                       [](const auto &pending) { return pending->cancelled; }),
                        m_pending.end());
    }

    std::vector<std::shared_ptr<Pending>> m_pending;
    quint64 m_arranged = 0;
};

} // namespace Kelvara::Testing
