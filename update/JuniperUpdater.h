#pragma once

#include "FirmwarePackage.h"
#include "IUpdater.h"

#include <QFile>
#include <QMutex>
#include <QSharedPointer>

#include "PeltraxDevice.h"

class QEventLoop;
class UpdateReport;

// Updates the room switcher: unpack and check the package, reboot into the maker's bootloader, prepare
// the update slot, send the image in 56-byte blocks, install it and reboot into the normal firmware.
// After the first reboot, any failure or cancel is followed by one more reboot into the normal firmware.
class JuniperUpdater : public IUpdater
{
    Q_OBJECT

public:
    // Bounds of the waits on the device; an expired bound fails the step with its usual text.
    struct Limits
    {
        // Added to the device's own boot delay for the whole reboot wait.
        int rebootMarginMs = 15000;
        // When positive, the whole reboot wait instead of boot delay plus margin.
        int rebootWaitMs = 0;
        // Whole slot poll, all of its sleeps and exchanges.
        int slotPollTimeoutMs = 120000;
        // Consecutive failed writes of one slot poll.
        int slotPollWriteAttempts = 50;
    };

    JuniperUpdater();
    ~JuniperUpdater() override;

    // The previous device, if any, is let go; null leaves the updater without a device.
    void setDevice(Peltrax::Devices::PeltraxDevice *device) override;
    void setPackage(QFileInfo *package) override;
    void update() override;
    void reset() override;
    void cancel() override;

    QString extractPackage();
    QString validatePackage();

    void setLimits(const Limits &limits) { m_limits = limits; }

signals:
    void resume();
    void stopped();

private:
    enum class RebootMode
    {
        Bootloader,
        Normal
    };

    QString rebootDevice(RebootMode mode);
    // Empty when the slot is ready, and when a stop ended the command's waits.
    QString sendSlotCommand(const UpdateReport &command);
    void pause(int milliseconds);
    QString uploadImage();
    void lastChanceReboot(const QString &title);
    void announce(const QString &step, int progression, bool processCanBeCancelled);
    bool isCancelRequested() const;
    // Whether the run's waits are to end: a cancel while one counts, or a wait that the thread's
    // quit ended.
    bool isStopRequested() const;

    bool write(const QByteArray &report);
    QByteArray read();
    bool isDeviceGone() const;
    bool isInBootloader() const;

    // Every use of the device on the worker goes through a hold of this lease, so the device object
    // is not deleted under it.
    QSharedPointer<Peltrax::Devices::DeviceLease> m_lease;
    QFileInfo *m_package = nullptr;
    mutable QMutex m_mutex;
    QFile m_imageFile;
    int m_progress = 0;
    bool m_rebootFailed = false;
    // The device reported its return during the current reboot wait.
    bool m_deviceReturned = false;
    bool m_cancelRequested = false;
    // The pause in progress, which a cancel ends; guarded by m_mutex.
    QEventLoop *m_pause = nullptr;
    // Of the run, on the worker: a cancel ends its waits up to the installation, whose end it
    // awaits; a wait of the run was ended by the thread's quit or a cancel.
    bool m_cancellable = true;
    bool m_interrupted = false;
    FirmwarePackage m_unpacked{QString()};
    Limits m_limits;
    QList<QMetaObject::Connection> m_deviceConnections;
};
