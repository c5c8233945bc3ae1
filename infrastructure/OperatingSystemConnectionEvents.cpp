#include "OperatingSystemConnectionEvents.h"

#include "DeviceLookup.h"

#include "SystemClock.h"
#include "UdevDeviceSystem.h"

#include <QDebug>
#include <QRegularExpression>

namespace Peltrax::Infrastructure {

using namespace Kelvara::Platform;
using Peltrax::Devices::DeviceDescriptor;
namespace Lookup = Kelvara::DeviceLogic::DeviceLookup;

namespace {

constexpr int instanceIdBufferChars = 200;
constexpr int firstRegistrationRetryMs = 1000;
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
    if (isDeviceNotSupported(vendorID, productID))
        return DeviceClass::Unsupported;
    if (vendorID == OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID)
        return productID == 0xFE ? DeviceClass::PeltraxBootloader : DeviceClass::Plain;
    if (vendorID == 0x0483)
        return productID == 0xDF11 ? DeviceClass::OtherVendorBootloader : DeviceClass::Plain;
    return DeviceClass::OtherVendorBootloader;
}

const QRegularExpression &vendorProductPattern()
{
    static const QRegularExpression pattern(QStringLiteral("VID_(\\w+)&PID_(\\w+)"));
    return pattern;
}

// Hexadecimal text as an unsigned 16-bit value; text that is not hexadecimal reads as 0.
quint16 hexValue(const QString &text)
{
    return quint16(text.toULongLong(nullptr, 16));
}

// The vendor and product ID named in text and their class; false when the text names none or the
// vendor is not supported.
bool parseIds(const QString &text, quint16 *vendorID, quint16 *productID, DeviceClass *deviceClass)
{
    const QRegularExpressionMatch match = vendorProductPattern().match(text);
    if (!match.hasMatch())
        return false;
    *vendorID = hexValue(match.captured(1));
    *productID = hexValue(match.captured(2));
    *deviceClass = classify(*vendorID, *productID);
    return *deviceClass != DeviceClass::Unsupported;
}

HIDInfo toHIDInfo(const Lookup::HidInterface &found)
{
    return {found.productString, found.path, found.serialNumber};
}

void setClass(DeviceDescriptor &descriptor, DeviceClass deviceClass)
{
    descriptor.isOnBootloaderMode = deviceClass == DeviceClass::OtherVendorBootloader;
    descriptor.isOnPeltraxBootloaderMode = deviceClass == DeviceClass::PeltraxBootloader;
}

} // namespace

OperatingSystemConnectionEvents::OperatingSystemConnectionEvents()
    : m_ownSystem(std::make_unique<UdevDeviceSystem>(PELTRAX_VENDOR_ID)),
      m_ownClock(std::make_unique<SystemClock>()), m_system(m_ownSystem.get()), m_clock(m_ownClock.get())
{
    m_registrationRetry.setSingleShot(true);
    connect(&m_registrationRetry, &QTimer::timeout, this, [this] { setEventFilter(); });
    setEventFilter();
}

OperatingSystemConnectionEvents::OperatingSystemConnectionEvents(IDeviceSystem *system, IClock *clock)
    : m_system(system), m_clock(clock)
{
    m_registrationRetry.setSingleShot(true);
    connect(&m_registrationRetry, &QTimer::timeout, this, [this] { setEventFilter(); });
    setEventFilter();
}

OperatingSystemConnectionEvents::~OperatingSystemConnectionEvents() = default;

// Registers at construction rather than on a first native message: no native message of the
// expected kind reaches the filter before registration on this system. A failed registration is
// tried again with a growing delay, so that devices are not silently missed for the rest of the run.
void OperatingSystemConnectionEvents::setEventFilter()
{
    ++m_registrationAttempts;
    notificationRegistered = m_system->registerDeviceNotifications();
    if (notificationRegistered) {
        if (m_registrationAttempts > 1)
            qWarning().noquote() << "device notifications registered after" << m_registrationAttempts
                                 << "attempts";
        return;
    }
    const int delay =
        qMin(firstRegistrationRetryMs << qMin(m_registrationAttempts - 1, 5), longestRegistrationRetryMs);
    qWarning().noquote() << "device notifications could not be registered (attempt" << m_registrationAttempts
                         << "); plugged devices are not seen until it succeeds; trying again in" << delay
                         << "ms";
    m_registrationRetry.start(delay);
}

bool OperatingSystemConnectionEvents::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != deviceMessageEventType)
        return false;
    const auto *msg = static_cast<const NativeDeviceMessage *>(message);
    if (!msg || msg->message != deviceChangeMessage)
        return false;
    bool handled = false;
    if (msg->wParam == deviceArrival) {
        qDebug() << "a device has been added-- DBT_DEVICEARRIVAL EVENT";
        handled = HandleNewDeviceConnected(msg);
    }
    if (msg->wParam == deviceRemoveComplete) {
        qDebug() << "a device has been removed-- DBT_DEVICEARRIVAL EVENT";
        return HandleNewDeviceDisconnected(msg);
    }
    return handled;
}

bool OperatingSystemConnectionEvents::HandleNewDeviceConnected(const NativeDeviceMessage *message)
{
    return handleMessage(message, false);
}

bool OperatingSystemConnectionEvents::HandleNewDeviceDisconnected(const NativeDeviceMessage *message)
{
    return handleMessage(message, true);
}

bool OperatingSystemConnectionEvents::handleMessage(const NativeDeviceMessage *message, bool removal)
{
    DeviceConnectionEventMessage event;
    event.connectionState = removal ? 1 : 0;
    event.descriptor.vendorID = 0;
    event.descriptor.productID = 0;
    event.descriptor.isOnBootloaderMode = false;
    event.descriptor.isOnPeltraxBootloaderMode = false;
    if (!message->lParam || message->lParam->deviceType != deviceTypeInterface)
        return false;
    handleEvent(event, message->lParam, removal);
    return true;
}

void OperatingSystemConnectionEvents::handleEvent(DeviceConnectionEventMessage &message,
                                                  const DeviceBroadcast *broadcast, bool removal)
{
    QString name = broadcast->name.toUpper();
    name.replace(QLatin1Char('#'), QLatin1Char('\\'));

    DeviceDescriptor &descriptor = message.descriptor;
    DeviceClass deviceClass = DeviceClass::Unsupported;
    if (!parseIds(name, &descriptor.vendorID, &descriptor.productID, &deviceClass))
        return;
    setClass(descriptor, deviceClass);

    const auto devices =
        m_system->usbDevices(removal ? DeviceSetScope::AllEverSeen : DeviceSetScope::Present);
    if (!devices)
        return;
    const UsbDeviceEntry *device = nullptr;
    QString instanceId;
    for (const UsbDeviceEntry &entry : *devices) {
        QString id;
        if (!m_system->instanceId(entry, instanceIdBufferChars, &id))
            continue;
        // The whole instance ID, up to the separator that follows it in the name: "...\JU1" is a
        // prefix of "...\JU12" and must not stand for it.
        if (name.contains(id + QLatin1Char('\\'))) {
            device = &entry;
            instanceId = id;
            break;
        }
    }
    if (!device)
        return;

    descriptor.hardwareLocationPath = getDeviceProperty(*m_system, *device, DeviceProperty::LocationPaths);
    descriptor.productName = getDeviceProperty(*m_system, *device, DeviceProperty::FriendlyName);
    descriptor.serialNumber = instanceId.mid(instanceId.lastIndexOf(QLatin1Char('\\')) + 1);

    if (!removal && !descriptor.isOnBootloaderMode) {
        const HIDInfo info = returnHIDInfo(*m_system, *m_clock, instanceId);
        descriptor.productName = info.productString;
        descriptor.hidPath = info.path;
        descriptor.serialNumber = info.serialNumber;
    }
    emit deviceConnectionChanged(message);
}

QList<DeviceDescriptor> OperatingSystemConnectionEvents::enumerateAlreadyConnectedDevices()
{
    QList<DeviceDescriptor> found;
    const auto devices = m_system->usbDevices(DeviceSetScope::Present);
    if (!devices)
        return found;
    for (const UsbDeviceEntry &entry : *devices) {
        QString instanceId;
        if (!m_system->instanceId(entry, instanceIdBufferChars, &instanceId))
            continue;
        DeviceDescriptor descriptor;
        descriptor.vendorID = 0;
        descriptor.productID = 0;
        DeviceClass deviceClass = DeviceClass::Unsupported;
        if (!parseIds(instanceId, &descriptor.vendorID, &descriptor.productID, &deviceClass))
            continue;
        setClass(descriptor, deviceClass);
        descriptor.hardwareLocationPath = getDeviceProperty(*m_system, entry, DeviceProperty::LocationPaths);
        if (deviceClass != DeviceClass::OtherVendorBootloader) {
            const HIDInfo info = returnHIDInfo(*m_system, *m_clock, instanceId);
            descriptor.productName = info.productString;
            descriptor.serialNumber = info.serialNumber;
            descriptor.hidPath = info.path;
        }
        found.append(descriptor);
    }
    return found;
}

HIDInfo returnHIDInfo(IDeviceSystem &system, IClock &clock, const QString &instanceId)
{
    return toHIDInfo(Lookup::returnHIDInfo(system, clock, instanceId));
}

HIDInfo traverseTree(IDeviceSystem &system, const DevNode &node)
{
    return toHIDInfo(Lookup::traverseTree(system, node));
}

HIDInfo retrieveSupportedHIDInterface(IDeviceSystem &system, const QString &deviceId)
{
    return toHIDInfo(Lookup::retrieveSupportedHIDInterface(system, deviceId));
}

std::unique_ptr<IHidInterface> open_device(IDeviceSystem &system, const QString &path)
{
    return Lookup::open_device(system, path);
}

QString getDeviceProperty(const IDeviceSystem &system, const UsbDeviceEntry &entry, DeviceProperty property)
{
    return Lookup::getDeviceProperty(system, entry, property);
}

void getPathForSerial(DeviceConnectionEventMessage &message, const DeviceBroadcast *broadcast)
{
    message.descriptor.hidPath = broadcast->name.toUpper();
}

bool isDeviceNotSupported(quint16 vendorID, quint16 productID)
{
    return Lookup::isDeviceNotSupported(vendorID, productID);
}

bool isDeviceUsagePageSupported(quint16 usagePage)
{
    return Lookup::isDeviceUsagePageSupported(usagePage);
}

} // namespace Peltrax::Infrastructure
