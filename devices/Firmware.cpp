/*
 * Holds the firmware and hardware values a device reports and formats them as text for readers.
 * Only setVersion and setBoardRevision check for a change and emit a signal; every other setter
 * just stores its value. The major and minor setters go through setVersion, so changing half of
 * the version pair still notifies.
 */
#include "Firmware.h"

namespace Peltrax::DeviceDetail {

Firmware::Firmware(QObject *parent) : QObject(parent)
{}

QString Firmware::version() const
{
    // Major and minor both 0 stand for "no version known" and give empty text.
    if (m_majorVersion == 0 && m_minorVersion == 0) {
        return {};
    }
    return QStringLiteral("%1.%2").arg(m_majorVersion).arg(m_minorVersion);
}

QString Firmware::boardRevision() const
{
    // Negative: never read, or the read failed.
    if (m_boardRevision < 0) {
        return {};
    }
    // Only the minor part is stored; the major part is the fixed MAJOR_BOARD_REVISION.
    return QStringLiteral("%1.%2").arg(MAJOR_BOARD_REVISION).arg(m_boardRevision);
}

QString Firmware::USBControllerVersion() const
{
    // Unlike version(), zero values are not turned into empty text here: 0 and 0 give "0.0".
    return QStringLiteral("%1.%2").arg(m_usbControllerVersion.major).arg(m_usbControllerVersion.minor);
}

QString Firmware::videoProcessorVersion() const
{
    return QStringLiteral("%1.%2").arg(m_videoProcessorMajor).arg(m_videoProcessorMinor);
}

QString Firmware::USBSpeed() const
{
    // For example, a speed of 3 gives "USB 3.0".
    return QStringLiteral("USB %1.0").arg(m_usbSpeed);
}

QString Firmware::USBResolution() const
{
    return m_usbResolution;
}

QString Firmware::USBControllerSerialNumber() const
{
    // Stored as given, shown in upper case.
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

void Firmware::setVersion(short major, short minor)
{
    if (m_majorVersion == major && m_minorVersion == minor) {
        return;
    }
    // Both halves are written before the single signal, so a reader never sees a half-updated
    // pair.
    m_majorVersion = major;
    m_minorVersion = minor;
    emit versionChanged();
}

void Firmware::setMajorVersion(short major)
{
    // Passes the current minor so that the shared change check and the signal apply to the whole
    // pair.
    setVersion(major, static_cast<short>(m_minorVersion));
}

void Firmware::setMinorVersion(short minor)
{
    setVersion(static_cast<short>(m_majorVersion), minor);
}

void Firmware::setBoardRevision(short revision)
{
    if (m_boardRevision == revision) {
        return;
    }
    m_boardRevision = revision;
    emit boardVersionChanged();
}

void Firmware::setEDIDVersion(short version)
{
    // Stored without any signal from here, as are all the setters below.
    m_edidVersion = version;
}

void Firmware::setUSBSpeed(short speed)
{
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
    m_usbControllerVersion = {major, minor};
}

void Firmware::setVideoProcessorVersion(const VideoProcessorInfo &info)
{
    // Delegates to the two-number form, which stores both parts.
    setVideoProcessorVersion(info.major, info.minor);
}

void Firmware::setVideoProcessorVersion(short major, short minor)
{
    m_videoProcessorMajor = major;
    m_videoProcessorMinor = minor;
}

} // namespace Peltrax::DeviceDetail
