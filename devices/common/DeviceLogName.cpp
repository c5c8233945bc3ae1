#include "DeviceLogName.h"

#include <QtDebug>

namespace Kelvara::DeviceLogic {

void nameDevice(const QLoggingCategory &category, const DeviceLogName &device)
{
    if (!device.serialNumber.isEmpty())
        qCInfo(category).noquote() << "Device with serial number" << device.serialNumber;
    else if (!device.locationPath.isEmpty())
        qCInfo(category).noquote() << "Device at location" << device.locationPath;
    else if (!device.hidPath.isEmpty())
        qCInfo(category).noquote() << "Device on HID node" << device.hidPath;
    else
        qCInfo(category) << "Device of no known serial number, location or HID node";
}

} // namespace Kelvara::DeviceLogic
