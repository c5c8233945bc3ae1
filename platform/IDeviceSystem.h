#pragma once

#include "IHidInterface.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace Kelvara::Platform {

// A USB device as the device enumeration lists it.
struct UsbDeviceEntry
{
    QString instanceId; // "USB\VID_XXXX&PID_XXXX\SERIAL"
    QStringList locationPaths;
    QString friendlyName;
};

enum class DeviceSetScope
{
    Present,    // devices plugged in now
    AllEverSeen // also devices that were seen in this run and are gone
};

enum class DeviceProperty
{
    LocationPaths = 0x23,
    FriendlyName = 0x0C
};

// Result codes of the device tree operations.
enum class TreeResult
{
    Success = 0,
    InvalidDevNode = 0x05,
    NoSuchDevNode = 0x0D,
    BufferSmall = 0x1A,
    Failure = 0x13
};

using DevNode = QString;

// The operating-system services that device discovery asks for: the USB device enumeration, the
// device tree below a USB device, its HID interfaces and the device-change notifications.
class IDeviceSystem
{
public:
    virtual ~IDeviceSystem() = default;

    // Empty when the enumeration cannot be had at all.
    virtual std::optional<QList<UsbDeviceEntry>> usbDevices(DeviceSetScope scope) = 0;
    // False when the ID does not fit a buffer of that many UTF-16 units with its terminating zero.
    virtual bool instanceId(const UsbDeviceEntry &entry, int bufferChars, QString *id) const = 0;
    // The strings of a property; an empty list when the device does not hold it.
    virtual QStringList property(const UsbDeviceEntry &entry, DeviceProperty property) const = 0;

    virtual TreeResult locateNode(const QString &instanceId, DevNode *node) = 0;
    virtual TreeResult firstChild(const DevNode &node, DevNode *child) = 0;
    virtual TreeResult nextSibling(const DevNode &node, DevNode *sibling) = 0;
    virtual TreeResult deviceId(const DevNode &node, int bufferChars, QString *id) = 0;

    // Present HID interfaces of one device of the tree, asked for in two steps like the list's
    // size and then the list itself.
    virtual TreeResult hidInterfaceListSize(const QString &deviceId, int *chars) = 0;
    virtual TreeResult hidInterfaceList(const QString &deviceId, QStringList *paths) = 0;
    // The system error code that stands for a tree result, for the log.
    virtual int errorCode(TreeResult result) const = 0;

    // Opens an interface for reading; on failure returns null and sets the system error code.
    virtual std::unique_ptr<IHidInterface> openHidInterface(const QString &path, int *error) = 0;

    // Starts delivering device-change messages through the application's native event filters.
    virtual bool registerDeviceNotifications() = 0;
    // Whether the messages include the arrivals of HID nodes (hidInterfaceArrival), which only a
    // search that waits for a device's interface needs; off until turned on.
    virtual void setHidNodeNotifications(bool on) = 0;
};

} // namespace Kelvara::Platform
