#include "PeltraxLarch.h"

#include "CaptureRegisterReads.h"
#include "DeviceRegistrar.h"

#include <QMutexLocker>

#include <algorithm>

namespace Peltrax::Devices {

using DeviceDetail::IOPort;
using DeviceDetail::IOVideo;
using namespace CaptureRegisterReads;

namespace {

const DeviceRegistrar<PeltraxLarch> registrar(PeltraxPID(0x20));

// Bits of USB register 24 tell which inputs are enabled.
constexpr int portEnableRegister = 24;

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
    Reading reading;
    {
        QMutexLocker lock(&transactionLock());
        reading.type = type();
        reading.serialNumber = getSerialNumber();
        reading.productID = productID();
        std::copy_n(getMACAddress(), reading.mac.size(), reading.mac.begin());
        std::copy_n(getIPAddress(), reading.ip.size(), reading.ip.begin());
        reading.usbSpeed = getUSBSpeed();
        reading.usbControllerVersion = getUSBControllerVersion();
        reading.ports[0] = getUSBInput1Information();
        reading.ports[1] = getUSBInput2Information();
        reading.ports[2] = getHDMIInput1Information();
        reading.ports[3] = getHDMIOutputInformation();
    }
    applyOnDeviceThread(this, [reading](PeltraxLarch *self) { self->apply(reading); });
    return getDetails();
}

int PeltraxLarch::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

QString PeltraxLarch::getSerialNumber()
{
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
    return static_cast<short>(getUSBControllerRegister(DeviceRegisters(13)) & 0x03);
}

DeviceDetail::Firmware::USBControllerInfo PeltraxLarch::getUSBControllerVersion() const
{
    DeviceDetail::Firmware::USBControllerInfo version;
    version.major = static_cast<qint16>(getUSBControllerRegister(DeviceRegisters(0)));
    version.minor = static_cast<qint16>(getUSBControllerRegister(DeviceRegisters(1)));
    return version;
}

IOVideo::VideoInfo PeltraxLarch::getVideoInputInformation(const IOVideo::VideoInputDetails &details) const
{
    IOVideo::VideoInfo info;
    if ((getUSBControllerRegister(DeviceRegisters(portEnableRegister)) & details.enableMask) == 0) {
        return info;
    }
    info.width = usbByte(*this, int(details.widthHighRegister)) << 8;
    info.width |= usbByte(*this, int(details.widthLowRegister));
    info.height = usbByte(*this, int(details.heightHighRegister)) << 8;
    info.height |= usbByte(*this, int(details.heightLowRegister));
    if (details.portType == IOPort::USB2) {
        info.framerate = float((usbByte(*this, int(details.rateRegister)) >> 2) & 0x3F);
        info.codec.code = usbByte(*this, int(details.codecRegister)) & 0x03;
    }
    return info;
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
    if (m_ports[0] == nullptr) {
        for (auto &port : m_ports) {
            port = new IOVideo(this);
            getDetails()->getIOVideoDetails()->appendInput(port);
        }
    }
    for (int i = 0; i < PORT_COUNT; ++i) {
        m_ports[i]->setVideo(i < 3 ? IOVideo::INPUT : IOVideo::OUTPUT, reading.ports[i]);
    }
}

} // namespace Peltrax::Devices
