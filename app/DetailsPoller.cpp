#include "DetailsPoller.h"

#include "HappensBefore.h"
#include "PeltraxDevice.h"

using Peltrax::Devices::PeltraxDevice;

namespace {

constexpr int kPauseSteps = 10;
constexpr unsigned long kPauseStepMs = 100;

} // namespace

DetailsPoller::DetailsPoller(QObject *parent) : QThread(parent)
{}

DetailsPoller::~DetailsPoller()
{
    stop();
    joinBackgroundRead();
}

PeltraxDevice *DetailsPoller::device() const
{
    return m_device;
}

void DetailsPoller::setDevice(PeltraxDevice *device)
{
    stop();
    joinBackgroundRead();
    const bool changed = m_device.exchange(device) != device;
    if (device && device->isConnected() && !device->isOnPeltraxBootloaderMode())
        start();
    if (changed)
        emit deviceChanged();
}

void DetailsPoller::start()
{
    m_running = true;
    m_stopRequested = false;
    if (!isRunning())
        QThread::start();
}

void DetailsPoller::stop()
{
    m_running = false;
    m_stopRequested = true;
    wait();
    // wait() orders the end of run() before this point through Qt's own lock.
    Kelvara::Platform::HappensBefore::acquire(this);
}

void DetailsPoller::runOnceInBackground()
{
    if (m_backgroundReadRunning)
        return;
    joinBackgroundRead();
    m_backgroundReadRunning = true;
    m_backgroundRead = std::thread([this] {
        PeltraxDevice *device = m_device;
        if (device && device->isConnected())
            device->fetchDetails();
        m_backgroundReadRunning = false;
    });
}

void DetailsPoller::run()
{
    while (m_running) {
        for (int step = 0; step < kPauseSteps && m_running; ++step)
            QThread::msleep(kPauseStepMs);
        PeltraxDevice *device = m_device;
        if (m_running && device && device->isConnected())
            device->fetchDetails(&m_stopRequested);
    }
    Kelvara::Platform::HappensBefore::release(this);
}

void DetailsPoller::joinBackgroundRead()
{
    if (m_backgroundRead.joinable())
        m_backgroundRead.join();
}
