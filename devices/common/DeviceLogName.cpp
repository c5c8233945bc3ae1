#include "DeviceLogName.h"

namespace Kelvara::DeviceLogic {

QDebug operator<<(QDebug debug, const DeviceNameTag &tag)
{
    if (tag.text.isEmpty())
        return debug;
    // A character string goes out unquoted, whatever the line's own quoting; a blank parts it from
    // the line also in a line written without spaces.
    debug << tag.text.constData();
    return debug.autoInsertSpaces() ? debug : debug << ' ';
}

DeviceNameTag nameDevice(const QLoggingCategory &category, const DeviceLogName &device)
{
    if (!category.isInfoEnabled())
        return {};
    QString name;
    if (!device.serialNumber.isEmpty())
        name = QStringLiteral("Device with serial number ") + device.serialNumber;
    else if (!device.locationPath.isEmpty())
        name = QStringLiteral("Device at location ") + device.locationPath;
    else if (!device.hidPath.isEmpty())
        name = QStringLiteral("Device on HID node ") + device.hidPath;
    else
        name = QStringLiteral("Device of no known serial number, location or HID node");
    return {(name + QLatin1Char(':')).toUtf8()};
}

} // namespace Kelvara::DeviceLogic
