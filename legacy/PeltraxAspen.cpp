/*
 * Fills an Aspen capture device's Details under its transaction lock. Type and product ID are
 * always filled. Outside the chip bootloader, the shared capture readings then decode the serial
 * number, firmware versions and USB state from the device's registers, and a new HDMI input port
 * is added.
 */
#include "PeltraxAspen.h"

#include "CaptureRegisterAccess.h"
#include "DeviceRegistrar.h"

#include <QMutexLocker>

namespace Peltrax::Devices {

using DeviceDetail::IOVideo;
namespace Readings = Kelvara::DeviceLogic::CaptureReadings;

namespace {

// Ties this class to product ID 0x04 through the registrar, at static initialization.
const DeviceRegistrar<PeltraxAspen> registrar(PeltraxPID(0x04));

} // namespace

PeltraxAspen::PeltraxAspen(Infrastructure::DeviceDescriptor descriptor, QObject *parent)
    : PeltraxDevice(QStringLiteral("Aspen"), std::move(descriptor), parent),
      m_details(new DeviceDetail::Details(this))
{}

DeviceDetail::Details *PeltraxAspen::getDetails()
{
    // Held across every register read below, so no other logical operation on this device
    // interleaves with them.
    QMutexLocker lock(&transactionLock());
    auto *product = m_details->product();
    product->setType(type());
    product->setProductID(productID());
    // In the chip bootloader the register getters return 0, so only type and product ID (from the
    // descriptor) are filled.
    if (isOnBootloaderMode()) {
        return m_details;
    }
    const auto registers = registersOf(*this);
    product->setSerialNumber(Readings::serialNumber(registers));
    auto *firmware = m_details->firmware();
    const auto usbVersion = Readings::usbControllerVersion(registers);
    firmware->setUSBControllerVersion(usbVersion[0], usbVersion[1]);
    const auto videoVersion = Readings::aspenVideoProcessorVersion(registers);
    firmware->setVideoProcessorVersion(videoVersion[0], videoVersion[1]);
    firmware->setEDIDVersion(static_cast<short>(getUSBControllerRegister(DeviceRegisters(12))));
    firmware->setUSBControllerSerialNumber(Readings::aspenUsbControllerSerialNumber(registers));
    firmware->setUSBSpeed(Readings::usbSpeed(registers));
    firmware->setUSBResolution(Readings::aspenUsbResolution(registers));
    firmware->setGenerationVersion(Readings::aspenGeneration(registers));
    // Owned by this device through its QObject parent; ports from earlier calls stay in the list,
    // so repeated reads make it longer.
    auto *input = new IOVideo(this);
    input->setVideo(IOVideo::INPUT, getHDMIInputInformation(input));
    m_details->getIOVideoDetails()->appendInput(input);
    return m_details;
}

// The reboot timer's interval: 10 s after a disconnection before deviceReconnectionFailed.
int PeltraxAspen::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

IOVideo::VideoInfo PeltraxAspen::getHDMIInputInformation(IOVideo *video) const
{
    const Readings::VideoReading reading = Readings::aspenHdmiInput(registersOf(*this));
    // With a null video only the format is wanted; interlacing is only ever set on the given port,
    // never cleared.
    if (reading.interlaced && video != nullptr) {
        video->setIsInterlaced(true);
    }
    return videoInfoOf(reading);
}

} // namespace Peltrax::Devices
