#pragma once

#include "IDeviceSystem.h"

#include <QHash>
#include <QStringList>

namespace Kelvara::Testing {

using namespace Kelvara::Platform;

// A device system held in memory, for tests of the discovery logic: USB devices, a device tree
// below them with HID interfaces, and failures injectable per operation. Records the tree and
// interface calls it answers, in order.
class MemoryDeviceSystem : public IDeviceSystem
{
public:
    struct Interface
    {
        QString path;
        std::optional<quint16> usagePage;
        std::optional<QString> product;
        std::optional<QString> serial;
        int openError = 0; // non-zero: opening fails with this code
    };

    // A USB device; its tree node is named by its instance ID.
    void addUsbDevice(const QString &instanceId, const QString &locationPath, const QString &friendlyName,
                      bool present = true);
    void setPresent(const QString &instanceId, bool present);
    void setInstanceIdReadable(const QString &instanceId, bool readable);
    // A tree node below parent, named id.
    void addNode(const QString &parent, const QString &id);
    void setNodeIdReadable(const QString &id, bool readable);
    void addInterface(const QString &node, const Interface &interface);
    void setListResults(const QString &node, TreeResult size, TreeResult list);

    bool failEnumeration = false;
    bool failRegistration = false;
    int registrations = 0;
    bool hidNodeNotifications = false;
    QStringList calls;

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
    void setHidNodeNotifications(bool on) override { hidNodeNotifications = on; }

private:
    struct UsbDevice
    {
        UsbDeviceEntry entry;
        bool present = true;
        bool idReadable = true;
    };
    struct Node
    {
        QString parent;
        QStringList children;
        bool idReadable = true;
        QList<Interface> interfaces;
        TreeResult sizeResult = TreeResult::Success;
        TreeResult listResult = TreeResult::Success;
    };

    QList<UsbDevice> m_usb;
    QHash<QString, Node> m_nodes;
};

} // namespace Kelvara::Testing
