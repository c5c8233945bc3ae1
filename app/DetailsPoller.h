#pragma once

#include "PeltraxDevice.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

// Keeps the details of one device fresh: while started, the device's exchange thread (see
// DeviceExchanges) reads it about once a second, each read a second after the end of the one
// before. The poller only hands reads over and never waits for one: a stop, a new device and the
// destructor end the read in progress at once, which then applies nothing, so the caller may delete
// the old device as soon as a new one (or null) has been written, and that deletion waits for one
// slice of a reply at most. A device in the maker's bootloader, which answers no text command, is
// never read. Lives on the GUI thread.
class DetailsPoller : public QObject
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

    // The first read comes a second later. Does nothing for a device in the maker's bootloader;
    // without a device, or with one that is away, the poll only pauses until there is one to read.
    Q_INVOKABLE void start();
    // Ends the poll, and every read of the device in progress or waiting, at once.
    Q_INVOKABLE void stop();
    // One details read, handed over at once. Ended by stop(), a new device and the destructor.
    Q_INVOKABLE void runOnceInBackground();

    // Started, and not stopped since.
    bool isPolling() const;

signals:
    void deviceChanged();

private:
    void poll();

    QPointer<Peltrax::Devices::PeltraxDevice> m_device;
    QTimer m_pause;
    bool m_polling = false;
    // Counts the stops, so that the end of a read handed over before the last one starts no pause.
    quint64 m_stops = 0;
};
