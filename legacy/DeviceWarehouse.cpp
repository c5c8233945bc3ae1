#include "DeviceWarehouse.h"

#include "DeliverInTurn.h"
#include "DeviceLogName.h"
#include "DeviceMatching.h"
#include "SerialNumbers.h"
#include "WendrixLogging.h"

#include <QDebug>
#include <QMutexLocker>
#include <QPointer>

#include <algorithm>

namespace Peltrax::Devices {

using Infrastructure::ConnectionState;
using Infrastructure::DeviceConnectionEventMessage;
namespace DeviceMatching = Kelvara::DeviceLogic::DeviceMatching;
namespace SerialNumbers = Kelvara::DeviceLogic::SerialNumbers;

namespace {

constexpr auto connected = ConnectionState(0);
constexpr auto disconnected = ConnectionState(1);

// The first device of the list by that name, a connected one before any that is away (which can
// do nothing); null when none has it.
PeltraxDevice *firstByName(const QList<PeltraxDevice *> &devices, const QString &name)
{
    PeltraxDevice *away = nullptr;
    for (PeltraxDevice *device : devices) {
        if (device->name() != name) {
            continue;
        }
        if (device->isConnected()) {
            return device;
        }
        if (away == nullptr) {
            away = device;
        }
    }
    return away;
}

} // namespace

DeviceWarehouse::DeviceWarehouse(Infrastructure::UsbEventFilter *events, DeviceFactory &factory,
                                 QObject *parent)
    : m_events(events)
{
    Q_UNUSED(factory)
    Q_UNUSED(parent)
    connect(m_events, &Infrastructure::UsbEventFilter::deviceConnectionChanged, this,
            &DeviceWarehouse::handleDeviceConnectionEventMessageChanges);
    enumerateConnectedDevices();
}

DeviceWarehouse::~DeviceWarehouse()
{
    {
        QMutexLocker locker(&m_mutex);
        m_devices.clear();
        m_devicesStandingElsewhere.clear();
        m_tools.clear();
    }
    m_pendingBootloaderDevices.clear();
    m_bootloaderDeviceId.clear();
    m_toolList.reset();
}

void DeviceWarehouse::enumerateConnectedDevices()
{
    const QList<Descriptor> present = m_events->enumerateAlreadyConnectedDevices();
    for (const Descriptor &descriptor : present) {
        if (isTool(descriptor)) {
            proceedWithToolCreation(descriptor);
        } else {
            proceedWithDeviceCreation(descriptor);
        }
    }
}

// Messages are handled one at a time: reading a reply waits in an event loop, in a receiver as in
// a host's own code, and a message that arrives there is handled after this one. No lock is held
// while a device or a signal runs a receiver's code, so a receiver (or a host timer that fires in
// such a loop) may look a device up, talk to it or delete it; the lock only keeps the tables whole
// for look-ups from other threads.
void DeviceWarehouse::handleDeviceConnectionEventMessageChanges(DeviceConnectionEventMessage message)
{
    Kelvara::DeviceLogic::deliverInTurn(m_waitingMessages, m_handlingMessage, std::move(message),
                                        [this](const DeviceConnectionEventMessage &next) {
                                            if (next.connectionState != 0) {
                                                handleDevicePluggedOut(next.descriptor);
                                            } else {
                                                handleDevicePluggedIn(next.descriptor);
                                            }
                                            settleDevicesStandingElsewhere();
                                        });
}

void DeviceWarehouse::handleDevicePluggedIn(const Descriptor &descriptor)
{
    if (isTool(descriptor)) {
        if (PeltraxDevice *known = m_tools.value(descriptor.serialNumber)) {
            known->updateDescriptor(descriptor);
            known->setConnectionState(connected);
        } else {
            proceedWithToolCreation(descriptor);
        }
        return;
    }
    // What an earlier arrival at this location reached is no longer there.
    m_bootloadersTakenByMark.remove(descriptor.hardwareLocationPath);
    if (reconnectKnownDevice(descriptor)) {
        return;
    }
    qCDebug(lcDiscovery) << Kelvara::DeviceLogic::nameDevice(
                                lcDiscoveryDevice(), Kelvara::DeviceLogic::DeviceLogName::of(descriptor))
                         << "create a new device in the system";
    proceedWithDeviceCreation(descriptor);
}

// Each step may run receivers that delete the device (through deleteDevice): none after that touches
// it.
bool DeviceWarehouse::reconnectKnownDevice(const Descriptor &descriptor)
{
    // A marked device that stands for a chip vendor's bootloader takes no other: that one waits as
    // any bootloader that no device takes.
    QPointer<PeltraxDevice> device = DeviceMatching::arriving(
        allDevices(), descriptor,
        [this](const PeltraxDevice *d) {
            return d->isDeviceOnSpecialCaseReboot() && !standsForBootloader(d);
        },
        [this](const PeltraxDevice *d) { return lastSeen(d); });
    if (device == nullptr) {
        return false;
    }
    const bool wasAway = !device->isConnected();
    device->updateDescriptor(descriptor);
    if (device == nullptr) {
        return true;
    }
    noteBootloaderTaken(device, descriptor, wasAway);
    // Under the identity it has now, which the update may have changed (a device first seen without a
    // serial number, or made in a chip vendor's bootloader, is known by its serial number from here on).
    if (!storeUnder(device, device->uniqueID())) {
        return true;
    }
    if (device->hardwareLocationPath() == descriptor.hardwareLocationPath) {
        noteSeen(device);
    }
    device->setConnectionState(connected);
    if (device != nullptr) {
        emit deviceConnected(device);
    }
    return true;
}

// A marked device keeps its own location when it takes a chip vendor's bootloader, on its own port
// or elsewhere, and stands for it until that bootloader leaves. One that was connected is on the bus
// itself: its own removal is what takes it away. One that was away, or arrives where it is, stands
// for no bootloader it took before.
void DeviceWarehouse::noteBootloaderTaken(PeltraxDevice *device, const Descriptor &descriptor, bool wasAway)
{
    if (wasAway || device->hardwareLocationPath() == descriptor.hardwareLocationPath) {
        m_bootloadersTakenByMark.removeIf([device](const auto &entry) { return entry.value() == device; });
    }
    if (descriptor.isOnBootloaderMode && wasAway && device->isDeviceOnSpecialCaseReboot()) {
        m_bootloadersTakenByMark.insert(descriptor.hardwareLocationPath, device);
    }
}

// Stores the device under key, dropping the entry that held it, so that no device is ever held
// under two keys (which would leave a stale pointer once it is deleted under one of them). Another
// device held under key went by the identity that is this device's now: it leaves (displace) before
// this one takes its key, so that no device is dropped from the table alive; unless it stands for
// a chip vendor's bootloader elsewhere, where it still is: it steps aside. False when a receiver of
// that departure deleted this device.
bool DeviceWarehouse::storeUnder(PeltraxDevice *device, const QString &key)
{
    QPointer<PeltraxDevice> stored = device;
    for (PeltraxDevice *other = m_devices.value(key); other != nullptr && other != device;
         other = m_devices.value(key)) {
        if (standsForBootloader(other)) {
            QMutexLocker locker(&m_mutex);
            m_devices.remove(key);
            m_devicesStandingElsewhere.append(other);
            continue;
        }
        displace(other);
        if (stored == nullptr) {
            return false;
        }
    }
    QMutexLocker locker(&m_mutex);
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
        if (it.value() == device) {
            m_devices.erase(it);
            break;
        }
    }
    m_devicesStandingElsewhere.removeAll(device);
    m_devices.insert(key, device);
    return true;
}

bool DeviceWarehouse::standsForBootloader(const PeltraxDevice *device) const
{
    return device->isConnected() &&
           std::any_of(m_bootloadersTakenByMark.cbegin(), m_bootloadersTakenByMark.cend(),
                       [device](const QPointer<PeltraxDevice> &taker) { return taker == device; });
}

// One that is still connected stays aside until its bootloader's removal reaches it.
void DeviceWarehouse::settleDevicesStandingElsewhere()
{
    const QList<QPointer<PeltraxDevice>> standing(m_devicesStandingElsewhere.cbegin(),
                                                  m_devicesStandingElsewhere.cend());
    for (const QPointer<PeltraxDevice> &device : standing) {
        if (device == nullptr || !m_devicesStandingElsewhere.contains(device)) {
            continue;
        }
        if (!m_devices.contains(device->uniqueID())) {
            QMutexLocker locker(&m_mutex);
            m_devicesStandingElsewhere.removeAll(device);
            m_devices.insert(device->uniqueID(), device);
        } else if (!device->isConnected()) {
            displace(device);
        }
    }
}

QList<PeltraxDevice *> DeviceWarehouse::allDevices() const
{
    return m_devices.values() + m_devicesStandingElsewhere;
}

quint64 DeviceWarehouse::lastSeen(const PeltraxDevice *device) const
{
    return m_lastSeen.value(device->uniqueID());
}

void DeviceWarehouse::noteSeen(const PeltraxDevice *device)
{
    m_lastSeen.insert(device->uniqueID(), ++m_sightings);
}

// A connected device is unplugged as a removal unplugs it, while it still holds its key, so that a
// receiver that deletes it by its uniqueID deletes this one; then it is deleted as deleteDevice
// deletes it, unless a receiver did.
void DeviceWarehouse::displace(PeltraxDevice *device)
{
    QPointer<PeltraxDevice> displaced = device;
    qCWarning(lcDiscovery) << "Another device goes by" << displaced->uniqueID()
                           << "now; the device known by it is dropped";
    if (displaced->isConnected()) {
        displaced->setConnectionState(disconnected);
        if (displaced != nullptr) {
            emit deviceDisconnected(displaced);
        }
    }
    if (displaced != nullptr) {
        discard(displaced);
    }
}

// Out of the table, then deleted.
void DeviceWarehouse::discard(PeltraxDevice *device)
{
    {
        QMutexLocker locker(&m_mutex);
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
            if (it.value() == device) {
                m_devices.erase(it);
                break;
            }
        }
        m_devicesStandingElsewhere.removeAll(device);
    }
    delete device;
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
    if (QPointer<PeltraxDevice> device = createDevice(descriptor)) {
        emit idleStateChanged();
        // A receiver of idleStateChanged may have deleted it.
        if (device != nullptr) {
            emit deviceConnected(device);
        }
    }
}

void DeviceWarehouse::proceedWithToolCreation(const Descriptor &descriptor)
{
    if (PeltraxDevice *tool = createTool(descriptor)) {
        emit toolConnected(tool);
    }
}

PeltraxDevice *DeviceWarehouse::createDevice(const Descriptor &descriptor)
{
    PeltraxDevice *device = m_factory.create(descriptor, this);
    if (device == nullptr || !storeUnder(device, device->uniqueID())) {
        return nullptr;
    }
    noteSeen(device);
    return device;
}

PeltraxDevice *DeviceWarehouse::createTool(const Descriptor &descriptor)
{
    PeltraxDevice *tool = m_factory.create(descriptor, this);
    if (tool == nullptr) {
        return nullptr;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_tools.insert(tool->uniqueID(), tool);
    }
    if (m_toolList.isNull()) {
        m_toolList = QSharedPointer<QList<PeltraxDevice *>>::create(m_tools.values());
    } else {
        m_toolList->append(tool);
    }
    return tool;
}

void DeviceWarehouse::handleDevicePluggedOut(const Descriptor &descriptor)
{
    if (m_pendingBootloaderDevices.remove(descriptor.hardwareLocationPath) > 0) {
        m_bootloaderDeviceId.clear();
        emit bootloaderDeviceIdChanged();
        emit idleStateChanged();
        return;
    }
    if (PeltraxDevice *tool = m_tools.value(descriptor.serialNumber)) {
        tool->setConnectionState(disconnected);
        return;
    }
    // A removal reaches the device that the arrival reached, whatever rule gave the arrival to it.
    QPointer<PeltraxDevice> device = descriptor.isOnBootloaderMode
                                         ? m_bootloadersTakenByMark.take(descriptor.hardwareLocationPath)
                                         : nullptr;
    if (device == nullptr) {
        device = DeviceMatching::leaving(allDevices(), descriptor);
    } else if (!device->isConnected()) {
        return;
    }
    if (device == nullptr) {
        return;
    }
    device->setConnectionState(disconnected);
    // A receiver may delete the device: it is not touched after this.
    if (device != nullptr) {
        emit deviceDisconnected(device);
    }
}

void DeviceWarehouse::applySerialNumber(const QString &uniqueID, const QString &value)
{
    // Only a device waiting in a chip vendor's bootloader takes a serial number; without one there is
    // no hardware the new device object could reach.
    if (!m_pendingBootloaderDevices.contains(uniqueID)) {
        return;
    }
    const PeltraxPID productID = SerialNumbers::isPrintableAscii(value, 2, maxSerialNumberLength)
                                     ? retrieveProductIdFromSerialNumber(value)
                                     : PeltraxPID(0);
    if (productID == PeltraxPID(0)) {
        m_serialNumberNotSupported = true;
        emit serialNumberValidationFailed();
        return;
    }
    const bool wasIdle = isInIdleState();
    Descriptor descriptor = m_pendingBootloaderDevices.take(uniqueID);
    m_bootloaderDeviceId.clear();
    emit bootloaderDeviceIdChanged();
    descriptor.productID = quint16(productID);
    descriptor.serialNumber = value.toUpper();
    descriptor.serialNumberEntered = true;
    QPointer<PeltraxDevice> device = createDevice(descriptor);
    if (wasIdle != isInIdleState()) {
        emit idleStateChanged();
    }
    if (device != nullptr) {
        emit deviceConnected(device);
    }
}

PeltraxPID DeviceWarehouse::retrieveProductIdFromSerialNumber(const QString &serialNumber)
{
    return PeltraxPID(SerialNumbers::productIdForPrefix(serialNumber));
}

void DeviceWarehouse::deleteDevice(QString uniqueID)
{
    // A receiver of the device's own signals during its update may ask by the identity the update
    // gave it, before the device is stored under it. A device standing elsewhere shares its identity
    // with the one under it: of the two, a host deletes the one that left; while both are connected,
    // the one under it, which getDeviceByID gives.
    PeltraxDevice *device = m_devices.value(uniqueID);
    const QList<PeltraxDevice *> candidates = device == nullptr       ? allDevices()
                                              : device->isConnected() ? m_devicesStandingElsewhere
                                                                      : QList<PeltraxDevice *>();
    const auto found = std::find_if(candidates.cbegin(), candidates.cend(), [&](const PeltraxDevice *d) {
        return d->uniqueID() == uniqueID && (device == nullptr || !d->isConnected());
    });
    if (found != candidates.cend()) {
        device = *found;
    }
    if (device == nullptr) {
        return;
    }
    discard(device);
    settleDevicesStandingElsewhere();
    emit idleStateChanged();
}

PeltraxDevice *DeviceWarehouse::getDeviceByID(QString uniqueID)
{
    QMutexLocker locker(&m_mutex);
    return m_devices.value(uniqueID);
}

PeltraxDevice *DeviceWarehouse::getDeviceByName(QString name)
{
    QMutexLocker locker(&m_mutex);
    return firstByName(allDevices(), name);
}

PeltraxDevice *DeviceWarehouse::getToolByID(QString uniqueID)
{
    QMutexLocker locker(&m_mutex);
    return m_tools.value(uniqueID);
}

PeltraxDevice *DeviceWarehouse::getToolByName(QString name)
{
    QMutexLocker locker(&m_mutex);
    return firstByName(m_tools.values(), name);
}

QSharedPointer<QList<PeltraxDevice *>> DeviceWarehouse::connectedTools()
{
    m_toolList = QSharedPointer<QList<PeltraxDevice *>>::create(m_tools.values());
    return m_toolList;
}

QList<PeltraxDevice *> DeviceWarehouse::connectedDevices()
{
    QMutexLocker locker(&m_mutex);
    return allDevices();
}

QString DeviceWarehouse::bootloaderDeviceId() const
{
    return m_bootloaderDeviceId;
}

void DeviceWarehouse::setBootloaderDeviceId(const QString &id)
{
    if (m_bootloaderDeviceId == id) {
        return;
    }
    m_bootloaderDeviceId = id;
    emit bootloaderDeviceIdChanged();
}

bool DeviceWarehouse::serialNumberNotSupported() const
{
    return m_serialNumberNotSupported;
}

void DeviceWarehouse::setSerialNumberNotSupported(bool notSupported)
{
    if (m_serialNumberNotSupported == notSupported) {
        return;
    }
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

} // namespace Peltrax::Devices
