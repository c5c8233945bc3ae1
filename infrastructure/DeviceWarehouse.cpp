#include "DeviceWarehouse.h"

#include "DeliverInTurn.h"
#include "DeviceLogName.h"
#include "DeviceMatching.h"
#include "HarluneLogging.h"
#include "SerialNumbers.h"

#include <QDebug>
#include <QMutexLocker>
#include <QPointer>

namespace Peltrax::Infrastructure {

using Peltrax::Devices::PeltraxPID;
namespace DeviceMatching = Kelvara::DeviceLogic::DeviceMatching;
namespace SerialNumbers = Kelvara::DeviceLogic::SerialNumbers;

namespace {

constexpr auto connected = ConnectionState(0);
constexpr auto disconnected = ConnectionState(1);

PeltraxPID pid(int value)
{
    return PeltraxPID(value);
}

// The first device of the table by that name, a connected one before any that is away (which can
// do nothing); null when none has it.
Peltrax::Devices::PeltraxDevice *firstByName(const OrderedTable<Peltrax::Devices::PeltraxDevice *> &table,
                                             const QString &name)
{
    Peltrax::Devices::PeltraxDevice *away = nullptr;
    for (Peltrax::Devices::PeltraxDevice *device : table.values()) {
        if (device->name() != name)
            continue;
        if (device->isConnected())
            return device;
        if (!away)
            away = device;
    }
    return away;
}

QMap<QString, PeltraxPID> prefixProductIds()
{
    QMap<QString, PeltraxPID> table;
    for (const auto &[prefix, productId] : SerialNumbers::prefixTable())
        table.insert(prefix, pid(productId));
    return table;
}

} // namespace

const QMap<QString, PeltraxPID> DeviceWarehouse::serialPrefixProductIds = prefixProductIds();

DeviceWarehouse::DeviceWarehouse(IOperatingSystemConnectionEvents *events,
                                 Peltrax::Devices::IDeviceFactory *factory, bool toolDetection,
                                 QObject *parent)
    : IDeviceWarehouse(parent), m_events(events), m_factory(factory), m_toolDetection(toolDetection)
{
    connect(m_events, &IOperatingSystemConnectionEvents::deviceConnectionChanged, this,
            &DeviceWarehouse::handleDeviceConnectionEventMessageChanges);
    enumerateConnectedDevices();
}

DeviceWarehouse::~DeviceWarehouse()
{
    const QList<Device *> devices = m_devices.values();
    {
        QMutexLocker locker(&m_mutex);
        m_devices.clear();
    }
    // The tools go with the QObject base, after this: no thread may hold them then either.
    for (Device *device : devices + m_tools.values())
        device->lease()->revoke();
    qDeleteAll(devices);
}

void DeviceWarehouse::enumerateConnectedDevices()
{
    const QList<Descriptor> present = m_events->enumerateAlreadyConnectedDevices();
    for (const Descriptor &descriptor : present) {
        if (m_toolDetection && isTool(descriptor)) {
            if (Device *tool = createTool(descriptor))
                emit toolConnected(tool);
        } else {
            proceedWithDeviceCreation(descriptor);
        }
    }
}

// Messages are handled one at a time: a receiver that waits for a device's reply in an event loop
// may see the next message arrive there, and that one is handled after this one. No lock is held
// while a device or a signal runs a receiver's code, so a receiver may look a device up, talk to it
// or delete it; the lock only keeps the tables whole for look-ups from other threads.
void DeviceWarehouse::handleDeviceConnectionEventMessageChanges(DeviceConnectionEventMessage message)
{
    Kelvara::DeviceLogic::deliverInTurn(m_waitingMessages, m_handlingMessage, std::move(message),
                                        [this](const DeviceConnectionEventMessage &next) {
                                            if (next.connectionState == 0)
                                                handleDevicePluggedIn(next.descriptor);
                                            else
                                                handleDevicePluggedOut(next.descriptor);
                                        });
}

void DeviceWarehouse::handleDevicePluggedIn(const Descriptor &descriptor)
{
    if (m_toolDetection && isTool(descriptor)) {
        if (const auto known = m_tools.value(descriptor.serialNumber)) {
            (*known)->updateDescriptor(descriptor);
            (*known)->setConnectionState(connected);
            emit toolConnected(*known);
        } else if (Device *tool = createTool(descriptor)) {
            emit toolConnected(tool);
        }
        return;
    }
    if (reconnectKnownDevice(descriptor))
        return;
    qCDebug(lcDiscovery) << Kelvara::DeviceLogic::nameDevice(
                                lcDiscoveryDevice(), Kelvara::DeviceLogic::DeviceLogName::of(descriptor))
                         << "create a new device in the system";
    proceedWithDeviceCreation(descriptor);
}

// Each step may run receivers that delete the device (through deleteDevice): none after that touches
// it.
bool DeviceWarehouse::reconnectKnownDevice(const Descriptor &descriptor)
{
    QPointer<Device> device = DeviceMatching::arriving(
        m_devices.values(), descriptor, [](const Device *) { return false; },
        [this](const Device *d) { return lastSeen(d); });
    if (!device)
        return false;
    device->updateDescriptor(descriptor);
    if (!device)
        return true;
    // Under the identity it has now, which the update may have changed (a device first seen without a
    // serial number, or made in a chip vendor's bootloader, is known by its serial number from here on).
    if (!storeUnder(device, device->uniqueID()))
        return true;
    noteSeen(device);
    device->setConnectionState(connected);
    if (device)
        reportConnected(device);
    return true;
}

// Stores the device under key, dropping the entry that held it, so that no device is ever held
// under two keys (which would delete it twice). A device that keeps its key keeps its place in the
// table. Another device held under key went by the identity that is this device's now: it leaves
// (displace) before this one takes its key, so that no device is dropped from the table alive.
// False when a receiver of that departure deleted this device.
bool DeviceWarehouse::storeUnder(Device *device, const QString &key)
{
    QPointer<Device> stored = device;
    for (auto other = m_devices.value(key); other && *other != device; other = m_devices.value(key)) {
        displace(*other);
        if (!stored)
            return false;
    }
    QMutexLocker locker(&m_mutex);
    if (const auto oldKey = m_devices.firstKeyWhere([&](Device *d) { return d == device; })) {
        if (*oldKey == key)
            return true;
        m_devices.take(*oldKey);
    }
    m_devices.insert(key, device);
    return true;
}

// A connected device is unplugged as a removal unplugs it, while it still holds its key, so that a
// receiver that deletes it by its uniqueID deletes this one; then it is deleted as deleteDevice
// deletes it, unless a receiver did.
void DeviceWarehouse::displace(Device *device)
{
    QPointer<Device> displaced = device;
    qCWarning(lcDiscovery) << "Another device goes by" << displaced->uniqueID()
                           << "now; the device known by it is dropped";
    if (displaced->isConnected()) {
        displaced->setConnectionState(disconnected);
        if (displaced)
            emit deviceDisconnected(displaced);
    }
    if (displaced)
        discard(displaced);
}

// Out of the table, then deleted once no worker holds it: an update worker may be inside an exchange
// with it, or a look-up from another thread may want the lock, so the wait holds no lock.
void DeviceWarehouse::discard(Device *device)
{
    {
        QMutexLocker locker(&m_mutex);
        if (const auto key = m_devices.firstKeyWhere([&](Device *d) { return d == device; }))
            m_devices.take(*key);
    }
    device->lease()->revoke();
    delete device;
}

// Every receiver of deviceConnected gets the device before connectedDevicesChanged goes out, whose
// receivers may delete it; nothing more is said of a device that a receiver deleted.
void DeviceWarehouse::reportConnected(Device *device)
{
    QPointer<Device> reported = device;
    emit deviceConnected(device);
    if (reported)
        emit connectedDevicesChanged();
}

void DeviceWarehouse::proceedWithDeviceCreation(const Descriptor &descriptor)
{
    if (descriptor.isOnBootloaderMode) {
        m_pendingBootloaderDevices.insert(descriptor.hardwareLocationPath, descriptor);
        m_bootloaderDeviceId = descriptor.hardwareLocationPath;
        emit bootloaderDeviceIdChanged();
        emit idleStateChanged();
        return;
    }
    if (QPointer<Device> device = createDevice(descriptor)) {
        emit idleStateChanged();
        // A receiver of idleStateChanged may have deleted it.
        if (device)
            reportConnected(device);
    }
}

DeviceWarehouse::Device *DeviceWarehouse::createDevice(const Descriptor &descriptor)
{
    Device *device = m_factory->create(descriptor, this);
    if (!device || !storeUnder(device, device->uniqueID()))
        return nullptr;
    noteSeen(device);
    return device;
}

quint64 DeviceWarehouse::lastSeen(const Device *device) const
{
    return m_lastSeen.value(device->uniqueID());
}

void DeviceWarehouse::noteSeen(const Device *device)
{
    m_lastSeen.insert(device->uniqueID(), ++m_sightings);
}

DeviceWarehouse::Device *DeviceWarehouse::createTool(const Descriptor &descriptor)
{
    Device *tool = m_factory->create(descriptor, this);
    if (tool) {
        QMutexLocker locker(&m_mutex);
        m_tools.insert(tool->uniqueID(), tool);
    }
    return tool;
}

void DeviceWarehouse::handleDevicePluggedOut(const Descriptor &descriptor)
{
    if (m_pendingBootloaderDevices.take(descriptor.hardwareLocationPath)) {
        m_bootloaderDeviceId.clear();
        emit bootloaderDeviceIdChanged();
        emit idleStateChanged();
        return;
    }
    if (const auto tool = m_tools.value(descriptor.serialNumber)) {
        (*tool)->setConnectionState(disconnected);
        return;
    }
    QPointer<Device> device = DeviceMatching::leaving(m_devices.values(), descriptor);
    if (!device)
        return;
    device->setConnectionState(disconnected);
    // A receiver may delete the device: it is not touched after this.
    if (device)
        emit deviceDisconnected(device);
}

void DeviceWarehouse::applySerialNumber(const QString &uniqueID, const QString &value)
{
    // Only a device waiting in a chip vendor's bootloader takes a serial number; without one there
    // is no hardware the new device object could reach.
    if (!m_pendingBootloaderDevices.contains(uniqueID))
        return;
    const PeltraxPID productID = SerialNumbers::isPrintableAscii(value, 2, maxSerialNumberLength)
                                     ? retrieveProductIdFromSerialNumber(value)
                                     : pid(0);
    if (productID == pid(0)) {
        m_serialNumberNotSupported = true;
        emit serialNumberValidationFailed();
        return;
    }
    const bool wasIdle = isInIdleState();
    Descriptor descriptor = *m_pendingBootloaderDevices.take(uniqueID);
    m_bootloaderDeviceId.clear();
    emit bootloaderDeviceIdChanged();
    descriptor.productID = quint16(productID);
    descriptor.serialNumber = value.toUpper();
    descriptor.serialNumberEntered = true;
    QPointer<Device> device = createDevice(descriptor);
    if (wasIdle != isInIdleState())
        emit idleStateChanged();
    if (device)
        reportConnected(device);
}

PeltraxPID DeviceWarehouse::retrieveProductIdFromSerialNumber(const QString &serialNumber)
{
    return pid(SerialNumbers::productIdForPrefix(serialNumber));
}

void DeviceWarehouse::deleteDevice(QString uniqueID)
{
    auto key = m_devices.contains(uniqueID) ? std::optional<QString>(uniqueID) : std::nullopt;
    // A receiver of the device's own signals during its update may ask by the identity the update
    // gave it, before the device is stored under it.
    if (!key)
        key = m_devices.firstKeyWhere([&](Device *d) { return d->uniqueID() == uniqueID; });
    if (!key)
        return;
    discard(*m_devices.value(*key));
    emit idleStateChanged();
}

DeviceWarehouse::Device *DeviceWarehouse::getDeviceByID(QString uniqueID)
{
    QMutexLocker locker(&m_mutex);
    return m_devices.value(uniqueID).value_or(nullptr);
}

DeviceWarehouse::Device *DeviceWarehouse::getDeviceByName(QString name)
{
    QMutexLocker locker(&m_mutex);
    return firstByName(m_devices, name);
}

DeviceWarehouse::Device *DeviceWarehouse::getToolByID(QString uniqueID)
{
    QMutexLocker locker(&m_mutex);
    return m_tools.value(uniqueID).value_or(nullptr);
}

DeviceWarehouse::Device *DeviceWarehouse::getToolByName(QString name)
{
    QMutexLocker locker(&m_mutex);
    return firstByName(m_tools, name);
}

QList<DeviceWarehouse::Device *> DeviceWarehouse::connectedTools()
{
    QMutexLocker locker(&m_mutex);
    return m_tools.values();
}

QList<DeviceWarehouse::Device *> DeviceWarehouse::connectedDevices()
{
    QMutexLocker locker(&m_mutex);
    return m_devices.values();
}

void DeviceWarehouse::setBootloaderDeviceId(const QString &id)
{
    if (m_bootloaderDeviceId == id)
        return;
    m_bootloaderDeviceId = id;
    emit bootloaderDeviceIdChanged();
}

void DeviceWarehouse::setSerialNumberNotSupported(bool notSupported)
{
    if (m_serialNumberNotSupported == notSupported)
        return;
    m_serialNumberNotSupported = notSupported;
    emit serialNumberValidationFailed();
}

bool DeviceWarehouse::isInIdleState() const
{
    return m_devices.isEmpty() && m_pendingBootloaderDevices.isEmpty();
}

bool DeviceWarehouse::isTool(const Descriptor &descriptor)
{
    return descriptor.productName.startsWith(QLatin1String("TOOL"));
}

} // namespace Peltrax::Infrastructure
