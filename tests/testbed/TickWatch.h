#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// How late a thread takes the ticks of a 10 ms timer of its own, from start() on: the
// worst delay past a tick's due time, the wait since the last tick included.
class TickWatch
{
public:
    static constexpr qint64 kIntervalMs = 10;
    // A window that takes longer to answer feels frozen.
    static constexpr qint64 kBoundMs = 500;

    TickWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(int(kIntervalMs));
        QObject::connect(&m_timer, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_worst = 0;
        m_timer.start();
    }
    qint64 stop()
    {
        note();
        m_timer.stop();
        return m_worst;
    }

private:
    void note()
    {
        const qint64 now = m_clock.elapsed();
        m_worst = std::max(m_worst, now - m_last - kIntervalMs);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};
