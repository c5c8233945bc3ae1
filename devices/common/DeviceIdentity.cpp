/*
 * Applies the identity rules: a known serial number is preferred over a location path, and either
 * product ID being the bootloader ID lets devices of different models match.
 */
#include "DeviceIdentity.h"

#include "PeltraxUsbIds.h"

namespace Kelvara::DeviceLogic::DeviceIdentity {

QString uniqueId(const QString &serialNumber, const QString &locationPath)
{
    return serialNumber.isEmpty() ? locationPath : serialNumber;
}

bool mayBe(quint16 knownProductId, quint16 productId, bool inChipBootloader)
{
    return inChipBootloader || knownProductId == productId ||
           knownProductId == PELTRAX_BOOTLOADER_PRODUCT_ID || productId == PELTRAX_BOOTLOADER_PRODUCT_ID;
}

} // namespace Kelvara::DeviceLogic::DeviceIdentity
