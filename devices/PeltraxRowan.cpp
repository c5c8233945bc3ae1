/*
 * Reads the Rowan capture device and publishes the values in its details. fetchDetails collects
 * the USB controller version, identity, network addresses and two video formats into a Reading
 * under the transaction lock. It then passes a copy to apply on the device thread, so apply never
 * touches the device. The member buffers for MAC and IP are scratch space for one locked read. The
 * two ports are created on the first apply and reused after that.
 */
#include "PeltraxRowan.h"

#include "CaptureRegisterReads.h"
#include "DeviceRegistrar.h"

#include <QMutexLocker>

#include <algorithm>

namespace Peltrax::Devices {

using DeviceDetail::IOVideo;
using namespace CaptureRegisterReads;
namespace Readings = Kelvara::DeviceLogic::CaptureReadings;

namespace {

const DeviceRegistrar<PeltraxRowan> registrar(PeltraxPID(0x1E));

} // namespace

PeltraxRowan::PeltraxRowan(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                           QObject *parent)
    : PeltraxDevice(QStringLiteral("Rowan"), std::move(descriptor), bridge, parent)
{
    setHIDDeviceInterruptTransfertFlag(true);
}

DeviceDetail::Details *PeltraxRowan::fetchDetails()
{
    Reading reading;
    {
        QMutexLocker lock(&transactionLock());
        // Controller registers 0 and 1 give the major and minor parts of the version.
        reading.usbControllerVersion.major =
            static_cast<qint16>(getUSBControllerRegister(DeviceRegisters(0)));
        reading.usbControllerVersion.minor =
            static_cast<qint16>(getUSBControllerRegister(DeviceRegisters(1)));
        reading.type = type();
        reading.serialNumber = serialNumber();
        reading.productID = productID();
        // Copies out of the member buffers so a later read cannot change this reading after the
        // lock is released.
        std::copy_n(getMACAddress(), reading.mac.size(), reading.mac.begin());
        std::copy_n(getIPAddress(), reading.ip.size(), reading.ip.begin());
        reading.ports[0] = getUSBVideoInformation();
        reading.ports[1] = getHDMIVideoInformation();
    }
    // When called off the device thread, the details returned below may still show the previous
    // values until the queued apply has run.
    applyOnDeviceThread(this, [reading](PeltraxRowan *self) { self->apply(reading); });
    return getDetails();
}

int PeltraxRowan::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

quint8 *PeltraxRowan::getMACAddress()
{
    readMACAddress(*this, m_macAddress);
    return m_macAddress.data();
}

qint16 *PeltraxRowan::getIPAddress()
{
    readIPAddress(*this, m_ipAddress);
    return m_ipAddress.data();
}

IOVideo::VideoInfo PeltraxRowan::getUSBVideoInformation() const
{
    return videoInfoOf(Readings::inputPort(registersOf(*this), Readings::usbInput1));
}

IOVideo::VideoInfo PeltraxRowan::getHDMIVideoInformation() const
{
    return readOutputPort(*this);
}

void PeltraxRowan::apply(const Reading &reading)
{
    auto *product = getDetails()->product();
    product->setType(reading.type);
    product->setSerialNumber(reading.serialNumber);
    product->setProductID(reading.productID);
    product->setMACAddress(reading.mac.data());
    product->setIPAddress(reading.ip.data());
    getDetails()->firmware()->setUSBControllerVersion(reading.usbControllerVersion);
    // Both ports are created together on the first apply and parented to this device.
    if (m_ports[0] == nullptr) {
        for (auto &port : m_ports) {
            port = new IOVideo(this);
            getDetails()->getIOVideoDetails()->appendInput(port);
        }
    }
    // Slot 0 is the USB input and slot 1 the output, matching the order of Reading::ports.
    m_ports[0]->setVideo(IOVideo::INPUT, reading.ports[0]);
    m_ports[1]->setVideo(IOVideo::OUTPUT, reading.ports[1]);
}

} // namespace Peltrax::Devices
