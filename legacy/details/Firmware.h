/*
 * Declares Firmware, a QObject holding a device's firmware versions and USB figures for property
 * readers. Values arrive through the setters and are turned into text by the getters. Every
 * property is read-only and declared CONSTANT, with no change signal.
 */
#pragma once

#include "WendrixExport.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// Versions and USB figures of a device's firmware; texts are built when read. Nothing notifies.
class WENDRIX_EXPORT Firmware : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int boardRevision READ boardRevision CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString USBControllerVersion READ USBControllerVersion CONSTANT)
    Q_PROPERTY(QString videoProcessorVersion READ videoProcessorVersion CONSTANT)
    Q_PROPERTY(QString USBSpeed READ USBSpeed CONSTANT)
    Q_PROPERTY(QString USBResolution READ USBResolution CONSTANT)
    Q_PROPERTY(QString USBControllerSerialNumber READ USBControllerSerialNumber CONSTANT)
    Q_PROPERTY(int EDIDVersion READ EDIDVersion CONSTANT)
    Q_PROPERTY(QString generationVersion READ generationVersion CONSTANT)

public:
    // A major and minor pair for the USB controller; both start at 0, so an unset version formats
    // as "0.0".
    struct USBControllerInfo
    {
        qint16 major = 0;
        qint16 minor = 0;
    };
    // Same layout as USBControllerInfo but a distinct type, so the two setters that take a struct
    // cannot be mixed up.
    struct VideoProcessorInfo
    {
        qint16 major = 0;
        qint16 minor = 0;
    };

    explicit Firmware(QObject *parent = nullptr);

    int boardRevision() const;
    // "%1.%2" of the major and minor version, "0.0" included.
    QString version() const;
    QString USBControllerVersion() const;
    QString videoProcessorVersion() const;
    // Formats the stored whole number as "USB n.0".
    QString USBSpeed() const;
    QString USBResolution() const;
    QString USBControllerSerialNumber() const;
    QString generationVersion() const;
    int EDIDVersion() const;
    // The raw numbers that version() joins with a dot.
    int majorVersion() const;
    int minorVersion() const;

    void setBoardRevision(short revision);
    void setMajorVersion(short major);
    void setMinorVersion(short minor);
    void setVersion(short major, short minor);
    void setEDIDVersion(short version);
    void setUSBSpeed(short speed);
    void setUSBResolution(const QString &resolution);
    void setUSBControllerSerialNumber(const QString &serialNumber);
    void setGenerationVersion(const QString &generation);
    // Two overloads each for the USB controller and the video processor: one copies a whole
    // struct, the other builds it from two shorts.
    void setUSBControllerVersion(const USBControllerInfo &info);
    void setUSBControllerVersion(short major, short minor);
    void setVideoProcessorVersion(const VideoProcessorInfo &info);
    void setVideoProcessorVersion(short major, short minor);

private:
    // -1 until setBoardRevision is called; the other numbers start at 0 and the strings empty.
    qint32 m_boardRevision = -1;
    qint16 m_majorVersion = 0;
    qint16 m_minorVersion = 0;
    USBControllerInfo m_usbControllerVersion;
    VideoProcessorInfo m_videoProcessorVersion;
    int m_edidVersion = 0;
    int m_usbSpeed = 0;
    QString m_usbResolution;
    QString m_usbControllerSerialNumber;
    QString m_generation;
};

} // namespace Peltrax::DeviceDetail
