/*
 * Reads the Larch capture device over registers and publishes the values in its details.
 * fetchDetails gathers everything into a Reading while holding the transaction lock, then hands a
 * copy to apply on the device's own thread. The device reads and apply share no state beyond that
 * copy. The member buffers m_macAddress, m_ipAddress and m_serialNumber are scratch space that the
 * readers fill during one locked read. m_ports is created on the first apply and then reused by
 * every later one.
 */
#include "PeltraxLarch.h"

#include "CaptureRegisterReads.h"
#include "DeviceRegistrar.h"

#include <QMutexLocker>

#include <algorithm>

namespace Peltrax::Devices {

using DeviceDetail::IOPort;
using DeviceDetail::IOVideo;
using namespace CaptureRegisterReads;
namespace Readings = Kelvara::DeviceLogic::CaptureReadings;

namespace {

const DeviceRegistrar<PeltraxLarch> registrar(PeltraxPID(0x20));

// Bits of USB register 24 tell which inputs are enabled.
constexpr int portEnableRegister = 24;

// Register layout of each input, turned by getVideoInputInformation into the InputPortRegisters
// form the shared reader takes; the IOPort value decides whether the port is read as USB2.
constexpr IOVideo::VideoInputDetails usbInput1 = {157, 156, 159, 158, 160, 160, 0x01, IOPort::USB2};
constexpr IOVideo::VideoInputDetails usbInput2 = {162, 161, 164, 163, 165, 165, 0x02, IOPort::USB2};
constexpr IOVideo::VideoInputDetails hdmiInput = {167, 166, 169, 168, 0, 0, 0x04, IOPort::HDMI};

} // namespace

PeltraxLarch::PeltraxLarch(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                           QObject *parent)
    : PeltraxDevice(QStringLiteral("Larch"), std::move(descriptor), bridge, parent)
{
    setHIDDeviceInterruptTransfertFlag(true);
}

DeviceDetail::Details *PeltraxLarch::fetchDetails()
{
    // Everything is collected into plain values first, so apply touches only the details objects
    // and never the device.
    Reading reading;
    {
        QMutexLocker lock(&transactionLock());
        reading.type = type();
        reading.serialNumber = getSerialNumber();
        reading.productID = productID();
        // Copies out of the member buffer so that a later read, after the lock is released, cannot
        // change what this reading holds.
        std::copy_n(getMACAddress(), reading.mac.size(), reading.mac.begin());
        std::copy_n(getIPAddress(), reading.ip.size(), reading.ip.begin());
        reading.usbSpeed = getUSBSpeed();
        reading.usbControllerVersion = getUSBControllerVersion();
        reading.ports[0] = getUSBInput1Information();
        reading.ports[1] = getUSBInput2Information();
        reading.ports[2] = getHDMIInput1Information();
        reading.ports[3] = getHDMIOutputInformation();
    }
    // The lambda captures its own copy of reading. When called off the device thread, the details
    // returned below may still hold the previous values until the queued apply runs.
    applyOnDeviceThread(this, [reading](PeltraxLarch *self) { self->apply(reading); });
    return getDetails();
}

int PeltraxLarch::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

QString PeltraxLarch::getSerialNumber()
{
    // m_serialNumber is the buffer for this read; it is reached only from fetchDetails, under the
    // transaction lock.
    return readSerialNumber(*this, m_serialNumber);
}

quint8 *PeltraxLarch::getMACAddress()
{
    readMACAddress(*this, m_macAddress);
    return m_macAddress.data();
}

qint16 *PeltraxLarch::getIPAddress()
{
    readIPAddress(*this, m_ipAddress);
    return m_ipAddress.data();
}

short PeltraxLarch::getUSBSpeed() const
{
    return Readings::usbSpeed(registersOf(*this));
}

DeviceDetail::Firmware::USBControllerInfo PeltraxLarch::getUSBControllerVersion() const
{
    const auto version = Readings::usbControllerVersion(registersOf(*this));
    return {version[0], version[1]};
}

IOVideo::VideoInfo PeltraxLarch::getVideoInputInformation(const IOVideo::VideoInputDetails &details) const
{
    // Maps the device's per-input register numbers onto the shared reader's port description; the
    // final flag is true only for USB2 ports.
    const Readings::InputPortRegisters port = {int(details.widthLowRegister),
                                               int(details.widthHighRegister),
                                               int(details.heightLowRegister),
                                               int(details.heightHighRegister),
                                               int(details.rateRegister),
                                               int(details.codecRegister),
                                               details.enableMask,
                                               details.portType == IOPort::USB2};
    return videoInfoOf(Readings::inputPort(registersOf(*this), port));
}

IOVideo::VideoInfo PeltraxLarch::getUSBInput1Information() const
{
    return getVideoInputInformation(usbInput1);
}

IOVideo::VideoInfo PeltraxLarch::getUSBInput2Information() const
{
    return getVideoInputInformation(usbInput2);
}

IOVideo::VideoInfo PeltraxLarch::getHDMIInput1Information() const
{
    return getVideoInputInformation(hdmiInput);
}

IOVideo::VideoInfo PeltraxLarch::getHDMIOutputInformation() const
{
    return readOutputPort(*this);
}

void PeltraxLarch::apply(const Reading &reading)
{
    auto *product = getDetails()->product();
    product->setType(reading.type);
    product->setSerialNumber(reading.serialNumber);
    product->setProductID(reading.productID);
    product->setMACAddress(reading.mac.data());
    product->setIPAddress(reading.ip.data());
    auto *firmware = getDetails()->firmware();
    firmware->setUSBSpeed(reading.usbSpeed);
    firmware->setUSBControllerVersion(reading.usbControllerVersion);
    // Ports are created once, on the first apply, on the device thread, and parented to this
    // device. Later readings only update them.
    if (m_ports[0] == nullptr) {
        for (auto &port : m_ports) {
            port = new IOVideo(this);
            getDetails()->getIOVideoDetails()->appendInput(port);
        }
    }
    for (int i = 0; i < PORT_COUNT; ++i) {
        // Indices 0 to 2 are the two USB inputs and the HDMI input, so they get INPUT; index 3,
        // the HDMI output, gets OUTPUT.
        m_ports[i]->setVideo(i < 3 ? IOVideo::INPUT : IOVideo::OUTPUT, reading.ports[i]);
    }
}

} // namespace Peltrax::Devices
