#include "PeltraxAspen.h"

#include "CaptureRegisterReads.h"
#include "DeviceRegistrar.h"

#include <QMap>
#include <QMutexLocker>

#include <array>

namespace Peltrax::Devices {

using DeviceDetail::IOVideo;
using namespace CaptureRegisterReads;

// Codes of the USB stream's format and resolution registers (38 and 39).
static const QMap<quint8, QString> formats = {{1, QStringLiteral("YUY2")},
                                              {2, QStringLiteral("I420")},
                                              {3, QStringLiteral("NV12")},
                                              {4, QStringLiteral("I420")},
                                              {5, QStringLiteral("MJPG")}};

static const QMap<quint8, QString> resolutions = {
    {1, QStringLiteral("1280x720")},   {2, QStringLiteral("1920x1080")},  {3, QStringLiteral("1920x1200")},
    {4, QStringLiteral("720x480")},    {5, QStringLiteral("720x576")},    {6, QStringLiteral("640x480")},
    {7, QStringLiteral("800x600")},    {8, QStringLiteral("1024x768")},   {9, QStringLiteral("1280x1024")},
    {10, QStringLiteral("1280x960")},  {11, QStringLiteral("1280x800")},  {12, QStringLiteral("1280x768")},
    {13, QStringLiteral("1360x768")},  {14, QStringLiteral("1400x1050")}, {15, QStringLiteral("1680x1050")},
    {16, QStringLiteral("1600x1200")}, {17, QStringLiteral("3840x2160")}, {18, QStringLiteral("4096x2160")},
    {19, QStringLiteral("2560x1440")}};

namespace {

const DeviceRegistrar<PeltraxAspen> registrar(PeltraxPID(0x04));

constexpr int videoProcessorVersionControl = 3;
constexpr int videoFormatControl = 3;
constexpr int videoModeControl = 1;

} // namespace

PeltraxAspen::PeltraxAspen(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                           QObject *parent)
    : PeltraxDevice(QStringLiteral("Aspen"), std::move(descriptor), bridge, parent)
{}

DeviceDetail::Details *PeltraxAspen::fetchDetails()
{
    Reading reading;
    {
        QMutexLocker lock(&transactionLock());
        reading.type = type();
        reading.productID = productID();
        if (!isOnBootloaderMode()) {
            reading.registersRead = true;
            reading.serialNumber = getDeviceSerialNumber();
            reading.usbControllerVersion = getUSBControllerVersion();
            reading.videoProcessorVersion = getVideoProcessorVersion();
            reading.edidVersion = static_cast<short>(getUSBControllerRegister(DeviceRegisters(12)));
            reading.usbControllerSerialNumber = getUSBControllerSerialNumber();
            reading.usbSpeed = getUSBSpeed();
            reading.usbResolution = getUSBResolution();
            reading.generation = getGenerationVersion();
            reading.hdmiInput = getHDMIInputInformation();
        }
    }
    applyOnDeviceThread(this, [reading](PeltraxAspen *self) { self->apply(reading); });
    return getDetails();
}

int PeltraxAspen::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

QString PeltraxAspen::getDeviceSerialNumber() const
{
    std::array<quint8, 10> bytes{};
    return readSerialNumber(*this, bytes);
}

DeviceDetail::Firmware::USBControllerInfo PeltraxAspen::getUSBControllerVersion() const
{
    DeviceDetail::Firmware::USBControllerInfo version;
    version.major = static_cast<qint16>(getUSBControllerRegister(DeviceRegisters(0)));
    version.minor = static_cast<qint16>(getUSBControllerRegister(DeviceRegisters(1)));
    return version;
}

DeviceDetail::Firmware::VideoProcessorInfo PeltraxAspen::getVideoProcessorVersion() const
{
    // The register is read twice: the major nibble from the first value, the minor from the second.
    DeviceDetail::Firmware::VideoProcessorInfo version;
    version.major = (videoProcessorByte(*this, 0, videoProcessorVersionControl) >> 4) & 0x0F;
    version.minor = videoProcessorByte(*this, 0, videoProcessorVersionControl) & 0x0F;
    return version;
}

QString PeltraxAspen::getUSBControllerSerialNumber() const
{
    QString text;
    for (int reg = 96; reg <= 99; ++reg) {
        text += QStringLiteral("%1").arg(usbByte(*this, reg), 2, 16, QLatin1Char('0'));
    }
    return text;
}

short PeltraxAspen::getUSBSpeed() const
{
    return static_cast<short>(getUSBControllerRegister(DeviceRegisters(13)) & 0x03);
}

QString PeltraxAspen::getUSBResolution() const
{
    const quint8 format = usbByte(*this, 38);
    const quint8 resolution = usbByte(*this, 39);
    return QStringLiteral("%1 - %2").arg(resolutions.value(resolution), formats.value(format));
}

QString PeltraxAspen::getGenerationVersion() const
{
    switch (usbByte(*this, 2)) {
    case 0x10:
        return QStringLiteral("2.0");
    case 0x20:
        return QStringLiteral("3.0 (S7)");
    default:
        return QStringLiteral("1.0");
    }
}

IOVideo::VideoInfo PeltraxAspen::getHDMIInputInformation() const
{
    IOVideo::VideoInfo info;
    info.height = (videoProcessorByte(*this, 10, videoFormatControl) & 0x7F) << 8;
    info.height |= videoProcessorByte(*this, 11, videoFormatControl);
    info.width = videoProcessorByte(*this, 12, videoFormatControl) << 8;
    info.width |= videoProcessorByte(*this, 13, videoFormatControl);
    int hundredths = usbByte(*this, 9) << 8;
    hundredths |= usbByte(*this, 10);
    info.framerate = float(hundredths) / 100.0f;
    const quint8 mode = videoProcessorByte(*this, 7, videoModeControl);
    const quint8 generation = usbByte(*this, 2);
    if ((mode & 0x80) != 0 && (generation != 0x20 || info.height >= 1440)) {
        info.width *= 2;
    }
    if (isInterlaced(info.height)) {
        info.height *= 2;
        info.interlaced = true;
    }
    return info;
}

bool PeltraxAspen::isInterlaced(int height)
{
    return height == 240 || height == 288 || height == 540;
}

void PeltraxAspen::apply(const Reading &reading)
{
    auto *product = getDetails()->product();
    product->setType(reading.type);
    product->setProductID(reading.productID);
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
    if (m_hdmiInput == nullptr) {
        m_hdmiInput = new IOVideo(this);
        getDetails()->getIOVideoDetails()->appendInput(m_hdmiInput);
    }
    m_hdmiInput->setVideo(IOVideo::INPUT, reading.hdmiInput);
}

} // namespace Peltrax::Devices
