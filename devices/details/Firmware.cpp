/*
 * Stores a device's firmware numbers and builds their display text on each read. Only the version
 * and board revision notify. The version goes through storeVersion, which tracks for each number
 * whether it was read and emits versionChanged and versionKnownChanged separately.
 * setBoardRevision emits on change, and every other setter stores silently, matching properties
 * declared constant.
 */
#include "Firmware.h"

namespace Peltrax::DeviceDetail {

Firmware::Firmware(QObject *parent) : QObject(parent)
{}

QString Firmware::version() const
{
    // Zero for both numbers counts as no version, so 0.0 reads as empty even once both are known,
    // while 1.0 or 0.3 still print.
    if (!isVersionKnown() || (m_majorVersion == 0 && m_minorVersion == 0)) {
        return {};
    }
    return QStringLiteral("%1.%2").arg(m_majorVersion).arg(m_minorVersion);
}

bool Firmware::isVersionKnown() const
{
    return m_majorKnown && m_minorKnown;
}

QString Firmware::boardRevision() const
{
    // Negative: never read, or the read failed.
    if (m_boardRevision < 0) {
        return {};
    }
    // The major part is the fixed MAJOR_BOARD_REVISION of 1, so a read revision of 3 reads as 1.3.
    return QStringLiteral("%1.%2").arg(MAJOR_BOARD_REVISION).arg(m_boardRevision);
}

QString Firmware::USBControllerVersion() const
{
    return QStringLiteral("%1.%2").arg(m_usbControllerVersion.major).arg(m_usbControllerVersion.minor);
}

QString Firmware::videoProcessorVersion() const
{
    return QStringLiteral("%1.%2").arg(m_videoProcessorMajor).arg(m_videoProcessorMinor);
}

QString Firmware::USBSpeed() const
{
    // The stored speed becomes the major number: 3 gives USB 3.0.
    return QStringLiteral("USB %1.0").arg(m_usbSpeed);
}

QString Firmware::USBResolution() const
{
    return m_usbResolution;
}

QString Firmware::USBControllerSerialNumber() const
{
    // Upper-cased on each read; the stored text keeps the case it was set with.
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
    storeVersion(major, minor, true, true);
}

void Firmware::setMajorVersion(short major)
{
    // The other number keeps both its value and its known flag, so the version becomes known only
    // after both halves are set, in either order.
    storeVersion(major, m_minorVersion, true, m_minorKnown);
}

void Firmware::setMinorVersion(short minor)
{
    storeVersion(m_majorVersion, minor, m_majorKnown, true);
}

void Firmware::setMajorVersionUnknown()
{
    // The number is reset to 0 as well as marked unknown, so majorVersion() then returns 0.
    storeVersion(0, m_minorVersion, false, m_minorKnown);
}

void Firmware::setMinorVersionUnknown()
{
    storeVersion(m_majorVersion, 0, m_majorKnown, false);
}

void Firmware::storeVersion(int major, int minor, bool majorKnown, bool minorKnown)
{
    // Text and known state are sampled before writing, because both signals depend on comparing
    // old with new.
    const QString before = version();
    const bool wasKnown = isVersionKnown();
    const bool numbersChanged = m_majorVersion != major || m_minorVersion != minor;
    m_majorVersion = major;
    m_minorVersion = minor;
    m_majorKnown = majorKnown;
    m_minorKnown = minorKnown;
    // The text also changes where only the knowledge does (1.0 read, then a 0 that cannot be).
    if (numbersChanged || version() != before) {
        emit versionChanged();
    }
    if (isVersionKnown() != wasKnown) {
        emit versionKnownChanged();
    }
}

void Firmware::setBoardRevision(short revision)
{
    // The default -1 counts as a value too, so setting -1 on a fresh object emits nothing.
    if (m_boardRevision == revision) {
        return;
    }
    m_boardRevision = revision;
    emit boardVersionChanged();
}

void Firmware::setEDIDVersion(short version)
{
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
    // Forwards to the two-number overload, which stores without signalling.
    setVideoProcessorVersion(info.major, info.minor);
}

void Firmware::setVideoProcessorVersion(short major, short minor)
{
    m_videoProcessorMajor = major;
    m_videoProcessorMinor = minor;
}

} // namespace Peltrax::DeviceDetail
