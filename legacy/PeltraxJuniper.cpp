/*
 * Models the room switcher. The constructor turns on interrupt-report transfers. getDetails fills
 * one Details object from a register snapshot taken under the transaction lock. applySerialNumber
 * checks the descriptor's serial number and then sends it as a text command. The Details object is
 * created once, parented to the device, and returned on every call.
 */
#include "PeltraxJuniper.h"

#include "CaptureRegisterAccess.h"
#include "DeviceLogName.h"
#include "DeviceRegistrar.h"
#include "PeltraxUsbIds.h"
#include "SerialNumbers.h"
#include "WendrixLogging.h"

#include <QMutexLocker>
#include <QtDebug>

namespace Peltrax::Devices {

namespace Readings = Kelvara::DeviceLogic::CaptureReadings;

namespace {

const DeviceRegistrar<PeltraxJuniper> registrar{PeltraxPID(Kelvara::DeviceLogic::PELTRAX_JUNIPER_PRODUCT_ID)};

} // namespace

PeltraxJuniper::PeltraxJuniper(Infrastructure::DeviceDescriptor descriptor, QObject *parent)
    : PeltraxDevice(QStringLiteral("Juniper"), std::move(descriptor), parent),
      m_details(new DeviceDetail::Details(this))
{
    setHIDDeviceInterruptTransfertFlag(true);
}

DeviceDetail::Details *PeltraxJuniper::getDetails()
{
    // Held until return, so no other transaction on this device runs between the register reads.
    QMutexLocker lock(&transactionLock());
    const auto registers = registersOf(*this);
    auto *product = m_details->product();
    product->setType(type());
    // The serial number comes from the descriptor, not from the registers.
    product->setSerialNumber(descriptor().serialNumber);
    product->setProductID(productID());
    // setMACAddress copies a fixed number of bytes from this pointer, so the reading must hold at
    // least that many.
    product->setMACAddress(Readings::macAddress(registers).data());
    product->setIPAddress(Readings::ipAddress(registers).data());
    auto *firmware = m_details->firmware();
    firmware->setUSBSpeed(Readings::usbSpeed(registers));
    const auto usbVersion = Readings::usbControllerVersion(registers);
    firmware->setUSBControllerVersion(usbVersion[0], usbVersion[1]);
    return m_details;
}

int PeltraxJuniper::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

bool PeltraxJuniper::applySerialNumber()
{
    const QString serial = descriptor().serialNumber;
    // The serial number becomes a text command: nothing that could end it or start another.
    if (!Kelvara::DeviceLogic::SerialNumbers::isPrintableAscii(serial, 1, SERIAL_NUMBER_MAX_LENGTH)) {
        qCWarning(lcDevices) << Kelvara::DeviceLogic::nameDevice(lcDevicesDevice(), bridge(), descriptor())
                             << "Serial number refused: not 1 to" << SERIAL_NUMBER_MAX_LENGTH
                             << "printable ASCII characters";
        return false;
    }
    // For a serial of "AB12" the command is "SERIALNUM AB12".
    QString command = QStringLiteral("SERIALNUM %1").arg(serial);
    return writeUARTCommand(&command);
}

} // namespace Peltrax::Devices
