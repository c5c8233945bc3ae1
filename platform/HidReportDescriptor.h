#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace Kelvara::Platform {

// Reads what device discovery needs from a HID report descriptor.
class HidReportDescriptor
{
public:
    // The usage page in force at the first collection, i.e. that of the top-level collection;
    // empty when the descriptor opens no collection or is cut short.
    static std::optional<quint16> topLevelUsagePage(const QByteArray &descriptor);
};

} // namespace Kelvara::Platform
