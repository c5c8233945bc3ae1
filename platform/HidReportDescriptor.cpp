/*
 * Walks the short and long items of a HID report descriptor, remembering the last Usage Page
 * global item and returning it at the first Main Collection item.
 */
#include "HidReportDescriptor.h"

namespace Kelvara::Platform {

namespace {
constexpr quint8 longItemPrefix = 0xFE;
constexpr quint8 itemTypeMain = 0;
constexpr quint8 itemTypeGlobal = 1;
constexpr quint8 tagCollection = 0xA;
constexpr quint8 tagUsagePage = 0x0;
} // namespace

std::optional<quint16> HidReportDescriptor::topLevelUsagePage(const QByteArray &descriptor)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(descriptor.constData());
    const qsizetype size = descriptor.size();
    quint32 usagePage = 0;
    qsizetype i = 0;
    while (i < size) {
        const quint8 prefix = bytes[i];
        if (prefix == longItemPrefix) {
            if (i + 1 >= size)
                return std::nullopt;
            // A long item is the prefix, a data-size byte and a tag byte, then that many data
            // bytes.
            i += 3 + bytes[i + 1];
            continue;
        }
        // A size code of 3 means 4 bytes: prefix 0x05 is a 1-byte global tag 0 (Usage Page), 0xA1
        // a 1-byte main tag 0xA (Collection).
        const int dataSize = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
        if (i + 1 + dataSize > size)
            return std::nullopt;
        const quint8 type = (prefix >> 2) & 0x3;
        const quint8 tag = prefix >> 4;
        quint32 value = 0;
        for (int b = 0; b < dataSize; ++b)
            value |= quint32(bytes[i + 1 + b]) << (8 * b);
        if (type == itemTypeGlobal && tag == tagUsagePage)
            usagePage = value;
        else if (type == itemTypeMain && tag == tagCollection)
            return quint16(usagePage);
        i += 1 + dataSize;
    }
    return std::nullopt;
}

} // namespace Kelvara::Platform
