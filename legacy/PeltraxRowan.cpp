/*
 * Models a capture device with one input and one output. getDetails takes the transaction lock and
 * reads identity and network address from one register snapshot. It then appends an input IOVideo
 * and an output IOVideo, in that order, to the Details object that is created once and returned on
 * each call.
 */
#include "PeltraxRowan.h"

#include "CaptureRegisterAccess.h"
#include "DeviceRegistrar.h"

#include <QMutexLocker>

namespace Peltrax::Devices {

using DeviceDetail::IOVideo;
namespace Readings = Kelvara::DeviceLogic::CaptureReadings;

namespace {

const DeviceRegistrar<PeltraxRowan> registrar(PeltraxPID(0x1E));

} // namespace

PeltraxRowan::PeltraxRowan(Infrastructure::DeviceDescriptor descriptor, QObject *parent)
    : PeltraxDevice(QStringLiteral("Rowan"), std::move(descriptor), parent),
      m_details(new DeviceDetail::Details(this))
{
    setHIDDeviceInterruptTransfertFlag(true);
}

DeviceDetail::Details *PeltraxRowan::getDetails()
{
    QMutexLocker lock(&transactionLock());
    const auto registers = registersOf(*this);
    auto *firmware = m_details->firmware();
    const auto usbVersion = Readings::usbControllerVersion(registers);
    firmware->setUSBControllerVersion(usbVersion[0], usbVersion[1]);
    auto *product = m_details->product();
    product->setType(type());
    // The serial number comes from the device's own serialNumber(), not from the registers.
    product->setSerialNumber(serialNumber());
    product->setProductID(productID());
    product->setMACAddress(Readings::macAddress(registers).data());
    product->setIPAddress(Readings::ipAddress(registers).data());
    auto *input = new IOVideo(this);
    input->setVideo(IOVideo::INPUT, videoInfoOf(Readings::inputPort(registers, Readings::usbInput1)));
    m_details->getIOVideoDetails()->appendInput(input);
    auto *output = new IOVideo(this);
    output->setVideo(IOVideo::OUTPUT, videoInfoOf(Readings::outputPort(registers)));
    // The output goes through appendInput as well, so the list holds the input first and the
    // output second.
    m_details->getIOVideoDetails()->appendInput(output);
    return m_details;
}

int PeltraxRowan::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

} // namespace Peltrax::Devices
