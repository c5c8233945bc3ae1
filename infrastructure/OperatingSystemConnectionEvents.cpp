/*
 * Turns the device system's change broadcasts into connection messages and lists the supported
 * devices already present. nativeEventFilter sorts each native message: an interface arrival or
 * removal goes through handleMessage to the HID searches, and a message is emitted only when a
 * search yields a device. A HID-interface arrival wakes a pending search, whose later find comes
 * back through announceArrival. Registration for notifications starts in the constructor and is
 * retried by a single-shot timer while it fails.
 */
#include "OperatingSystemConnectionEvents.h"

#include "DeviceLookup.h"
#include "HarluneLogging.h"
#include "HidSearches.h"

#include "SystemClock.h"
#include "UdevDeviceSystem.h"

#include <QDebug>

namespace Peltrax::Infrastructure {

using namespace Kelvara::Platform;
using Peltrax::Devices::DeviceDescriptor;
namespace Lookup = Kelvara::DeviceLogic::DeviceLookup;

// Builds its own device system for the maker's vendor ID and a system clock. m_searches can take
// *m_system and *m_clock here only because those members are declared before it.
OperatingSystemConnectionEvents::OperatingSystemConnectionEvents()
    : m_ownSystem(std::make_unique<UdevDeviceSystem>(PELTRAX_VENDOR_ID)),
      m_ownClock(std::make_unique<SystemClock>()), m_system(m_ownSystem.get()), m_clock(m_ownClock.get()),
      m_searches(std::make_unique<Lookup::HidSearches>(*m_system, *m_clock,
                                                       [this](const auto &found) { announceArrival(found); }))
{
    m_registrationRetry.setSingleShot(true);
    // Each timeout registers again, and a further failure restarts this timer with the next delay.
    connect(&m_registrationRetry, &QTimer::timeout, this, [this] { setEventFilter(); });
    setEventFilter();
}

// Leaves m_ownSystem and m_ownClock empty, so the given objects are used but never deleted.
OperatingSystemConnectionEvents::OperatingSystemConnectionEvents(IDeviceSystem *system, IClock *clock)
    : m_system(system), m_clock(clock),
      m_searches(std::make_unique<Lookup::HidSearches>(*m_system, *m_clock,
                                                       [this](const auto &found) { announceArrival(found); }))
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
    // The count rises before each try, so registerDeviceNotifications can return a different delay
    // each time; an empty result means registration succeeded.
    const auto retry = Lookup::registerDeviceNotifications(*m_system, ++m_registrationAttempts);
    notificationRegistered = !retry;
    if (retry)
        m_registrationRetry.start(*retry);
}

bool OperatingSystemConnectionEvents::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Returning false leaves every other message to the application's other filters and to Qt.
    if (eventType != deviceMessageEventType)
        return false;
    const auto *msg = static_cast<const NativeDeviceMessage *>(message);
    if (!msg || msg->message != deviceChangeMessage)
        return false;
    bool handled = false;
    if (msg->wParam == deviceArrival) {
        qCDebug(lcDiscovery) << "a device has been added-- DBT_DEVICEARRIVAL EVENT";
        handled = HandleNewDeviceConnected(msg);
    }
    // A removal returns its own result at once instead of falling through to the checks below.
    if (msg->wParam == deviceRemoveComplete) {
        qCDebug(lcDiscovery) << "a device has been removed-- DBT_DEVICEARRIVAL EVENT";
        return HandleNewDeviceDisconnected(msg);
    }
    // A HID interface appearing resumes a search that waits for it; a device it finds arrives
    // later through announceArrival.
    if (msg->wParam == hidInterfaceArrival && msg->lParam) {
        m_searches->wake(*msg->lParam);
        return true;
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
    // Only interface broadcasts become messages; any other device type is left unhandled.
    if (!message->lParam || message->lParam->deviceType != deviceTypeInterface)
        return false;
    DeviceConnectionEventMessage event;
    event.connectionState = removal ? 1 : 0;
    handleEvent(event, message->lParam, removal);
    // True even when the searches yield no device and nothing is emitted.
    return true;
}

void OperatingSystemConnectionEvents::handleEvent(DeviceConnectionEventMessage &message,
                                                  const DeviceBroadcast *broadcast, bool removal)
{
    // With an empty result nothing is sent now; a pending arrival is announced later through
    // announceArrival.
    const auto found = m_searches->handle(*broadcast, removal);
    if (!found)
        return;
    message.descriptor = Lookup::toDescriptor<DeviceDescriptor>(*found);
    emit deviceConnectionChanged(message);
}

void OperatingSystemConnectionEvents::announceArrival(const Lookup::FoundDevice &found)
{
    DeviceConnectionEventMessage message;
    // Sent as an arrival (0).
    message.connectionState = 0;
    message.descriptor = Lookup::toDescriptor<DeviceDescriptor>(found);
    emit deviceConnectionChanged(message);
}

QList<DeviceDescriptor> OperatingSystemConnectionEvents::enumerateAlreadyConnectedDevices()
{
    QList<DeviceDescriptor> present;
    // Lists what the searches find present, in their order, converted to descriptors.
    for (const Lookup::FoundDevice &found : m_searches->present())
        present.append(Lookup::toDescriptor<DeviceDescriptor>(found));
    return present;
}

// These free functions forward to the shared look-up, converting its results to HIDInfo where
// needed.
HIDInfo returnHIDInfo(IDeviceSystem &system, IClock &clock, const QString &instanceId)
{
    return Lookup::toHidInfo<HIDInfo>(Lookup::returnHIDInfo(system, clock, instanceId));
}

HIDInfo traverseTree(IDeviceSystem &system, const DevNode &node)
{
    return Lookup::toHidInfo<HIDInfo>(Lookup::traverseTree(system, node));
}

HIDInfo retrieveSupportedHIDInterface(IDeviceSystem &system, const QString &deviceId)
{
    return Lookup::toHidInfo<HIDInfo>(Lookup::retrieveSupportedHIDInterface(system, deviceId));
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
    // Only hidPath is set; the rest of the message stays as it was.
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
