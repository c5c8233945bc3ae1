#pragma once

#include "PeltraxDevice.h"

#include <QPointer>
#include <QSharedPointer>
#include <QThread>

#include <atomic>
#include <thread>

// Keeps the details of one device fresh: while started, its thread has the device read its
// details about once a second (ten pauses of 100 ms between reads). Every thread that reads the
// device is joined before the device is replaced or the poller goes away, so the caller may delete
// the old device as soon as a new one (or null) has been written; the join asks each read to end
// first, so the caller waits at most for the exchange in progress, not for the rest of a read
// that the device no longer answers. The threads reach the device only through its lease, so its
// owner may also delete it while a read runs: the deletion waits for the read, which then ends at
// once. A read ended early applies nothing. A device in the maker's bootloader, which answers no
// text command, is never read.
class DetailsPoller : public QThread
{
    Q_OBJECT
    Q_PROPERTY(Peltrax::Devices::PeltraxDevice *device READ device WRITE setDevice NOTIFY deviceChanged)

public:
    explicit DetailsPoller(QObject *parent = nullptr);
    ~DetailsPoller() override;

    Peltrax::Devices::PeltraxDevice *device() const;
    // Stops as stop() does, stores the device, and polls again when the device is connected and not
    // in the maker's bootloader.
    void setDevice(Peltrax::Devices::PeltraxDevice *device);

    // Does nothing for a device in the maker's bootloader.
    Q_INVOKABLE void start();
    // Ends the poll thread and a background read and waits for both: at most the current pause
    // step or the exchange in progress of a details read, which then applies nothing.
    Q_INVOKABLE void stop();
    // One details read on a background thread; ignored while an earlier one still runs. Ended by
    // stop(), a new device and the destructor.
    Q_INVOKABLE void runOnceInBackground();

signals:
    void deviceChanged();

protected:
    void run() override;

private:
    void joinBackgroundRead();

    // Read on the GUI thread only; the threads use the lease.
    QPointer<Peltrax::Devices::PeltraxDevice> m_device;
    // Written only while no thread of the poller runs.
    QSharedPointer<Peltrax::Devices::DeviceLease> m_lease;
    std::atomic<bool> m_running{false};
    // m_running's inverse, in the form a details read checks between its exchanges.
    std::atomic_bool m_stopRequested{false};
    std::atomic<bool> m_backgroundReadRunning{false};
    // The background read's own abort flag; cleared only while no background read runs.
    std::atomic_bool m_backgroundStopRequested{false};
    std::thread m_backgroundRead;
};
