/*
 * Models a capture device with four video ports. getDetails takes the transaction lock and reads
 * identity and USB figures from one register snapshot. It then builds one IOVideo per port and
 * appends each to the Details object, which is created once and returned on each call.
 */
#include "PeltraxLarch.h"

#include "CaptureRegisterAccess.h"
#include "DeviceRegistrar.h"

#include <QMutexLocker>

namespace Peltrax::Devices {

using DeviceDetail::IOVideo;
namespace Readings = Kelvara::DeviceLogic::CaptureReadings;

namespace {

const DeviceRegistrar<PeltraxLarch> registrar(PeltraxPID(0x20));

} // namespace

PeltraxLarch::PeltraxLarch(Infrastructure::DeviceDescriptor descriptor, QObject *parent)
    : PeltraxDevice(QStringLiteral("Larch"), std::move(descriptor), parent),
      m_details(new DeviceDetail::Details(this))
{
    setHIDDeviceInterruptTransfertFlag(true);
}

DeviceDetail::Details *PeltraxLarch::getDetails()
{
    QMutexLocker lock(&transactionLock());
    const auto registers = registersOf(*this);
    auto *product = m_details->product();
    product->setType(type());
    // Unlike the switcher, this device's serial number is read from the registers.
    product->setSerialNumber(Readings::serialNumber(registers));
    product->setProductID(productID());
    product->setMACAddress(Readings::macAddress(registers).data());
    product->setIPAddress(Readings::ipAddress(registers).data());
    auto *firmware = m_details->firmware();
    firmware->setUSBSpeed(Readings::usbSpeed(registers));
    const auto usbVersion = Readings::usbControllerVersion(registers);
    firmware->setUSBControllerVersion(usbVersion[0], usbVersion[1]);
    // The order matters: the loop marks indexes 0 to 2 as inputs and index 3 as the output.
    const Readings::VideoReading ports[] = {Readings::inputPort(registers, Readings::usbInput1),
                                            Readings::inputPort(registers, Readings::usbInput2),
                                            Readings::inputPort(registers, Readings::hdmiInput),
                                            Readings::outputPort(registers)};
    for (int i = 0; i < 4; ++i) {
        // Parented to the device, so these ports live until the device is destroyed.
        auto *port = new IOVideo(this);
        port->setVideo(i < 3 ? IOVideo::INPUT : IOVideo::OUTPUT, videoInfoOf(ports[i]));
        m_details->getIOVideoDetails()->appendInput(port);
    }
    return m_details;
}

int PeltraxLarch::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

} // namespace Peltrax::Devices
