#include "DetailsPoller.h"

#include "DeviceExchanges.h"
#include "PeltraxDevice.h"

using Peltrax::Devices::PeltraxDevice;

namespace {

constexpr int kPauseMs = 1000;

// A device that is read: connected and in its normal firmware. The maker's bootloader answers no
// text command, so a read of a device there would only wait for replies that never come.
bool isReadable(const PeltraxDevice *device)
{
    return device && device->isConnected() && !device->isOnPeltraxBootloaderMode();
}

} // namespace

DetailsPoller::DetailsPoller(QObject *parent) : QObject(parent)
{
    // A whole second: a coarse timer may end the pause early.
    m_pause.setTimerType(Qt::PreciseTimer);
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &DetailsPoller::poll);
}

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
    if (isReadable(device))
        start();
    if (changed)
        emit deviceChanged();
}

void DetailsPoller::start()
{
    const PeltraxDevice *device = m_device;
    if ((device && device->isOnPeltraxBootloaderMode()) || m_polling)
        return;
    m_polling = true;
    m_pause.start();
}

void DetailsPoller::stop()
{
    m_polling = false;
    ++m_stops;
    m_pause.stop();
    if (m_device)
        DeviceExchanges::of(m_device)->endReads();
}

void DetailsPoller::runOnceInBackground()
{
    if (isReadable(m_device))
        DeviceExchanges::of(m_device)->read();
}

bool DetailsPoller::isPolling() const
{
    return m_polling;
}

void DetailsPoller::poll()
{
    if (!m_polling)
        return;
    if (!isReadable(m_device)) {
        m_pause.start();
        return;
    }
    DeviceExchanges::of(m_device)->read(this, [this, stops = m_stops](bool) {
        if (m_polling && stops == m_stops)
            m_pause.start();
    });
}
