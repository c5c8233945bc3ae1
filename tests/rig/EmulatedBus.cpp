/*
 * Keeps the process-wide list of plugged emulated devices and two diagnostic records, all under
 * one bus mutex. Plug, unplug and clear change the list under that lock and call setPlugged on the
 * devices concerned only after releasing it, because a device that unplugs itself holds its own
 * lock and then takes the bus lock. Readers get detached copies, so later appends never touch
 * storage a test is still reading.
 */
#include "EmulatedBus.h"

#include "DetachedCopy.h"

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
    // find takes and releases the bus lock itself; when the same device is plugged again,
    // removeOne drops its old entry and append adds it back, so it is listed once.
    const std::shared_ptr<EmulatedHidDevice> replaced = find(device->identity().path);
    {
        std::lock_guard lock(m_mutex);
        m_devices.removeOne(replaced);
        m_devices.append(device);
    }
    // Outside the bus lock: a device may unplug itself while it holds its own lock.
    if (replaced && replaced != device) {
        replaced->setPlugged(false);
    }
    // Re-plugging a device that is still plugged keeps its generation, so its open handles stay
    // valid; only a device that was unplugged gets a new one.
    device->setPlugged(true);
}

void EmulatedBus::unplug(const QString &path)
{
    const std::shared_ptr<EmulatedHidDevice> found = find(path);
    bool removed = false;
    {
        std::lock_guard lock(m_mutex);
        // removeOne fails if another thread removed the device after find, and then only that
        // other thread marks it unplugged.
        removed = found && m_devices.removeOne(found);
    }
    if (removed) {
        found->setPlugged(false);
    }
}

void EmulatedBus::clear()
{
    QList<std::shared_ptr<EmulatedHidDevice>> removed;
    {
        std::lock_guard lock(m_mutex);
        removed.swap(m_devices);
        m_unknownOpens.clear();
        m_nullHandleCalls.clear();
    }
    for (const auto &device : removed) {
        device->setPlugged(false);
    }
}

std::shared_ptr<EmulatedHidDevice> EmulatedBus::find(const QString &path) const
{
    // A device's own lock is taken outside the bus lock: a device that unplugs itself while it
    // handles a report holds its lock and then takes the bus lock.
    for (const auto &device : devices()) {
        if (device->identity().path == path) {
            return device;
        }
    }
    return nullptr;
}

QList<std::shared_ptr<EmulatedHidDevice>> EmulatedBus::devices() const
{
    std::lock_guard lock(m_mutex);
    return detachedCopy(m_devices);
}

QStringList EmulatedBus::unknownOpenAttempts() const
{
    std::lock_guard lock(m_mutex);
    return detachedCopy(m_unknownOpens);
}

void EmulatedBus::recordUnknownOpen(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_unknownOpens.append(path);
}

QStringList EmulatedBus::nullHandleCalls() const
{
    std::lock_guard lock(m_mutex);
    return detachedCopy(m_nullHandleCalls);
}

void EmulatedBus::recordNullHandleCall(const QString &function)
{
    std::lock_guard lock(m_mutex);
    m_nullHandleCalls.append(function);
}

} // namespace KelvaraRig
