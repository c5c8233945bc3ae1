#include "DeviceLease.h"

#include <QMutexLocker>

namespace Peltrax::Devices {

DeviceLease::DeviceLease(PeltraxDevice *device) : m_device(device)
{}

void DeviceLease::revoke()
{
    QMutexLocker locker(&m_mutex);
    m_revoked = true;
    while (m_holders > 0)
        m_released.wait(&m_mutex);
}

bool DeviceLease::isRevoked() const
{
    return m_revoked;
}

bool DeviceLease::acquire()
{
    QMutexLocker locker(&m_mutex);
    if (m_revoked)
        return false;
    ++m_holders;
    return true;
}

void DeviceLease::release()
{
    QMutexLocker locker(&m_mutex);
    if (--m_holders == 0)
        m_released.wakeAll();
}

DeviceLease::Hold::Hold(const QSharedPointer<DeviceLease> &lease)
{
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
