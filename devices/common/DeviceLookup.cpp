/*
 * Finds supported devices and their HID interfaces through IDeviceSystem and IClock rather than
 * direct platform calls. parseIds reads the vendor and product IDs from an instance ID or a
 * broadcast name and classifies them, and device properties fill in the location path and the
 * name. The HID path is found by walking the device tree below a located node, depth first, and
 * opening each HID interface to read its usage page; the first supported interface gives the path,
 * product string and serial number. registerDeviceNotifications returns a growing delay while
 * registration fails.
 */
#include "DeviceLookup.h"

#include "CommonLogging.h"
#include "DeviceLogName.h"

#include <QDebug>
#include <QRegularExpression>

namespace Kelvara::DeviceLogic::DeviceLookup {

using namespace Kelvara::Platform;

namespace {

// Buffer sizes handed to the system's string queries.
constexpr int instanceIdBufferChars = 200;
constexpr int productStringBufferBytes = 254;
constexpr int serialStringBufferBytes = 512;
constexpr int firstHidSearchWaitMs = 500;
constexpr int hidSearchWaitStepMs = 250;
constexpr int firstRegistrationRetryMs = 1000;
// Upper bound of the registration retry delay, reached as the delay doubles from
// firstRegistrationRetryMs.
constexpr int longestRegistrationRetryMs = 30000;

enum class DeviceClass
{
    Unsupported,
    Plain,
    PeltraxBootloader,
    OtherVendorBootloader
};

DeviceClass classify(quint16 vendorID, quint16 productID)
{
    // The support check comes first, so the vendor rules below only ever see supported vendors.
    if (isDeviceNotSupported(vendorID, productID))
        return DeviceClass::Unsupported;
    if (vendorID == PELTRAX_VENDOR_ID)
        return productID == PELTRAX_BOOTLOADER_PRODUCT_ID ? DeviceClass::PeltraxBootloader
                                                          : DeviceClass::Plain;
    // For vendor 0x0483, only product 0xDF11 is a bootloader. Every other supported vendor that is
    // not PELTRAX_VENDOR_ID is always classed as another vendor's bootloader.
    if (vendorID == 0x0483)
        return productID == 0xDF11 ? DeviceClass::OtherVendorBootloader : DeviceClass::Plain;
    return DeviceClass::OtherVendorBootloader;
}

// The vendor and product ID named in text and their class; false when the text names none or the
// vendor is not supported. Text that is not hexadecimal reads as 0.
bool parseIds(const QString &text, FoundDevice &device)
{
    // Compiled once. \w+ stops at a backslash or '&', and toULongLong gives 0 on non-hexadecimal
    // text. Values wider than 16 bits are cut by the quint16 cast; for example, "12345" becomes
    // 0x2345.
    static const QRegularExpression pattern(QStringLiteral("VID_(\\w+)&PID_(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    device.vendorID = quint16(match.captured(1).toULongLong(nullptr, 16));
    device.productID = quint16(match.captured(2).toULongLong(nullptr, 16));
    const DeviceClass deviceClass = classify(device.vendorID, device.productID);
    // At most one of the two bootloader flags is set.
    device.isOnBootloaderMode = deviceClass == DeviceClass::OtherVendorBootloader;
    device.isOnPeltraxBootloaderMode = deviceClass == DeviceClass::PeltraxBootloader;
    return deviceClass != DeviceClass::Unsupported;
}

} // namespace

void takeHidInterface(FoundDevice &device, const HidInterface &hid)
{
    // The interface's product string replaces any name taken from the device properties.
    device.productName = hid.productString;
    device.hidPath = hid.path;
    device.serialNumber = hid.serialNumber;
}

bool searchesHidInterface(const FoundDevice &device)
{
    // Only devices classed as another vendor's bootloader are skipped; the maker's bootloader is
    // still searched.
    return !device.isOnBootloaderMode;
}

bool isDeviceNotSupported(quint16 vendorID, quint16)
{
    // The product ID is ignored: support depends on the vendor alone.
    return vendorID != PELTRAX_VENDOR_ID && vendorID != 0x04B4 && vendorID != 0x095D && vendorID != 0x0A5C &&
           vendorID != 0x0483;
}

bool isDeviceUsagePageSupported(quint16 usagePage)
{
    return usagePage == PELTRAX_GENERAL_USAGE_PAGE || usagePage == PELTRAX_JUNIPER_USAGE_PAGE;
}

HidInterface returnHIDInfo(IDeviceSystem &system, IClock &clock, const QString &instanceId)
{
    DevNode node;
    // The node is located once and reused for every try, unlike tryHidInterface.
    system.locateNode(instanceId, &node);
    HidInterface info;
    for (int attempt = 1; attempt <= hidSearchTries; ++attempt) {
        info = traverseTree(system, node);
        if (!info.path.isEmpty())
            return info;
        // The waits grow from try to try (see hidSearchWait).
        clock.sleep(hidSearchWait(attempt));
    }
    return info;
}

// Located anew for each try: the port may hold another device by the time a try runs.
HidInterface tryHidInterface(IDeviceSystem &system, const QString &instanceId)
{
    DevNode node;
    system.locateNode(instanceId, &node);
    return traverseTree(system, node);
}

std::chrono::milliseconds hidSearchWait(int failedTry)
{
    // failedTry 1 waits 500 ms, 2 waits 750 ms, 3 waits 1000 ms.
    return std::chrono::milliseconds(firstHidSearchWaitMs + hidSearchWaitStepMs * (failedTry - 1));
}

HidInterface traverseTree(IDeviceSystem &system, const DevNode &node)
{
    DevNode child;
    QString id;
    // If the first child or its ID cannot be had, the whole subtree counts as empty.
    if (system.firstChild(node, &child) != TreeResult::Success ||
        system.deviceId(child, instanceIdBufferChars, &id) != TreeResult::Success)
        return {};
    HidInterface info = retrieveSupportedHIDInterface(system, id);
    // Depth first: a child's own interfaces are checked, then its subtree, before its next sibling
    // is tried.
    if (info.path.isEmpty())
        info = traverseTree(system, child);
    while (info.path.isEmpty()) {
        DevNode sibling;
        if (system.nextSibling(child, &sibling) != TreeResult::Success)
            break;
        child = sibling;
        // A sibling whose ID cannot be read is skipped along with its subtree, and the walk moves
        // to the next sibling.
        if (system.deviceId(child, instanceIdBufferChars, &id) != TreeResult::Success)
            continue;
        info = retrieveSupportedHIDInterface(system, id);
        if (info.path.isEmpty())
            info = traverseTree(system, child);
    }
    return info;
}

HidInterface retrieveSupportedHIDInterface(IDeviceSystem &system, const QString &deviceId)
{
    int size = 0;
    TreeResult result = system.hidInterfaceListSize(deviceId, &size);
    // Both list calls must succeed. A failure is logged at debug level, with the device ID shown
    // as its location, and gives an empty result.
    if (result != TreeResult::Success) {
        qCDebug(lcLookup).noquote().nospace()
            << nameDevice(lcLookupDevice(), {QString(), deviceId, QString()})
            << "error from retrieveSupportedHIDInterface A :: " << system.errorCode(result);
        return {};
    }
    QStringList paths;
    result = system.hidInterfaceList(deviceId, &paths);
    if (result != TreeResult::Success) {
        qCDebug(lcLookup).noquote().nospace()
            << nameDevice(lcLookupDevice(), {QString(), deviceId, QString()})
            << "error from retrieveSupportedHIDInterface B :: " << system.errorCode(result);
        return {};
    }
    for (const QString &path : std::as_const(paths)) {
        quint16 usagePage = 0;
        HidInterface info;
        // A path that cannot be opened keeps usage page 0. Strings that cannot be read stay empty.
        // The opened interface is released at the end of this block.
        if (const auto device = open_device(system, path)) {
            usagePage = device->usagePage().value_or(0);
            info.productString = device->productString(productStringBufferBytes).value_or(QString());
            info.serialNumber = device->serialNumberString(serialStringBufferBytes).value_or(QString());
        }
        // The first path with a supported usage page wins, along with the strings read from it.
        if (isDeviceUsagePageSupported(usagePage)) {
            info.path = path;
            return info;
        }
    }
    return {};
}

std::unique_ptr<IHidInterface> open_device(IDeviceSystem &system, const QString &path)
{
    int error = 0;
    auto device = system.openHidInterface(path, &error);
    // Null is returned after a debug line that names the path as the HID node, so callers must
    // check for it.
    if (!device) {
        qCDebug(lcLookup).noquote().nospace() << nameDevice(lcLookupDevice(), {QString(), QString(), path})
                                              << " error when opening a device :: " << error;
    }
    return device;
}

QString getDeviceProperty(const IDeviceSystem &system, const UsbDeviceEntry &entry, DeviceProperty property)
{
    const QStringList values = system.property(entry, property);
    // Only the first value is used; a property with no values gives an empty string.
    return values.isEmpty() ? QString() : values.first();
}

QString broadcastName(const DeviceBroadcast &broadcast)
{
    QString name = broadcast.name.toUpper();
    // For example, "usb#vid_1234&pid_5678#abc" becomes "USB\VID_1234&PID_5678\ABC", the form of an
    // instance ID.
    name.replace(QLatin1Char('#'), QLatin1Char('\\'));
    return name;
}

bool namesInstanceId(const QString &name, const QString &instanceId)
{
    // Backslashes on both sides mean the ID must be a whole segment; "\A\" does not match within
    // "X\AB\".
    return name.contains(QLatin1Char('\\') + instanceId + QLatin1Char('\\'));
}

std::optional<FoundDevice> findBroadcastDevice(IDeviceSystem &system, const DeviceBroadcast &broadcast,
                                               bool removal)
{
    const QString name = broadcastName(broadcast);
    FoundDevice found;
    if (!parseIds(name, found))
        return std::nullopt;

    // A removed device is no longer present, so a removal searches every device ever seen.
    const auto devices = system.usbDevices(removal ? DeviceSetScope::AllEverSeen : DeviceSetScope::Present);
    if (!devices)
        return std::nullopt;
    // The newest record wins when a device was seen more than once. The name is upper case, so an
    // ID with lower-case letters names nothing.
    const UsbDeviceEntry *device = nullptr;
    QString instanceId;
    for (const UsbDeviceEntry &entry : *devices) {
        QString id;
        if (!system.instanceId(entry, instanceIdBufferChars, &id))
            continue;
        if (namesInstanceId(name, id)) {
            device = &entry;
            instanceId = id;
        }
    }
    if (!device)
        return std::nullopt;

    found.hardwareLocationPath = getDeviceProperty(system, *device, DeviceProperty::LocationPaths);
    found.productName = getDeviceProperty(system, *device, DeviceProperty::FriendlyName);
    // The serial is the part after the last backslash, such as "ABC123" from
    // "USB\VID_1234&PID_5678\ABC123". With no backslash, lastIndexOf gives -1 and the whole ID is
    // used.
    found.serialNumber = instanceId.mid(instanceId.lastIndexOf(QLatin1Char('\\')) + 1);
    found.instanceId = instanceId;
    return found;
}

QList<FoundDevice> findPresentDevices(IDeviceSystem &system)
{
    QList<FoundDevice> present;
    const auto devices = system.usbDevices(DeviceSetScope::Present);
    if (!devices)
        return present;
    for (const UsbDeviceEntry &entry : *devices) {
        QString instanceId;
        if (!system.instanceId(entry, instanceIdBufferChars, &instanceId))
            continue;
        FoundDevice found;
        // The IDs come from the instance ID itself; entries with no IDs, or of an unsupported
        // vendor, are left out. No product name or serial number is filled in here.
        if (!parseIds(instanceId, found))
            continue;
        found.hardwareLocationPath = getDeviceProperty(system, entry, DeviceProperty::LocationPaths);
        found.instanceId = instanceId;
        present.append(found);
    }
    return present;
}

std::optional<int> registerDeviceNotifications(IDeviceSystem &system, int attempt)
{
    if (system.registerDeviceNotifications()) {
        // Success gives no delay, and is logged only when earlier attempts failed.
        if (attempt > 1)
            qCWarning(lcLookup).noquote() << "device notifications registered after" << attempt << "attempts";
        return std::nullopt;
    }
    // The delay doubles from 1000 ms: attempt 1 waits 1000 ms, 2 waits 2000 ms, and 6 would give
    // 32000 ms, which is capped to 30000. The shift stops at 5, so later attempts stay at the cap.
    const int delay = qMin(firstRegistrationRetryMs << qMin(attempt - 1, 5), longestRegistrationRetryMs);
    qCWarning(lcLookup).noquote() << "device notifications could not be registered (attempt" << attempt
                                  << "); plugged devices are not seen until it succeeds; trying again in"
                                  << delay << "ms";
    return delay;
}

} // namespace Kelvara::DeviceLogic::DeviceLookup
