#include "EmulatedBus.h"

namespace KelvaraRig {

EmulatedBus &EmulatedBus::instance()
{
    static EmulatedBus bus;
    return bus;
}

std::shared_ptr<EmulatedHidDevice> EmulatedBus::plug(const HidIdentity &identity,
                                                     std::shared_ptr<DevicePersonality> personality)
{
    auto device = std::make_shared<EmulatedHidDevice>(identity, std::move(personality));
    plug(device);
    return device;
}

void EmulatedBus::plug(const std::shared_ptr<EmulatedHidDevice> &device)
{
    const QString path = device->identity().path;
    std::shared_ptr<EmulatedHidDevice> replaced;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
            if ((*it)->identity().path == path) {
                replaced = *it;
                m_devices.erase(it);
                break;
            }
        }
        m_devices.append(device);
    }
    // Outside the bus lock: a device may unplug itself while it holds its own lock.
    if (replaced && replaced != device) {
        replaced->setPlugged(false);
    }
    device->setPlugged(true);
}

void EmulatedBus::unplug(const QString &path)
{
    std::shared_ptr<EmulatedHidDevice> removed;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
            if ((*it)->identity().path == path) {
                removed = *it;
                m_devices.erase(it);
                break;
            }
        }
    }
    if (removed) {
        removed->setPlugged(false);
    }
}

void EmulatedBus::clear()
{
    QList<std::shared_ptr<EmulatedHidDevice>> removed;
    {
        std::lock_guard lock(m_mutex);
        removed.swap(m_devices);
        m_unknownOpens.clear();
    }
    for (const auto &device : removed) {
        device->setPlugged(false);
    }
}

std::shared_ptr<EmulatedHidDevice> EmulatedBus::find(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &device : m_devices) {
        if (device->identity().path == path) {
            return device;
        }
    }
    return nullptr;
}

QList<std::shared_ptr<EmulatedHidDevice>> EmulatedBus::devices() const
{
    std::lock_guard lock(m_mutex);
    return m_devices;
}

QStringList EmulatedBus::unknownOpenAttempts() const
{
    std::lock_guard lock(m_mutex);
    return m_unknownOpens;
}

void EmulatedBus::recordUnknownOpen(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_unknownOpens.append(path);
}

} // namespace KelvaraRig
