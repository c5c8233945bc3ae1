/*
 * Maps serial-number prefixes to product IDs through one fixed table and checks text for printable
 * ASCII; productIdForPrefix and prefixTable read the same table, so an entry added there shows in
 * both.
 */
#include "SerialNumbers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Kelvara::DeviceLogic::SerialNumbers {

namespace {

// Two upper-case letters each, matched in table order; the 14 must match the number of entries.
constexpr std::array<std::pair<const char *, quint16>, 14> prefixes = {{{"PA", 1},
                                                                        {"AS", 4},
                                                                        {"PB", 9},
                                                                        {"PC", 11},
                                                                        {"PD", 15},
                                                                        {"CE", 16},
                                                                        {"PE", 19},
                                                                        {"PF", 21},
                                                                        {"BI", 24},
                                                                        {"PG", 28},
                                                                        {"RO", 30},
                                                                        {"PH", 31},
                                                                        {"LA", 32},
                                                                        {"JU", 33}}};

} // namespace

quint16 productIdForPrefix(const QString &serial)
{
    if (serial.size() < 2) {
        return 0;
    }
    // Only the first two characters count and case is ignored: "pb-0042" gives "PB" and so 9; a
    // prefix not in the table gives 0.
    const QString prefix = serial.left(2).toUpper();
    for (const auto &[text, productId] : prefixes) {
        if (prefix == QLatin1String(text)) {
            return productId;
        }
    }
    return 0;
}

QList<std::pair<QString, quint16>> prefixTable()
{
    QList<std::pair<QString, quint16>> table;
    for (const auto &[text, productId] : prefixes) {
        // Copied into a QList so callers get QString keys.
        table.append({QLatin1String(text), productId});
    }
    return table;
}

bool isPrintableAscii(const QString &text, int minLength, int maxLength)
{
    // Length is checked first, so an empty text passes only when minLength is 0 or less.
    if (text.size() < minLength || text.size() > maxLength) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

} // namespace Kelvara::DeviceLogic::SerialNumbers
