#pragma once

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

// Writes a line that names device, at info level in category (a ".device" category, off unless a
// rule turns it on), just before a line about that device.
Q_DECL_HIDDEN void nameDevice(const QLoggingCategory &category, const DeviceLogName &device);

// The same for a device whose descriptor another thread may change: read while bridge lets no
// exchange run, and only while category is on.
template<typename Bridge, typename Descriptor>
Q_DECL_HIDDEN void nameDevice(const QLoggingCategory &category, Bridge &bridge, const Descriptor &descriptor)
{
    if (!category.isInfoEnabled())
        return;
    DeviceLogName name;
    bridge.runExclusive([&] { name = DeviceLogName::of(descriptor); });
    nameDevice(category, name);
}

} // namespace Kelvara::DeviceLogic
