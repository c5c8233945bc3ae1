#pragma once

#include "IDeviceSystem.h"
#include "UdevHandle.h"

#include <QHash>
#include <QSet>
#include <QSocketNotifier>
#include <memory>
#include <optional>
#include <vector>

namespace Kelvara::Platform {

// The device system over libudev. USB devices get identities in the form the discovery logic
// parses: instance ID "USB\VID_XXXX&PID_XXXX\SERIAL" and interface name
// "\\?\USB#VID_XXXX&PID_XXXX#SERIAL#{class}", upper case, with the port path in place of a missing
// or unusable serial number. The device tree is the sysfs tree; a node's HID interfaces are the
// hidraw devices below it. Device-change messages come from a udev monitor and are handed to the
// application's native event filters on the thread that registered.
class UdevDeviceSystem : public IDeviceSystem
{
public:
    // hintVendorId: the USB vendor whose hidraw nodes the installed udev rule opens to the user; a node
    // of that vendor that the user cannot open logs how to install the rule, once per device.
    explicit UdevDeviceSystem(std::optional<quint16> hintVendorId = std::nullopt);
    ~UdevDeviceSystem() override;

    std::optional<QList<UsbDeviceEntry>> usbDevices(DeviceSetScope scope) override;
    bool instanceId(const UsbDeviceEntry &entry, int bufferChars, QString *id) const override;
    QStringList property(const UsbDeviceEntry &entry, DeviceProperty property) const override;

    TreeResult locateNode(const QString &instanceId, DevNode *node) override;
    TreeResult firstChild(const DevNode &node, DevNode *child) override;
    TreeResult nextSibling(const DevNode &node, DevNode *sibling) override;
    TreeResult deviceId(const DevNode &node, int bufferChars, QString *id) override;

    TreeResult hidInterfaceListSize(const QString &deviceId, int *chars) override;
    TreeResult hidInterfaceList(const QString &deviceId, QStringList *paths) override;
    int errorCode(TreeResult result) const override;

    std::unique_ptr<IHidInterface> openHidInterface(const QString &path, int *error) override;

    bool registerDeviceNotifications() override;
    void setHidNodeNotifications(bool on) override;

    // The interface name of a USB device, from its instance ID.
    static QString interfaceName(const QString &instanceId);
    // The location path of a USB device: udev's ID_PATH, else its sysfs path.
    static QString locationPath(udev_device *usbDevice);

protected:
    // The error that opening the node for reading and writing would give; 0 when it would open.
    virtual int nodeAccessError(const QString &nodePath) const;

private:
    // One device as seen on one port: a port that another device took since keeps a record of each.
    struct SeenDevice
    {
        QString syspath;
        UsbDeviceEntry entry;
        // When it was last seen arriving, present or leaving: of several records of one instance ID
        // (a device that moved to another port) the newest stands for it.
        quint64 lastSeen = 0;
    };

    // The device that the next removal on a port stands for, with the number the kernel gave its
    // enumeration there (empty when not known).
    struct LeavingDevice
    {
        QString instanceId;
        std::optional<int> enumeration;
    };

    std::optional<UsbDeviceEntry> entryFor(udev_device *device) const;
    void remember(const QString &syspath, const UsbDeviceEntry &entry);
    SeenDevice *seen(const QString &syspath, const QString &instanceId);
    std::optional<QStringList> children(const QString &syspath) const;
    UdevHandle<udev_device> deviceAt(const QString &syspath) const;
    QStringList hidrawNodes(const QString &syspath);
    void receiveEvents();
    void deliver(quintptr change, const QString &instanceId);
    void deliverHidNode(udev_device *hidraw);
    bool applyFilter(udev_monitor *monitor) const;
    void hintIfInaccessible(const QString &nodePath, udev_device *hidraw);

    UdevHandle<udev> m_udev;
    UdevHandle<udev_monitor> m_monitor;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // The monitor passes hidraw nodes' events only while asked to: every event it passes queues on
    // its socket until this thread takes it.
    bool m_hidNodeNotifications = false;
    // What was seen of each device in this run, in the order first seen: sysfs no longer holds a
    // device once its removal arrives.
    std::vector<SeenDevice> m_seen;
    quint64 m_seenClock = 0;
    // The device that the next removal on each port stands for: the device that the port's last
    // arrival brought, or, with no arrival received since, the one an enumeration found there first.
    // An enumeration may already see the newcomer on a port whose removal is still queued.
    QHash<QString, LeavingDevice> m_leavingNext;
    // The record of the device whose removal is being delivered: the newest of its instance ID while
    // the removal is looked up, even when that device is present on another port by then.
    std::optional<std::pair<QString, QString>> m_removing;
    std::optional<quint16> m_hintVendorId;
    // The USB devices whose inaccessible node was already reported.
    QSet<QString> m_hinted;
    // The sysfs device of each hidraw node path that an interface list gave.
    QHash<QString, QString> m_hidrawSyspaths;
};

} // namespace Kelvara::Platform
