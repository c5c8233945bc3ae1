#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace Kelvara::Platform {

// An opened HID interface; closed when destroyed.
class IHidInterface
{
public:
    virtual ~IHidInterface() = default;

    // Usage page of the top-level collection; empty when the capabilities cannot be read.
    virtual std::optional<quint16> usagePage() const = 0;
    // The strings fit a buffer of the given size in bytes of UTF-16 with its terminating zero;
    // empty when the device has no such string.
    virtual std::optional<QString> productString(int bufferBytes) const = 0;
    virtual std::optional<QString> serialNumberString(int bufferBytes) const = 0;
};

} // namespace Kelvara::Platform
