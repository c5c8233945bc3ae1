#pragma once

#include <QFileInfo>
#include <QObject>
#include <QString>

namespace Peltrax::Devices {
class PeltraxDevice;
}

// A device's firmware updater. It runs on a worker thread and reports through its signals.
class IUpdater : public QObject
{
    Q_OBJECT

public:
    explicit IUpdater(QObject *parent = nullptr) : QObject(parent) {}

    virtual void setDevice(Peltrax::Devices::PeltraxDevice *device) = 0;
    // The file info stays owned by the caller and must outlive the updater's runs.
    virtual void setPackage(QFileInfo *package) = 0;
    // One run. It does not reset the updater: the caller resets it before it starts the run, and a
    // cancel from then on ends the run at once, even one that comes before the run begins.
    virtual void update() = 0;
    virtual void reset() = 0;
    // Safe to call from another thread while update runs.
    virtual void cancel() = 0;

signals:
    void errorOccurred(const QString &title, const QString &message);
    void progressionReady(const QString &step, int progression, bool processCanBeCancelled = true);
    void updateCompleted();
    void rebootRequested();
    // A reboot announced by rebootRequested is over without the device's return to its normal
    // firmware (it came back in its bootloader): nothing waits for the device any more.
    void rebootCancelled();
};
