#pragma once

#include "IOPort.h"
#include "WendrixExport.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// One video port of a device and the format present on it. Setters store without comparing and
// without a signal: nothing here notifies.
class WENDRIX_EXPORT IOVideo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(quint16 width READ width WRITE setWidth)
    Q_PROPERTY(quint16 height READ height WRITE setHeight)
    Q_PROPERTY(float framerate READ framerate WRITE setFramerate)
    Q_PROPERTY(QString colorspace READ colorspace)
    Q_PROPERTY(Peltrax::DeviceDetail::IOPort *port READ port)
    Q_PROPERTY(QString videoInfo READ videoInfo CONSTANT)

public:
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
    };

    static constexpr qint16 MAX_CODEC_NUMBER = 4;

    explicit IOVideo(QObject *parent = nullptr);

    // Stores the direction and the record as they come; then a codec code of 0 or more goes
    // through setCodec.
    void setVideo(VideoDirection direction, VideoInfo info);
    // A code below 4 takes the code and name of the codec table; any other logs "Invalid Video
    // Codec" and changes nothing.
    void setCodec(unsigned short code);
    void setWidth(quint16 width);
    void setHeight(quint16 height);
    void setFramerate(float framerate);
    void setIsInterlaced(bool interlaced);
    void setName(const QString &name);

    // "%1x%2", "i" or "p", the codec's name, the rate ("1920x1080p MJPEG @60.00HZ"); empty and
    // "No video" logged without a size.
    QString videoInfo() const;
    // Always "m_colorSpace".
    QString colorspace() const;
    QString name() const;
    quint16 width() const;
    quint16 height() const;
    float framerate() const;
    VideoCodec codec() const;
    bool isInterlaced() const;
    VideoDirection direction() const;
    IOPort *port();

private:
    VideoCodec m_codecs[MAX_CODEC_NUMBER] = {{0, QStringLiteral("YUY2")},
                                             {1, QStringLiteral("MJPEG")},
                                             {2, QStringLiteral("H264")},
                                             {3, QStringLiteral("NV12")}};
    VideoInfo m_video;
    VideoDirection m_direction = INPUT;
    QString m_name;
    IOPort m_port;
    bool m_interlaced = false;
};

} // namespace Peltrax::DeviceDetail
