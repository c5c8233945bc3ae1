#pragma once

#include "CorvaneExport.h"
#include "IOPort.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// One video port of a device: the format present on it, its EDID mode and HDCP state.
class CORVANE_EXPORT IOVideo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(quint16 width READ width WRITE setWidth)
    Q_PROPERTY(quint16 height READ height WRITE setHeight)
    Q_PROPERTY(float framerate READ framerate WRITE setFramerate)
    Q_PROPERTY(QString colorspace READ colorspaceAsString CONSTANT)
    Q_PROPERTY(const Peltrax::DeviceDetail::IOPort *port READ port CONSTANT)
    Q_PROPERTY(QString videoInfo READ toString NOTIFY videoInputChanged)
    Q_PROPERTY(bool videoInfoKnown READ isVideoKnown NOTIFY videoInputChanged)
    Q_PROPERTY(QString ioVideoHDCPMode READ HDCPMode NOTIFY videoInputHDCPModeChanged)
    Q_PROPERTY(bool ioVideoHDCPModeKnown READ isHDCPModeKnown NOTIFY videoInputHDCPModeChanged)
    Q_PROPERTY(int ioVideoHDCPSettingValue READ HDCPSettingValue WRITE HDCPSettingValueSet NOTIFY
                   videoInputHDCPSettingChanged)
    Q_PROPERTY(QString ioVideoEDIDMode READ EDIDMode NOTIFY videoInputEDIDModeChanged)
    Q_PROPERTY(
        int ioVideoEDIDModeValue READ EDIDModeValue WRITE EDIDModeValueSet NOTIFY videoInputEDIDModeChanged)

public:
    enum ColorSpace : int
    {
        RGB = 0,
        YUV_4_4_4 = 1,
        YUV_4_4_2 = 2
    };
    Q_ENUM(ColorSpace)

    enum VideoDirection : int
    {
        INPUT = 0,
        OUTPUT = 1
    };
    Q_ENUM(VideoDirection)

    struct VideoCodec
    {
        qint16 code = -1;
        QString name;
    };

    // One video format as a device model reports it.
    struct VideoInfo
    {
        int width = 0;
        float framerate = 0;
        int height = 0;
        VideoCodec codec;
        bool interlaced = false;
        QString HDCPMode;
        qint16 EDIDMode = 0;
        qint16 HDCPSetting = 0;
        // Whether the format (no signal included) and the HDCP state were read; a port whose
        // value could not be read, or was never read, has neither.
        bool videoKnown = true;
        bool HDCPModeKnown = true;

        // Unordered frame rates (NaN) count as different.
        bool operator!=(const VideoInfo &other) const;
    };

    // Where a capture model finds one input port's format: register numbers of the USB controller,
    // the bit of register 24 that says the port is enabled, and the port's kind (rate and codec are
    // read for USB2 ports only).
    struct VideoInputDetails
    {
        quint32 widthLowRegister = 0;
        quint32 widthHighRegister = 0;
        quint32 heightLowRegister = 0;
        quint32 heightHighRegister = 0;
        quint32 rateRegister = 0;
        quint32 codecRegister = 0;
        quint16 enableMask = 0;
        IOPort::PortType portType = IOPort::USB2;
    };

    static constexpr qint16 MAX_CODEC_NUMBER = 4;

    explicit IOVideo(QObject *parent = nullptr);

    void setVideo(VideoDirection direction, const VideoInfo &info);
    QString toString() const;
    bool isVideoKnown() const;
    bool isHDCPModeKnown() const;

    QString EDIDMode() const;
    int EDIDModeValue() const;
    int HDCPSettingValue() const;
    void EDIDModeValueSet(int value);
    void HDCPSettingValueSet(int value);
    // Write generations of the last EDIDModeValueSet and HDCPSettingValueSet; 0 when none.
    quint64 edidModeWritten() const;
    quint64 hdcpSettingWritten() const;
    void setEDIDMode(short mode);
    void setInputVideoHDCPMode(const QString &mode);
    QString HDCPMode() const;

    void setWidth(quint16 width);
    void setHeight(quint16 height);
    void setFramerate(float framerate);
    void setDimensions(quint16 width, quint16 height);
    void setCodec(quint16 index);
    VideoCodec codec() const;
    quint16 width() const;
    quint16 height() const;
    float framerate() const;

    void setName(const QString &name);
    QString name() const;
    void setPort(const QString &name, IOPort::PortType type);
    const IOPort *port() const;
    void setColorSpace(ColorSpace colorSpace);
    ColorSpace colorspace() const;
    void setDirection(VideoDirection direction);
    VideoDirection direction() const;
    void setSignalValidity(bool valid);
    bool isSignalValid() const;
    void setSelectedVideoResolution(short resolution);
    void setSelectedVideoFormat(short format);
    QString selectedVideoResolution() const;
    QString selectedFormat() const;

signals:
    void videoInputChanged();
    void videoInputHDCPModeChanged();
    void videoInputEDIDModeChanged();
    void videoInputHDCPSettingChanged();

private:
    QString colorspaceAsString() const;

    VideoCodec m_codecs[MAX_CODEC_NUMBER] = {{0, QStringLiteral("YUY2")},
                                             {1, QStringLiteral("MJPEG")},
                                             {2, QStringLiteral("H264")},
                                             {3, QStringLiteral("NV12")}};
    VideoInfo m_video;
    QString m_name;
    ColorSpace m_colorSpace = RGB;
    IOPort m_port;
    bool m_signalValid = false;
    VideoDirection m_direction = INPUT;
    int m_selectedVideoResolution = 0;
    int m_selectedVideoFormat = 0;
    quint64 m_edidModeWritten = 0;
    quint64 m_hdcpSettingWritten = 0;
};

} // namespace Peltrax::DeviceDetail
