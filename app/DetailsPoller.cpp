#include "DetailsPoller.h"

#include "HappensBefore.h"
#include "PeltraxDevice.h"

using Peltrax::Devices::DeviceLease;
using Peltrax::Devices::PeltraxDevice;

namespace {

constexpr int kPauseSteps = 10;
constexpr unsigned long kPauseStepMs = 100;

// A device that is read: connected and in its normal firmware. The maker's bootloader answers no
// text command, so a read of a device there would only wait for replies that never come.
bool isReadable(const PeltraxDevice *device)
{
    return device && device->isConnected() && !device->isOnPeltraxBootloaderMode();
}

} // namespace

DetailsPoller::DetailsPoller(QObject *parent) : QThread(parent)
{}

DetailsPoller::~DetailsPoller()
{
    stop();
}

PeltraxDevice *DetailsPoller::device() const
{
    return m_device;
}

void DetailsPoller::setDevice(PeltraxDevice *device)
{
    stop();
    const bool changed = m_device != device;
    m_device = device;
    m_lease = device ? device->lease() : nullptr;
    if (isReadable(device))
        start();
    if (changed)
        emit deviceChanged();
}

void DetailsPoller::start()
{
    const PeltraxDevice *device = m_device;
    if (device && device->isOnPeltraxBootloaderMode())
        return;
    m_running = true;
    m_stopRequested = false;
    if (!isRunning())
        QThread::start();
}

void DetailsPoller::stop()
{
    // Both reads are asked to end before either is waited for, so their last exchanges overlap.
    m_running = false;
    m_stopRequested = true;
    m_backgroundStopRequested = true;
    wait();
    // wait() orders the end of run() before this point through Qt's own lock.
    Kelvara::Platform::HappensBefore::acquire(this);
    joinBackgroundRead();
}

void DetailsPoller::runOnceInBackground()
{
    if (m_backgroundReadRunning)
        return;
    joinBackgroundRead();
    m_backgroundReadRunning = true;
    m_backgroundStopRequested = false;
    // The device's waits end once its lease is revoked or the stop flag is set, so neither a
    // deletion of the device nor a stop waits for more than the exchange in progress.
    m_backgroundRead = std::thread([this, lease = m_lease] {
        {
            const DeviceLease::Hold device(lease);
            if (isReadable(device.device()))
                device->fetchDetails(&m_backgroundStopRequested);
        }
        m_backgroundReadRunning = false;
    });
}

void DetailsPoller::run()
{
    while (m_running) {
        for (int step = 0; step < kPauseSteps && m_running; ++step)
            QThread::msleep(kPauseStepMs);
        if (!m_running)
            break;
        const DeviceLease::Hold device(m_lease);
        if (isReadable(device.device()))
            device->fetchDetails(&m_stopRequested);
    }
    Kelvara::Platform::HappensBefore::release(this);
}

void DetailsPoller::joinBackgroundRead()
{
    if (m_backgroundRead.joinable())
        m_backgroundRead.join();
}
