#pragma once

#include "IDeviceSystem.h"
#include "UdevHandle.h"

#include <QHash>
#include <QSocketNotifier>
#include <memory>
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
    UdevDeviceSystem();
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

    // The interface name of a USB device, from its instance ID.
    static QString interfaceName(const QString &instanceId);

private:
    struct SeenDevice
    {
        QString syspath;
        UsbDeviceEntry entry;
    };

    std::optional<UsbDeviceEntry> entryFor(udev_device *device) const;
    void remember(const QString &syspath, const UsbDeviceEntry &entry);
    const SeenDevice *seen(const QString &syspath) const;
    std::optional<QStringList> children(const QString &syspath) const;
    UdevHandle<udev_device> deviceAt(const QString &syspath) const;
    QStringList hidrawNodes(const QString &syspath);
    void receiveEvents();
    void deliver(quintptr change, const QString &instanceId);

    UdevHandle<udev> m_udev;
    UdevHandle<udev_monitor> m_monitor;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // What was seen of each device in this run, in the order first seen: sysfs no longer holds a
    // device once its removal arrives.
    std::vector<SeenDevice> m_seen;
    // The sysfs device of each hidraw node path that an interface list gave.
    QHash<QString, QString> m_hidrawSyspaths;
};

} // namespace Kelvara::Platform
