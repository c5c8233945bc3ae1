#include "UdevDeviceSystem.h"

#include "AccessHint.h"
#include "NativeDeviceMessage.h"
#include "PlatformLogging.h"
#include "UdevHidInterface.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace Kelvara::Platform {

namespace {

QString fromUdev(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// A serial number can stand in an instance ID only when it cannot be mistaken for the ID's
// separators; otherwise the port path identifies the device, as the system does for devices
// without a serial number.
bool usableInInstanceId(const QString &serial)
{
    if (serial.isEmpty())
        return false;
    return std::all_of(serial.begin(), serial.end(), [](QChar c) {
        const ushort u = c.unicode();
        return u > 0x20 && u < 0x7F && c != QLatin1Char('#') && c != QLatin1Char('\\') &&
               c != QLatin1Char('&');
    });
}

// Walks a udev list into the syspaths it names, sorted so that the tree order does not depend on
// how sysfs lists its directories.
QStringList syspaths(udev_enumerate *enumerate)
{
    QStringList paths;
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        paths.append(fromUdev(udev_list_entry_get_name(entry)));
    }
    paths.sort();
    return paths;
}

// The number the kernel gave this enumeration of a USB device on its bus, as text ("003" in an
// event, "3" in sysfs); empty when it is not known.
std::optional<int> enumerationNumber(const char *text)
{
    bool ok = false;
    const int number = fromUdev(text).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

QString UdevDeviceSystem::locationPath(udev_device *usbDevice)
{
    const QString location = fromUdev(udev_device_get_property_value(usbDevice, "ID_PATH"));
    return location.isEmpty() ? fromUdev(udev_device_get_syspath(usbDevice)) : location;
}

UdevDeviceSystem::UdevDeviceSystem(std::optional<quint16> hintVendorId)
    : m_udev(udev_new()), m_hintVendorId(hintVendorId)
{
    if (!m_udev)
        qCWarning(lcUdev) << "udev is not available: no USB device will be found";
}

UdevDeviceSystem::~UdevDeviceSystem() = default;

std::optional<UsbDeviceEntry> UdevDeviceSystem::entryFor(udev_device *device) const
{
    bool vendorOk = false;
    bool productOk = false;
    const uint vendor = fromUdev(udev_device_get_sysattr_value(device, "idVendor")).toUInt(&vendorOk, 16);
    const uint product = fromUdev(udev_device_get_sysattr_value(device, "idProduct")).toUInt(&productOk, 16);
    if (!vendorOk || !productOk)
        return std::nullopt;
    const QString serial = fromUdev(udev_device_get_sysattr_value(device, "serial"));
    const QString tail = usableInInstanceId(serial) ? serial : fromUdev(udev_device_get_sysname(device));

    UsbDeviceEntry entry;
    entry.instanceId = QStringLiteral("USB\\VID_%1&PID_%2\\%3")
                           .arg(vendor, 4, 16, QLatin1Char('0'))
                           .arg(product, 4, 16, QLatin1Char('0'))
                           .arg(tail)
                           .toUpper();
    entry.locationPaths = QStringList{locationPath(device)};
    entry.friendlyName = fromUdev(udev_device_get_sysattr_value(device, "product"));
    return entry;
}

void UdevDeviceSystem::remember(const QString &syspath, const UsbDeviceEntry &entry)
{
    SeenDevice *device = seen(syspath, entry.instanceId);
    if (device)
        device->entry = entry;
    else
        device = &*m_seen.insert(m_seen.end(), {syspath, entry});
    device->lastSeen = ++m_seenClock;
}

UdevDeviceSystem::SeenDevice *UdevDeviceSystem::seen(const QString &syspath, const QString &instanceId)
{
    auto it = std::find_if(m_seen.begin(), m_seen.end(), [&](const SeenDevice &d) {
        return d.syspath == syspath && d.entry.instanceId == instanceId;
    });
    return it == m_seen.end() ? nullptr : &*it;
}

std::optional<QList<UsbDeviceEntry>> UdevDeviceSystem::usbDevices(DeviceSetScope scope)
{
    if (!m_udev)
        return std::nullopt;
    UdevHandle<udev_enumerate> enumerate(udev_enumerate_new(m_udev.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "usb") < 0 ||
        udev_enumerate_add_match_property(enumerate.get(), "DEVTYPE", "usb_device") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return std::nullopt;

    QList<UsbDeviceEntry> present;
    for (const QString &path : syspaths(enumerate.get())) {
        UdevHandle<udev_device> device = deviceAt(path);
        if (!device)
            continue;
        if (auto entry = entryFor(device.get())) {
            remember(path, *entry);
            if (!m_leavingNext.contains(path))
                m_leavingNext.insert(
                    path, {entry->instanceId,
                           enumerationNumber(udev_device_get_sysattr_value(device.get(), "devnum"))});
            present.append(*entry);
        }
    }
    if (scope == DeviceSetScope::Present)
        return present;
    if (m_removing) {
        if (SeenDevice *leaving = seen(m_removing->first, m_removing->second))
            leaving->lastSeen = ++m_seenClock;
    }

    // One record per instance ID, its newest, so that a removal finds where the device was last.
    QList<UsbDeviceEntry> all;
    all.reserve(int(m_seen.size()));
    for (const SeenDevice &device : m_seen) {
        const bool superseded = std::any_of(m_seen.begin(), m_seen.end(), [&](const SeenDevice &other) {
            return other.entry.instanceId == device.entry.instanceId && other.lastSeen > device.lastSeen;
        });
        if (!superseded)
            all.append(device.entry);
    }
    return all;
}

bool UdevDeviceSystem::instanceId(const UsbDeviceEntry &entry, int bufferChars, QString *id) const
{
    if (entry.instanceId.isEmpty() || entry.instanceId.size() + 1 > bufferChars)
        return false;
    *id = entry.instanceId;
    return true;
}

QStringList UdevDeviceSystem::property(const UsbDeviceEntry &entry, DeviceProperty property) const
{
    switch (property) {
    case DeviceProperty::LocationPaths:
        return entry.locationPaths;
    case DeviceProperty::FriendlyName:
        return entry.friendlyName.isEmpty() ? QStringList() : QStringList{entry.friendlyName};
    }
    return {};
}

TreeResult UdevDeviceSystem::locateNode(const QString &instanceId, DevNode *node)
{
    if (!m_udev)
        return TreeResult::Failure;
    // What was seen is refreshed by every enumeration, which precedes every search; enumerate again
    // only for an ID not seen yet. A port where it was seen may hold another device by now.
    for (int pass = 0; pass < 2; ++pass) {
        for (const SeenDevice &device : m_seen) {
            if (device.entry.instanceId != instanceId)
                continue;
            UdevHandle<udev_device> present = deviceAt(device.syspath);
            const auto entry = present ? entryFor(present.get()) : std::nullopt;
            if (entry && entry->instanceId == instanceId) {
                *node = device.syspath;
                return TreeResult::Success;
            }
        }
        if (pass == 0 && !usbDevices(DeviceSetScope::Present))
            return TreeResult::Failure;
    }
    return TreeResult::NoSuchDevNode;
}

std::optional<QStringList> UdevDeviceSystem::children(const QString &syspath) const
{
    if (!m_udev)
        return std::nullopt;
    UdevHandle<udev_device> parent = deviceAt(syspath);
    if (!parent)
        return std::nullopt;
    UdevHandle<udev_enumerate> enumerate(udev_enumerate_new(m_udev.get()));
    if (!enumerate || udev_enumerate_add_match_parent(enumerate.get(), parent.get()) < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return std::nullopt;
    QStringList direct;
    for (const QString &path : syspaths(enumerate.get())) {
        UdevHandle<udev_device> device = deviceAt(path);
        udev_device *up = device ? udev_device_get_parent(device.get()) : nullptr;
        if (up && fromUdev(udev_device_get_syspath(up)) == syspath)
            direct.append(path);
    }
    return direct;
}

TreeResult UdevDeviceSystem::firstChild(const DevNode &node, DevNode *child)
{
    const auto below = children(node);
    if (!below)
        return TreeResult::InvalidDevNode;
    if (below->isEmpty())
        return TreeResult::NoSuchDevNode;
    *child = below->first();
    return TreeResult::Success;
}

TreeResult UdevDeviceSystem::nextSibling(const DevNode &node, DevNode *sibling)
{
    if (!m_udev)
        return TreeResult::InvalidDevNode;
    UdevHandle<udev_device> device = deviceAt(node);
    if (!device)
        return TreeResult::InvalidDevNode;
    udev_device *parent = udev_device_get_parent(device.get());
    if (!parent)
        return TreeResult::NoSuchDevNode;
    const auto level = children(fromUdev(udev_device_get_syspath(parent)));
    if (!level)
        return TreeResult::InvalidDevNode;
    const int at = int(level->indexOf(node));
    if (at < 0 || at + 1 >= level->size())
        return TreeResult::NoSuchDevNode;
    *sibling = level->at(at + 1);
    return TreeResult::Success;
}

TreeResult UdevDeviceSystem::deviceId(const DevNode &node, int bufferChars, QString *id)
{
    if (node.isEmpty())
        return TreeResult::InvalidDevNode;
    if (node.size() + 1 > bufferChars)
        return TreeResult::BufferSmall;
    *id = node;
    return TreeResult::Success;
}

UdevHandle<udev_device> UdevDeviceSystem::deviceAt(const QString &syspath) const
{
    return UdevHandle<udev_device>(
        udev_device_new_from_syspath(m_udev.get(), syspath.toLocal8Bit().constData()));
}

QStringList UdevDeviceSystem::hidrawNodes(const QString &syspath)
{
    QStringList nodes;
    UdevHandle<udev_device> parent = deviceAt(syspath);
    UdevHandle<udev_enumerate> enumerate(udev_enumerate_new(m_udev.get()));
    if (!parent || !enumerate || udev_enumerate_add_match_parent(enumerate.get(), parent.get()) < 0 ||
        udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return nodes;
    for (const QString &path : syspaths(enumerate.get())) {
        UdevHandle<udev_device> device = deviceAt(path);
        const QString devnode = device ? fromUdev(udev_device_get_devnode(device.get())) : QString();
        if (!devnode.isEmpty()) {
            nodes.append(devnode);
            m_hidrawSyspaths.insert(devnode, path);
        }
    }
    return nodes;
}

TreeResult UdevDeviceSystem::hidInterfaceListSize(const QString &deviceId, int *chars)
{
    QStringList nodes;
    const TreeResult result = hidInterfaceList(deviceId, &nodes);
    if (result != TreeResult::Success)
        return result;
    int total = 1;
    for (const QString &node : nodes)
        total += int(node.size()) + 1;
    *chars = total;
    return TreeResult::Success;
}

TreeResult UdevDeviceSystem::hidInterfaceList(const QString &deviceId, QStringList *paths)
{
    if (!m_udev)
        return TreeResult::Failure;
    if (!deviceAt(deviceId))
        return TreeResult::NoSuchDevNode;
    *paths = hidrawNodes(deviceId);
    return TreeResult::Success;
}

int UdevDeviceSystem::errorCode(TreeResult result) const
{
    switch (result) {
    case TreeResult::Success:
        return 0;
    case TreeResult::InvalidDevNode:
    case TreeResult::NoSuchDevNode:
        return ENODEV;
    case TreeResult::BufferSmall:
        return ENOBUFS;
    case TreeResult::Failure:
        return EIO;
    }
    return EIO;
}

std::unique_ptr<IHidInterface> UdevDeviceSystem::openHidInterface(const QString &path, int *error)
{
    *error = ENODEV;
    if (!m_udev)
        return nullptr;
    // Interfaces are opened by the paths the interface list gave, which noted their sysfs devices.
    const auto known = m_hidrawSyspaths.constFind(path);
    if (known == m_hidrawSyspaths.constEnd())
        return nullptr;
    UdevHandle<udev_device> device = deviceAt(*known);
    if (!device || fromUdev(udev_device_get_devnode(device.get())) != path)
        return nullptr;
    hintIfInaccessible(path, device.get());
    *error = 0;
    return std::make_unique<UdevHidInterface>(std::move(device));
}

int UdevDeviceSystem::nodeAccessError(const QString &nodePath) const
{
    return ::access(QFile::encodeName(nodePath).constData(), R_OK | W_OK) == 0 ? 0 : errno;
}

// Discovery reads sysfs only, but the device object will open the node: say now how to fix an
// access that would fail then. Only the maker's nodes are covered by the rule, and the search asks
// for the same node again on each of its tries.
void UdevDeviceSystem::hintIfInaccessible(const QString &nodePath, udev_device *hidraw)
{
    if (!m_hintVendorId)
        return;
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device");
    if (!usb)
        return;
    bool ok = false;
    const uint vendor = fromUdev(udev_device_get_sysattr_value(usb, "idVendor")).toUInt(&ok, 16);
    const QString usbSyspath = fromUdev(udev_device_get_syspath(usb));
    if (!ok || vendor != *m_hintVendorId || m_hinted.contains(usbSyspath))
        return;
    if (AccessHint::logIfPermissionError(nodePath, nodeAccessError(nodePath)))
        m_hinted.insert(usbSyspath);
}

bool UdevDeviceSystem::registerDeviceNotifications()
{
    if (m_notifier)
        return true;
    if (!m_udev || !QCoreApplication::instance())
        return false;
    UdevHandle<udev_monitor> monitor(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
    if (!monitor || !applyFilter(monitor.get()) || udev_monitor_enable_receiving(monitor.get()) < 0)
        return false;
    const int fd = udev_monitor_get_fd(monitor.get());
    if (fd < 0)
        return false;
    m_monitor = std::move(monitor);
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { receiveEvents(); });
    // Ports enumerated before the monitor listened may have changed hands unseen: their next
    // removals stand for the devices there now.
    if (!m_leavingNext.isEmpty()) {
        m_leavingNext.clear();
        usbDevices(DeviceSetScope::Present);
    }
    return true;
}

void UdevDeviceSystem::setHidNodeNotifications(bool on)
{
    if (on == m_hidNodeNotifications)
        return;
    m_hidNodeNotifications = on;
    if (m_monitor && (udev_monitor_filter_remove(m_monitor.get()) < 0 || !applyFilter(m_monitor.get()) ||
                      udev_monitor_filter_update(m_monitor.get()) < 0))
        qCWarning(lcUdev) << "the udev monitor's filter could not be changed: HID nodes"
                          << (on ? "appearing are not seen at once" : "go on being reported");
}

bool UdevDeviceSystem::applyFilter(udev_monitor *monitor) const
{
    return udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device") >= 0 &&
           (!m_hidNodeNotifications ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) >= 0);
}

QString UdevDeviceSystem::interfaceName(const QString &instanceId)
{
    QString name = instanceId;
    name.replace(QLatin1Char('\\'), QLatin1Char('#'));
    return QStringLiteral("\\\\?\\") + name + QLatin1Char('#') + usbDeviceInterfaceClass;
}

void UdevDeviceSystem::receiveEvents()
{
    // The monitor's socket does not block: take every event that is queued.
    while (UdevHandle<udev_device> device{udev_monitor_receive_device(m_monitor.get())}) {
        const QString action = fromUdev(udev_device_get_action(device.get()));
        if (fromUdev(udev_device_get_subsystem(device.get())) == QLatin1String("hidraw")) {
            if (action == QLatin1String("add"))
                deliverHidNode(device.get());
            continue;
        }
        const QString syspath = fromUdev(udev_device_get_syspath(device.get()));
        // The event's own enumeration number; the device's attributes, by contrast, are read from
        // sysfs, which holds whatever stands at its path by now.
        const auto enumeration = enumerationNumber(udev_device_get_property_value(device.get(), "DEVNUM"));
        if (action == QLatin1String("add")) {
            // A device that left before its arrival is handled may have given its port to the next
            // one, which is announced by its own arrival: this one is not announced at all.
            const auto present = enumerationNumber(udev_device_get_sysattr_value(device.get(), "devnum"));
            if (enumeration && present && *enumeration != *present)
                continue;
            const auto entry = entryFor(device.get());
            if (!entry)
                continue;
            remember(syspath, *entry);
            m_leavingNext.insert(syspath, {entry->instanceId, enumeration});
            deliver(deviceArrival, entry->instanceId);
        } else if (action == QLatin1String("remove")) {
            // The kernel removes a port's device before the next one arrives there, so this is the
            // device of the port's last arrival, whatever an enumeration found there since; unless
            // it is the removal of a device whose arrival was not announced.
            const auto leaving = m_leavingNext.constFind(syspath);
            if (leaving == m_leavingNext.constEnd() ||
                (enumeration && leaving->enumeration && *enumeration != *leaving->enumeration))
                continue;
            const QString instanceId = m_leavingNext.take(syspath).instanceId;
            SeenDevice *known = instanceId.isEmpty() ? nullptr : seen(syspath, instanceId);
            if (!known)
                continue;
            known->lastSeen = ++m_seenClock;
            const auto outer = std::exchange(m_removing, std::make_pair(syspath, instanceId));
            deliver(deviceRemoveComplete, instanceId);
            m_removing = outer;
        }
    }
}

// udev sends a node's add once its rules ran, the access rule included, and after its USB device's
// add: a search that waits for the device's HID interface can open the node from now on.
void UdevDeviceSystem::deliverHidNode(udev_device *hidraw)
{
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device");
    if (const auto entry = usb ? entryFor(usb) : std::nullopt)
        deliver(hidInterfaceArrival, entry->instanceId);
}

void UdevDeviceSystem::deliver(quintptr change, const QString &instanceId)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    const DeviceBroadcast broadcast{deviceTypeInterface, interfaceName(instanceId)};
    NativeDeviceMessage message{deviceChangeMessage, change, &broadcast};
    qintptr result = 0;
    dispatcher->filterNativeEvent(deviceMessageEventType, &message, &result);
}

} // namespace Kelvara::Platform
