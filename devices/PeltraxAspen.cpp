/*
 * Registers the Aspen model for product ID 0x04 and reads its details. fetchDetails holds the
 * transaction lock while it collects every value into a plain Reading, then drops the lock and
 * passes a copy of the reading to apply on the device's thread. Each private getter turns the
 * registers, through registersOf and a CaptureReadings helper, into one value. apply writes the
 * reading into the Details and creates the HDMI input entry the first time a full reading arrives.
 */
#include "PeltraxAspen.h"

#include "CaptureRegisterReads.h"
#include "DeviceRegistrar.h"

#include <QMutexLocker>

#include <array>

namespace Peltrax::Devices {

using DeviceDetail::IOVideo;
using namespace CaptureRegisterReads;
namespace Readings = Kelvara::DeviceLogic::CaptureReadings;

namespace {

// A namespace-scope object, so it is constructed during static initialization, with product ID
// 0x04 and this class.
const DeviceRegistrar<PeltraxAspen> registrar(PeltraxPID(0x04));

} // namespace

PeltraxAspen::PeltraxAspen(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                           QObject *parent)
    : PeltraxDevice(QStringLiteral("Aspen"), std::move(descriptor), bridge, parent)
{}

DeviceDetail::Details *PeltraxAspen::fetchDetails()
{
    Reading reading;
    {
        // Held across all the reads so no other exchange under this device's lock comes between
        // them; the mutex is recursive, so a call below may take it again on this thread.
        QMutexLocker lock(&transactionLock());
        reading.type = type();
        reading.productID = productID();
        // In bootloader mode no register is read: registersRead stays false and apply sets only
        // the type and product ID.
        if (!isOnBootloaderMode()) {
            reading.registersRead = true;
            reading.serialNumber = getDeviceSerialNumber();
            reading.usbControllerVersion = getUSBControllerVersion();
            reading.videoProcessorVersion = getVideoProcessorVersion();
            // The USB controller's register 12 is narrowed to short and kept as the EDID version.
            reading.edidVersion = static_cast<short>(getUSBControllerRegister(DeviceRegisters(12)));
            reading.usbControllerSerialNumber = getUSBControllerSerialNumber();
            reading.usbSpeed = getUSBSpeed();
            reading.usbResolution = getUSBResolution();
            reading.generation = getGenerationVersion();
            reading.hdmiInput = getHDMIInputInformation();
        }
    }
    // The reading is captured by value, so apply works on its own copy after the lock is gone.
    applyOnDeviceThread(this, [reading](PeltraxAspen *self) { self->apply(reading); });
    // The same Details pointer every time; when apply was queued, the new values may not be in it
    // yet.
    return getDetails();
}

int PeltraxAspen::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

QString PeltraxAspen::getDeviceSerialNumber() const
{
    // A zero-initialized 10-byte buffer is passed to readSerialNumber along with this device.
    std::array<quint8, 10> bytes{};
    return readSerialNumber(*this, bytes);
}

DeviceDetail::Firmware::USBControllerInfo PeltraxAspen::getUSBControllerVersion() const
{
    const auto version = Readings::usbControllerVersion(registersOf(*this));
    // The first two entries of the reading become the info's two fields; the video processor
    // version below is built the same way.
    return {version[0], version[1]};
}

DeviceDetail::Firmware::VideoProcessorInfo PeltraxAspen::getVideoProcessorVersion() const
{
    const auto version = Readings::aspenVideoProcessorVersion(registersOf(*this));
    return {version[0], version[1]};
}

QString PeltraxAspen::getUSBControllerSerialNumber() const
{
    return Readings::aspenUsbControllerSerialNumber(registersOf(*this));
}

short PeltraxAspen::getUSBSpeed() const
{
    return Readings::usbSpeed(registersOf(*this));
}

QString PeltraxAspen::getUSBResolution() const
{
    return Readings::aspenUsbResolution(registersOf(*this));
}

QString PeltraxAspen::getGenerationVersion() const
{
    return Readings::aspenGeneration(registersOf(*this));
}

IOVideo::VideoInfo PeltraxAspen::getHDMIInputInformation() const
{
    // videoInfoOf turns the raw HDMI reading into the VideoInfo that apply stores on the input
    // entry.
    return videoInfoOf(Readings::aspenHdmiInput(registersOf(*this)));
}

void PeltraxAspen::apply(const Reading &reading)
{
    auto *product = getDetails()->product();
    product->setType(reading.type);
    product->setProductID(reading.productID);
    // A bootloader-mode reading ends here, so the serial number and firmware values from an
    // earlier full reading stay as they were.
    if (!reading.registersRead) {
        return;
    }
    product->setSerialNumber(reading.serialNumber);
    auto *firmware = getDetails()->firmware();
    firmware->setUSBControllerVersion(reading.usbControllerVersion);
    firmware->setVideoProcessorVersion(reading.videoProcessorVersion);
    firmware->setEDIDVersion(reading.edidVersion);
    firmware->setUSBControllerSerialNumber(reading.usbControllerSerialNumber);
    firmware->setUSBSpeed(reading.usbSpeed);
    firmware->setUSBResolution(reading.usbResolution);
    firmware->setGenerationVersion(reading.generation);
    // Created and appended only once, parented to this device; every later full reading updates
    // the same entry instead of adding another input.
    if (m_hdmiInput == nullptr) {
        m_hdmiInput = new IOVideo(this);
        getDetails()->getIOVideoDetails()->appendInput(m_hdmiInput);
    }
    m_hdmiInput->setVideo(IOVideo::INPUT, reading.hdmiInput);
}

} // namespace Peltrax::Devices
