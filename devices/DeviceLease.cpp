/*
 * A mutex-guarded holder count and a revoked flag. Each Hold raises the count and lowers it again;
 * revoke sets the flag and then waits for the count to reach zero.
 */
#include "DeviceLease.h"

namespace Peltrax::Devices {

DeviceLease::DeviceLease(PeltraxDevice *device) : m_device(device)
{}

void DeviceLease::revoke()
{
    std::unique_lock lock(m_mutex);
    m_revoked = true;
    // The flag is set under the lock before waiting, so no acquire can succeed during the wait.
    // With no holders the wait returns at once.
    m_released.wait(lock, [this] { return m_holders == 0; });
}

bool DeviceLease::isRevoked() const
{
    return m_revoked;
}

bool DeviceLease::acquire()
{
    std::lock_guard lock(m_mutex);
    if (m_revoked)
        return false;
    ++m_holders;
    return true;
}

void DeviceLease::release()
{
    std::lock_guard lock(m_mutex);
    if (--m_holders == 0)
        m_released.notify_all();
}

DeviceLease::Hold::Hold(const QSharedPointer<DeviceLease> &lease)
{
    // A null or revoked lease leaves the Hold empty, and its destructor then releases nothing.
    if (lease && lease->acquire()) {
        m_lease = lease;
        m_device = lease->m_device;
    }
}

DeviceLease::Hold::~Hold()
{
    if (m_lease)
        m_lease->release();
}

} // namespace Peltrax::Devices
