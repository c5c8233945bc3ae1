#pragma once

#include <QByteArray>
#include <QDebug>
#include <QLoggingCategory>
#include <QString>

namespace Kelvara::DeviceLogic {

// What names a device in the log, so that the lines of several switchers can be told apart: its
// serial number, else its location, else its HID node.
struct Q_DECL_HIDDEN DeviceLogName
{
    QString serialNumber;
    QString locationPath;
    QString hidPath;

    template<typename Descriptor> static DeviceLogName of(const Descriptor &descriptor)
    {
        return {descriptor.serialNumber, descriptor.hardwareLocationPath, descriptor.hidPath};
    }
};

// A device's name at the head of a line about it, in the line's own message, so that no line of
// another device's thread can come between the two:
//     qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), name) << "Device not accessible ...";
// It holds text only while category (a ".device" category, off unless a rule turns it on) is on at
// info level; empty, it adds nothing to the line, not even a space.
struct Q_DECL_HIDDEN DeviceNameTag
{
    QByteArray text;
};

Q_DECL_HIDDEN QDebug operator<<(QDebug debug, const DeviceNameTag &tag);

[[nodiscard]] Q_DECL_HIDDEN DeviceNameTag nameDevice(const QLoggingCategory &category,
                                                     const DeviceLogName &device);

// The same for a device whose descriptor another thread may change: read while bridge lets no
// exchange run, and only while category is on.
template<typename Bridge, typename Descriptor>
[[nodiscard]] Q_DECL_HIDDEN DeviceNameTag nameDevice(const QLoggingCategory &category, Bridge &bridge,
                                                     const Descriptor &descriptor)
{
    if (!category.isInfoEnabled())
        return {};
    DeviceLogName name;
    bridge.runExclusive([&] { name = DeviceLogName::of(descriptor); });
    return nameDevice(category, name);
}

} // namespace Kelvara::DeviceLogic
