#include "DeviceWarehouse.h"

#include "DeliverInTurn.h"
#include "DeviceIdentity.h"
#include "SerialNumbers.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>

namespace Peltrax::Infrastructure {

using Peltrax::Devices::PeltraxPID;
namespace SerialNumbers = Kelvara::DeviceLogic::SerialNumbers;

namespace {

constexpr auto connected = ConnectionState(0);
constexpr auto disconnected = ConnectionState(1);

PeltraxPID pid(int value)
{
    return PeltraxPID(value);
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
    // Made first, so that every deviceConnected is followed at once by connectedDevicesChanged.
    connect(this, &IDeviceWarehouse::deviceConnected, this, [this] { emit connectedDevicesChanged(); });
    enumerateConnectedDevices();
}

DeviceWarehouse::~DeviceWarehouse()
{
    const QList<Device *> devices = m_devices.values();
    m_devices.clear();
    for (Device *device : devices)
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

// The lock is held while a message is handled, its signals and their receivers included. A
// receiver that waits for a device's reply in an event loop may see the next message arrive there:
// that one is handled after this one, rather than waiting on the lock that this handling holds.
void DeviceWarehouse::handleDeviceConnectionEventMessageChanges(DeviceConnectionEventMessage message)
{
    Kelvara::DeviceLogic::deliverInTurn(m_waitingMessages, m_handlingMessage, std::move(message),
                                        [this](const DeviceConnectionEventMessage &next) {
                                            QMutexLocker locker(&m_mutex);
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
    if (Device *known = getAlreadyCreatedDeviceFromCollection(descriptor)) {
        emit deviceConnected(known);
        return;
    }
    qDebug() << "create a new device in the system";
    proceedWithDeviceCreation(descriptor);
}

DeviceWarehouse::Device *DeviceWarehouse::getAlreadyCreatedDeviceFromCollection(const Descriptor &descriptor)
{
    if (m_devices.isEmpty())
        return nullptr;
    Device *device = nullptr;
    if (descriptor.isOnBootloaderMode) {
        qDebug() << "find already created when bootloader mode ...";
        const auto key =
            m_devices.firstKeyWhere([&](Device *d) { return d->vendorID() == descriptor.vendorID; });
        if (!key)
            return nullptr;
        device = *m_devices.value(*key);
        moveDevice(device, descriptor.hardwareLocationPath);
        device->updateDescriptor(descriptor);
    } else {
        qDebug() << "find already created when peltrax mode ...";
        device = findDevice(descriptor, [&](Device *d) { return d->uniqueID() == descriptor.serialNumber; });
        if (!device)
            return nullptr;
        device->updateDescriptor(descriptor);
        // Keyed by the identity it has now: a device that was created in a chip vendor's bootloader
        // (keyed by its location path) is from here on found by its serial number.
        if (!descriptor.isOnPeltraxBootloaderMode)
            moveDevice(device, device->uniqueID());
    }
    device->setConnectionState(connected);
    return device;
}

// The device stored under the descriptor's serial number, else under its location path, else the
// first one for which pred holds; only ever one that the descriptor can name, since a serial number,
// a port and a HID node can all come back with another device.
DeviceWarehouse::Device *DeviceWarehouse::findDevice(const Descriptor &descriptor,
                                                     const std::function<bool(Device *)> &pred) const
{
    const auto namesIt = [&](Device *d) {
        return Kelvara::DeviceLogic::DeviceIdentity::mayBe(d->productID(), descriptor.productID,
                                                           descriptor.isOnBootloaderMode);
    };
    for (const QString &key : {descriptor.serialNumber, descriptor.hardwareLocationPath}) {
        if (const auto device = m_devices.value(key); device && namesIt(*device))
            return *device;
    }
    const auto key = m_devices.firstKeyWhere([&](Device *d) { return namesIt(d) && pred(d); });
    return key ? *m_devices.value(*key) : nullptr;
}

// Stores the device under key, dropping the entry that held it, so that no device is ever held
// under two keys (which would delete it twice) and no other device's entry is dropped. A device
// that keeps its key keeps its place in the table.
void DeviceWarehouse::moveDevice(Device *device, const QString &key)
{
    if (const auto oldKey = m_devices.firstKeyWhere([&](Device *d) { return d == device; })) {
        if (*oldKey == key)
            return;
        m_devices.take(*oldKey);
    }
    m_devices.insert(key, device);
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
    if (Device *device = createDevice(descriptor)) {
        emit idleStateChanged();
        emit deviceConnected(device);
    }
}

DeviceWarehouse::Device *DeviceWarehouse::createDevice(const Descriptor &descriptor)
{
    Device *device = m_factory->create(descriptor, this);
    if (device)
        m_devices.insert(device->uniqueID(), device);
    return device;
}

DeviceWarehouse::Device *DeviceWarehouse::createTool(const Descriptor &descriptor)
{
    Device *tool = m_factory->create(descriptor, this);
    if (tool)
        m_tools.insert(tool->uniqueID(), tool);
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
    Device *device = findDevice(
        descriptor, [&](Device *d) { return d->hardwareLocationPath() == descriptor.hardwareLocationPath; });
    if (!device)
        return;
    device->setConnectionState(disconnected);
    // A receiver may delete the device: it is not touched after this.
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
    Device *device = createDevice(descriptor);
    if (wasIdle != isInIdleState())
        emit idleStateChanged();
    if (device)
        emit deviceConnected(device);
}

PeltraxPID DeviceWarehouse::retrieveProductIdFromSerialNumber(const QString &serialNumber)
{
    return pid(SerialNumbers::productIdForPrefix(serialNumber));
}

void DeviceWarehouse::deleteDevice(QString uniqueID)
{
    auto key = m_devices.contains(uniqueID) ? std::optional<QString>(uniqueID) : std::nullopt;
    // A device that was re-keyed while away can sit under another key than its identity.
    if (!key)
        key = m_devices.firstKeyWhere([&](Device *d) { return d->uniqueID() == uniqueID; });
    if (!key)
        return;
    Device *device = *m_devices.take(*key);
    // An update worker may be inside an exchange with it: wait until it lets go.
    device->lease()->revoke();
    delete device;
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
    const auto key = m_devices.firstKeyWhere([&](Device *d) { return d->name() == name; });
    return key ? *m_devices.value(*key) : nullptr;
}

DeviceWarehouse::Device *DeviceWarehouse::getToolByID(QString uniqueID)
{
    QMutexLocker locker(&m_mutex);
    return m_tools.value(uniqueID).value_or(nullptr);
}

DeviceWarehouse::Device *DeviceWarehouse::getToolByName(QString name)
{
    QMutexLocker locker(&m_mutex);
    const auto key = m_tools.firstKeyWhere([&](Device *d) { return d->name() == name; });
    return key ? *m_tools.value(*key) : nullptr;
}

QList<DeviceWarehouse::Device *> DeviceWarehouse::connectedTools()
{
    return m_tools.values();
}

QList<DeviceWarehouse::Device *> DeviceWarehouse::connectedDevices()
{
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
