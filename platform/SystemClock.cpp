#include "SystemClock.h"

#include <QTimer>

#include <thread>

namespace Kelvara::Platform {

namespace {

// A single-shot timer of the thread that arranged the call, which goes with it.
class TimerCall : public IClock::Call
{
public:
    TimerCall(std::chrono::milliseconds duration, std::function<void()> action)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(action));
        m_timer.start(duration);
    }

private:
    QTimer m_timer;
};

} // namespace

void SystemClock::sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

std::unique_ptr<IClock::Call> SystemClock::callAfter(std::chrono::milliseconds duration,
                                                     std::function<void()> action)
{
    return std::make_unique<TimerCall>(duration, std::move(action));
}

} // namespace Kelvara::Platform
