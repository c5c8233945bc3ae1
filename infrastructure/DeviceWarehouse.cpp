#include "DeviceWarehouse.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>

namespace Peltrax::Infrastructure {

using Peltrax::Devices::PeltraxPID;

namespace {

constexpr auto connected = ConnectionState(0);
constexpr auto disconnected = ConnectionState(1);

PeltraxPID pid(int value)
{
    return PeltraxPID(value);
}

} // namespace

const QMap<QString, PeltraxPID> DeviceWarehouse::serialPrefixProductIds = {
    {QStringLiteral("PA"), pid(1)},  {QStringLiteral("AS"), pid(4)},  {QStringLiteral("PB"), pid(9)},
    {QStringLiteral("PC"), pid(11)}, {QStringLiteral("PD"), pid(15)}, {QStringLiteral("CE"), pid(16)},
    {QStringLiteral("PE"), pid(19)}, {QStringLiteral("PF"), pid(21)}, {QStringLiteral("BI"), pid(24)},
    {QStringLiteral("PG"), pid(28)}, {QStringLiteral("RO"), pid(30)}, {QStringLiteral("PH"), pid(31)},
    {QStringLiteral("LA"), pid(32)}, {QStringLiteral("JU"), pid(33)},
};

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

void DeviceWarehouse::handleDeviceConnectionEventMessageChanges(DeviceConnectionEventMessage message)
{
    QMutexLocker locker(&m_mutex);
    if (message.connectionState == 0)
        handleDevicePluggedIn(message.descriptor);
    else
        handleDevicePluggedOut(message.descriptor);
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
        auto found = m_devices.value(descriptor.serialNumber);
        if (!found)
            found = m_devices.value(descriptor.hardwareLocationPath);
        if (!found) {
            const auto key =
                m_devices.firstKeyWhere([&](Device *d) { return d->uniqueID() == descriptor.serialNumber; });
            if (key)
                found = m_devices.value(*key);
        }
        if (!found)
            return nullptr;
        device = *found;
        device->updateDescriptor(descriptor);
        // Keyed by the identity it has now: a device that was created in a chip vendor's bootloader
        // (keyed by its location path) is from here on found by its serial number.
        if (!descriptor.isOnPeltraxBootloaderMode)
            moveDevice(device, device->uniqueID());
    }
    device->setConnectionState(connected);
    return device;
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
    auto found = m_devices.value(descriptor.serialNumber);
    if (!found)
        found = m_devices.value(descriptor.hardwareLocationPath);
    if (!found) {
        const auto key = m_devices.firstKeyWhere(
            [&](Device *d) { return d->hardwareLocationPath() == descriptor.hardwareLocationPath; });
        if (key)
            found = m_devices.value(*key);
    }
    if (!found)
        return;
    (*found)->setConnectionState(disconnected);
    // A receiver may delete the device: it is not touched after this.
    emit deviceDisconnected(*found);
}

void DeviceWarehouse::applySerialNumber(const QString &uniqueID, const QString &value)
{
    // Only a device waiting in a chip vendor's bootloader takes a serial number; without one there
    // is no hardware the new device object could reach.
    if (!m_pendingBootloaderDevices.contains(uniqueID))
        return;
    const PeltraxPID productID =
        isAcceptableSerialNumber(value) ? retrieveProductIdFromSerialNumber(value) : pid(0);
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
    if (serialNumber.size() < 2)
        return pid(0);
    return serialPrefixProductIds.value(serialNumber.left(2).toUpper(), pid(0));
}

// What reaches a device as its serial number: printable ASCII of a bounded length.
bool DeviceWarehouse::isAcceptableSerialNumber(const QString &value)
{
    if (value.size() < 2 || value.size() > maxSerialNumberLength)
        return false;
    return std::all_of(value.begin(), value.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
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
