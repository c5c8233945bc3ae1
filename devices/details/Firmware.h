#pragma once

#include "CorvaneExport.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// Versions and USB figures of a device's firmware; texts are built when read.
class CORVANE_EXPORT Firmware : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString boardRevision READ boardRevision NOTIFY boardVersionChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(bool versionKnown READ isVersionKnown NOTIFY versionKnownChanged)
    Q_PROPERTY(QString USBControllerVersion READ USBControllerVersion CONSTANT)
    Q_PROPERTY(QString videoProcessorVersion READ videoProcessorVersion CONSTANT)
    Q_PROPERTY(QString USBSpeed READ USBSpeed CONSTANT)
    Q_PROPERTY(QString USBResolution READ USBResolution CONSTANT)
    Q_PROPERTY(QString USBControllerSerialNumber READ USBControllerSerialNumber CONSTANT)
    Q_PROPERTY(int EDIDVersion READ EDIDVersion CONSTANT)
    Q_PROPERTY(QString generationVersion READ generationVersion CONSTANT)

public:
    struct USBControllerInfo
    {
        qint16 major = 0;
        qint16 minor = 0;
    };
    struct VideoProcessorInfo
    {
        qint16 major = 0;
        qint16 minor = 0;
    };

    static constexpr int MAJOR_BOARD_REVISION = 1;

    explicit Firmware(QObject *parent = nullptr);

    // Empty while the version is not known, and for version 0.0.
    QString version() const;
    // Whether both numbers of the version were read; false until they are.
    bool isVersionKnown() const;
    // Empty while no revision has been read.
    QString boardRevision() const;
    QString USBControllerVersion() const;
    QString videoProcessorVersion() const;
    QString USBSpeed() const;
    QString USBResolution() const;
    QString USBControllerSerialNumber() const;
    QString generationVersion() const;
    int EDIDVersion() const;
    int majorVersion() const;
    int minorVersion() const;

    void setVersion(short major, short minor);
    void setMajorVersion(short major);
    void setMinorVersion(short minor);
    // The device gave a number that cannot be read: the version is not known, and that number is
    // none.
    void setMajorVersionUnknown();
    void setMinorVersionUnknown();
    void setBoardRevision(short revision);
    void setEDIDVersion(short version);
    void setUSBSpeed(short speed);
    void setUSBResolution(const QString &resolution);
    void setUSBControllerSerialNumber(const QString &serialNumber);
    void setGenerationVersion(const QString &generation);
    void setUSBControllerVersion(const USBControllerInfo &info);
    void setUSBControllerVersion(short major, short minor);
    void setVideoProcessorVersion(const VideoProcessorInfo &info);
    void setVideoProcessorVersion(short major, short minor);

signals:
    void versionChanged();
    void boardVersionChanged();
    void versionKnownChanged();

private:
    void storeVersion(int major, int minor, bool majorKnown, bool minorKnown);

    qint16 m_boardRevision = -1;
    int m_majorVersion = 0;
    int m_minorVersion = 0;
    bool m_majorKnown = false;
    bool m_minorKnown = false;
    int m_videoProcessorMajor = 0;
    int m_videoProcessorMinor = 0;
    int m_edidVersion = 0;
    int m_usbSpeed = 0;
    QString m_usbResolution;
    QString m_usbControllerSerialNumber;
    QString m_generation;
    USBControllerInfo m_usbControllerVersion;
};

} // namespace Peltrax::DeviceDetail
