#pragma once

#include "CorvaneExport.h"

#include <QSharedPointer>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Peltrax::Devices {

class PeltraxDevice;

// Lets a worker thread use a device object that its owner may delete on another thread. The worker
// keeps the lease (which outlives the device) and takes a Hold around each use; the owner revokes
// the lease before it deletes the device, which waits until no Hold is left and refuses every later
// one. A QPointer cannot do this: it tells that an object is gone, but keeps nothing alive during a
// call.
class CORVANE_EXPORT DeviceLease
{
public:
    explicit DeviceLease(PeltraxDevice *device);
    DeviceLease(const DeviceLease &) = delete;
    DeviceLease &operator=(const DeviceLease &) = delete;

    // Waits until no thread holds the device, then refuses every later hold. Idempotent. Never call
    // it on a thread that holds the device.
    void revoke();
    // True from the start of revoke on: a holder finishes its current step and lets go.
    bool isRevoked() const;
    // The same as a flag that a wait inside a step can watch, to end that step at once.
    const std::atomic_bool *revokedFlag() const { return &m_revoked; }

    // The device for the time of one use; empty once the lease is revoked. Holds nest.
    class CORVANE_EXPORT Hold
    {
    public:
        explicit Hold(const QSharedPointer<DeviceLease> &lease);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

        PeltraxDevice *device() const { return m_device; }
        PeltraxDevice *operator->() const { return m_device; }
        explicit operator bool() const { return m_device != nullptr; }

    private:
        QSharedPointer<DeviceLease> m_lease;
        PeltraxDevice *m_device = nullptr;
    };

private:
    bool acquire();
    void release();

    PeltraxDevice *const m_device;
    // Standard primitives rather than Qt's: a ThreadSanitizer build sees the order their waits give.
    std::mutex m_mutex;
    std::condition_variable m_released;
    int m_holders = 0;
    std::atomic_bool m_revoked{false};
};

} // namespace Peltrax::Devices
