#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace Kelvara::DeviceLogic::SerialNumbers {

// The product ID of the model whose serial numbers begin with the first two characters of serial,
// upper-cased; 0 when the prefix is not known.
quint16 productIdForPrefix(const QString &serial);
// Every known prefix (upper case) with its product ID.
QList<std::pair<QString, quint16>> prefixTable();
// Printable ASCII (0x20 to 0x7E) of minLength to maxLength characters: what may go into a text
// command as an argument.
bool isPrintableAscii(const QString &text, int minLength, int maxLength);

} // namespace Kelvara::DeviceLogic::SerialNumbers
