/*
 * Stores firmware figures as plain numbers and strings and formats them only when read; setters
 * assign without checks or signals.
 */
#include "Firmware.h"

namespace Peltrax::DeviceDetail {

Firmware::Firmware(QObject *parent) : QObject(parent)
{}

int Firmware::boardRevision() const
{
    return m_boardRevision;
}

QString Firmware::version() const
{
    // Major 2 and minor 15 give "2.15".
    return QStringLiteral("%1.%2").arg(m_majorVersion).arg(m_minorVersion);
}

QString Firmware::USBControllerVersion() const
{
    // Same "%1.%2" form from the stored pair, e.g. {1, 4} gives "1.4".
    return QStringLiteral("%1.%2").arg(m_usbControllerVersion.major).arg(m_usbControllerVersion.minor);
}

QString Firmware::videoProcessorVersion() const
{
    return QStringLiteral("%1.%2").arg(m_videoProcessorVersion.major).arg(m_videoProcessorVersion.minor);
}

QString Firmware::USBSpeed() const
{
    // Only the major digit is stored: speed 3 gives "USB 3.0", and the unset 0 gives "USB 0.0".
    return QStringLiteral("USB %1.0").arg(m_usbSpeed);
}

QString Firmware::USBResolution() const
{
    return m_usbResolution;
}

QString Firmware::USBControllerSerialNumber() const
{
    // Stored as given and upper-cased here on each read, so "ab12" reads back "AB12".
    return m_usbControllerSerialNumber.toUpper();
}

QString Firmware::generationVersion() const
{
    return m_generation;
}

int Firmware::EDIDVersion() const
{
    return m_edidVersion;
}

int Firmware::majorVersion() const
{
    return m_majorVersion;
}

int Firmware::minorVersion() const
{
    return m_minorVersion;
}

void Firmware::setBoardRevision(short revision)
{
    // A short widens into the 32-bit field; until this is called the value is -1.
    m_boardRevision = revision;
}

void Firmware::setMajorVersion(short major)
{
    m_majorVersion = major;
}

void Firmware::setMinorVersion(short minor)
{
    m_minorVersion = minor;
}

// Sets both halves at once; setMajorVersion and setMinorVersion change one each.
void Firmware::setVersion(short major, short minor)
{
    m_majorVersion = major;
    m_minorVersion = minor;
}

void Firmware::setEDIDVersion(short version)
{
    m_edidVersion = version;
}

void Firmware::setUSBSpeed(short speed)
{
    // The short widens into an int; USBSpeed appends ".0" to it when read.
    m_usbSpeed = speed;
}

void Firmware::setUSBResolution(const QString &resolution)
{
    m_usbResolution = resolution;
}

void Firmware::setUSBControllerSerialNumber(const QString &serialNumber)
{
    m_usbControllerSerialNumber = serialNumber;
}

void Firmware::setGenerationVersion(const QString &generation)
{
    m_generation = generation;
}

void Firmware::setUSBControllerVersion(const USBControllerInfo &info)
{
    m_usbControllerVersion = info;
}

void Firmware::setUSBControllerVersion(short major, short minor)
{
    // Brace-initializes the struct, replacing both halves together.
    m_usbControllerVersion = {major, minor};
}

void Firmware::setVideoProcessorVersion(const VideoProcessorInfo &info)
{
    m_videoProcessorVersion = info;
}

void Firmware::setVideoProcessorVersion(short major, short minor)
{
    m_videoProcessorVersion = {major, minor};
}

} // namespace Peltrax::DeviceDetail
