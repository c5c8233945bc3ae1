/*
 * Answers the device-system interface entirely from two in-memory stores: a list of USB devices
 * with presence and readability flags, and a hash of tree nodes keyed by ID. Each USB device's
 * tree node is keyed by its instance ID, so locateNode can map an instance ID straight to a node.
 * Child nodes carry their HID interfaces. The setters shape that state before a test, and the
 * overrides read it back while recording locate, list and open calls in order in calls.
 */
#include "MemoryDeviceSystem.h"

namespace Kelvara::Testing {

namespace {

class MemoryHidInterface : public IHidInterface
{
public:
    // Holds its own copy of the interface record, so later changes to the system do not reach an
    // interface that is already open.
    explicit MemoryHidInterface(const MemoryDeviceSystem::Interface &interface) : m_interface(interface) {}
    std::optional<quint16> usagePage() const override { return m_interface.usagePage; }
    std::optional<QString> productString(int bufferBytes) const override
    {
        return fit(m_interface.product, bufferBytes);
    }
    std::optional<QString> serialNumberString(int bufferBytes) const override
    {
        return fit(m_interface.serial, bufferBytes);
    }

private:
    static std::optional<QString> fit(const std::optional<QString> &text, int bufferBytes)
    {
        if (!text)
            return std::nullopt;
        // Treats the buffer as two bytes per character with one character kept for the terminator:
        // 10 bytes give at most 4 characters, and a buffer under 2 bytes gives an empty string
        // rather than a negative count.
        return text->left(qMax(0, bufferBytes / 2 - 1));
    }

    MemoryDeviceSystem::Interface m_interface;
};

} // namespace

void MemoryDeviceSystem::addUsbDevice(const QString &instanceId, const QString &locationPath,
                                      const QString &friendlyName, bool present)
{
    UsbDevice device;
    device.entry.instanceId = instanceId;
    if (!locationPath.isEmpty())
        device.entry.locationPaths = QStringList{locationPath};
    device.entry.friendlyName = friendlyName;
    device.present = present;
    m_usb.append(device);
    // insert replaces any node already under this ID, so adding a device a second time drops its
    // children and interfaces.
    m_nodes.insert(instanceId, Node{});
}

void MemoryDeviceSystem::setPresent(const QString &instanceId, bool present)
{
    // Updates every entry with this ID, not just the first.
    for (UsbDevice &device : m_usb)
        if (device.entry.instanceId == instanceId)
            device.present = present;
}

void MemoryDeviceSystem::setInstanceIdReadable(const QString &instanceId, bool readable)
{
    for (UsbDevice &device : m_usb)
        if (device.entry.instanceId == instanceId)
            device.idReadable = readable;
}

void MemoryDeviceSystem::addNode(const QString &parent, const QString &id)
{
    Node node;
    node.parent = parent;
    m_nodes.insert(id, node);
    // operator[] creates the parent node if it is missing; the child's parent field is what
    // nextSibling uses to find its level.
    m_nodes[parent].children.append(id);
}

void MemoryDeviceSystem::setNodeIdReadable(const QString &id, bool readable)
{
    m_nodes[id].idReadable = readable;
}

void MemoryDeviceSystem::addInterface(const QString &node, const Interface &interface)
{
    m_nodes[node].interfaces.append(interface);
}

void MemoryDeviceSystem::setListResults(const QString &node, TreeResult size, TreeResult list)
{
    m_nodes[node].sizeResult = size;
    m_nodes[node].listResult = list;
}

std::optional<QList<UsbDeviceEntry>> MemoryDeviceSystem::usbDevices(DeviceSetScope scope)
{
    if (failEnumeration)
        return std::nullopt;
    QList<UsbDeviceEntry> entries;
    for (const UsbDevice &device : m_usb) {
        // AllEverSeen also lists devices marked absent; the other scope skips them.
        if (scope == DeviceSetScope::AllEverSeen || device.present) {
            UsbDeviceEntry entry = device.entry;
            if (!device.idReadable)
                entry.instanceId.clear();
            entries.append(entry);
        }
    }
    return entries;
}

bool MemoryDeviceSystem::instanceId(const UsbDeviceEntry &entry, int bufferChars, QString *id) const
{
    // One character more than the ID is needed for the terminator: "ABC" needs a buffer of 4.
    if (entry.instanceId.isEmpty() || entry.instanceId.size() + 1 > bufferChars)
        return false;
    *id = entry.instanceId;
    return true;
}

QStringList MemoryDeviceSystem::property(const UsbDeviceEntry &entry, DeviceProperty property) const
{
    if (property == DeviceProperty::LocationPaths)
        return entry.locationPaths;
    // Any property other than LocationPaths is answered with the friendly name.
    return entry.friendlyName.isEmpty() ? QStringList() : QStringList{entry.friendlyName};
}

TreeResult MemoryDeviceSystem::locateNode(const QString &instanceId, DevNode *node)
{
    calls.append(QStringLiteral("locate ") + instanceId);
    if (!m_nodes.contains(instanceId))
        return TreeResult::NoSuchDevNode;
    *node = instanceId;
    return TreeResult::Success;
}

TreeResult MemoryDeviceSystem::firstChild(const DevNode &node, DevNode *child)
{
    const auto it = m_nodes.constFind(node);
    if (it == m_nodes.constEnd())
        return TreeResult::InvalidDevNode;
    // An unknown node is InvalidDevNode, while a known node without children is NoSuchDevNode.
    if (it->children.isEmpty())
        return TreeResult::NoSuchDevNode;
    *child = it->children.first();
    return TreeResult::Success;
}

TreeResult MemoryDeviceSystem::nextSibling(const DevNode &node, DevNode *sibling)
{
    const auto it = m_nodes.constFind(node);
    if (it == m_nodes.constEnd())
        return TreeResult::InvalidDevNode;
    // A node whose parent has no entry gets an empty level, so indexOf gives -1 and the result is
    // NoSuchDevNode.
    const QStringList &level = m_nodes.value(it->parent).children;
    const int at = int(level.indexOf(node));
    if (at < 0 || at + 1 >= level.size())
        return TreeResult::NoSuchDevNode;
    *sibling = level.at(at + 1);
    return TreeResult::Success;
}

TreeResult MemoryDeviceSystem::deviceId(const DevNode &node, int bufferChars, QString *id)
{
    const auto it = m_nodes.constFind(node);
    if (it == m_nodes.constEnd() || !it->idReadable)
        return TreeResult::InvalidDevNode;
    if (node.size() + 1 > bufferChars)
        return TreeResult::BufferSmall;
    *id = node;
    return TreeResult::Success;
}

TreeResult MemoryDeviceSystem::hidInterfaceListSize(const QString &deviceId, int *chars)
{
    // This "list " entry is what the scenarios count to check how many tries were made.
    calls.append(QStringLiteral("list ") + deviceId);
    const Node node = m_nodes.value(deviceId);
    if (node.sizeResult != TreeResult::Success)
        return node.sizeResult;
    // Sized as a double-terminated list, with one character per path plus its terminator and one
    // more at the end: a single path "/dev/hidraw3" gives 1 + 13 = 14. An unknown ID reads a
    // default node and gives 1.
    int total = 1;
    for (const Interface &interface : node.interfaces)
        total += int(interface.path.size()) + 1;
    *chars = total;
    return TreeResult::Success;
}

TreeResult MemoryDeviceSystem::hidInterfaceList(const QString &deviceId, QStringList *paths)
{
    const Node node = m_nodes.value(deviceId);
    if (node.listResult != TreeResult::Success)
        return node.listResult;
    paths->clear();
    for (const Interface &interface : node.interfaces)
        paths->append(interface.path);
    return TreeResult::Success;
}

int MemoryDeviceSystem::errorCode(TreeResult result) const
{
    return int(result) + 1000;
}

std::unique_ptr<IHidInterface> MemoryDeviceSystem::openHidInterface(const QString &path, int *error)
{
    calls.append(QStringLiteral("open ") + path);
    // With several interfaces on one path, which one is found first depends on hash order.
    for (const Node &node : std::as_const(m_nodes)) {
        for (const Interface &interface : node.interfaces) {
            if (interface.path != path)
                continue;
            *error = interface.openError;
            if (interface.openError)
                return nullptr;
            return std::make_unique<MemoryHidInterface>(interface);
        }
    }
    *error = 2;
    return nullptr;
}

bool MemoryDeviceSystem::registerDeviceNotifications()
{
    // Counts every attempt, including the ones made to fail.
    ++registrations;
    return !failRegistration;
}

} // namespace Kelvara::Testing
