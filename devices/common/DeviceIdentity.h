#pragma once

#include <QString>

// Who a device object stands for. Linux gives a freed hidraw node, and a free port, to the next
// device plugged in, so a device is never recognised by reading through a path it had: only by what
// discovery reported of it.
namespace Kelvara::DeviceLogic::DeviceIdentity {

// The identity of a device outside a chip vendor's bootloader: its serial number as discovery
// reported it, or its location path while no serial number is known, so that devices whose serial
// cannot be had still get keys of their own.
QString uniqueId(const QString &serialNumber, const QString &locationPath);

// Whether a known device of knownProductId can be the device that an arrival or a removal of
// productId names: the same model, or either one in the maker's bootloader. A chip vendor's
// bootloader shows that vendor's IDs, not the model's, and is matched by rules of its own.
bool mayBe(quint16 knownProductId, quint16 productId, bool inChipBootloader);

} // namespace Kelvara::DeviceLogic::DeviceIdentity
