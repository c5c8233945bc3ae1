/*
 * Holds one port's video format and turns it into text. Codec codes are resolved against a fixed
 * four-entry table, and the port's name falls back to the name of the embedded IOPort.
 */
#include "IOVideo.h"

#include "WendrixLogging.h"

#include <QtDebug>

namespace Peltrax::DeviceDetail {

IOVideo::IOVideo(QObject *parent) : QObject(parent)
{}

void IOVideo::setVideo(VideoDirection direction, VideoInfo info)
{
    m_direction = direction;
    m_video = std::move(info);
    // A negative code, such as the default -1, keeps the record's codec untouched; a code of 0 to
    // 3 replaces both code and name with the table entry.
    if (m_video.codec.code >= 0) {
        setCodec(static_cast<unsigned short>(m_video.codec.code));
    }
}

void IOVideo::setCodec(unsigned short code)
{
    if (code >= MAX_CODEC_NUMBER) {
        qCWarning(lcDevices) << "Invalid Video Codec";
        return;
    }
    m_video.codec = m_codecs[code];
}

void IOVideo::setWidth(quint16 width)
{
    m_video.width = width;
}

void IOVideo::setHeight(quint16 height)
{
    m_video.height = height;
}

void IOVideo::setFramerate(float framerate)
{
    m_video.framerate = framerate;
}

void IOVideo::setIsInterlaced(bool interlaced)
{
    m_interlaced = interlaced;
}

void IOVideo::setName(const QString &name)
{
    m_name = name;
}

QString IOVideo::videoInfo() const
{
    if (m_video.width <= 0 || m_video.height <= 0) {
        qCInfo(lcDevices) << "No video";
        return {};
    }
    QString text = QStringLiteral("%1x%2").arg(m_video.width).arg(m_video.height);
    text += m_interlaced ? QLatin1Char('i') : QLatin1Char('p');
    // The cast sends -1 to 65535, so an unset codec adds no name.
    if (static_cast<quint16>(m_video.codec.code) < MAX_CODEC_NUMBER) {
        text += QStringLiteral(" %1").arg(m_video.codec.name);
    }
    if (m_video.framerate > 0) {
        // Always two decimals: 59.94 gives " @59.94HZ" and 30 gives " @30.00HZ".
        text += QStringLiteral(" @%1HZ").arg(QString::number(m_video.framerate, 'f', 2));
    }
    return text;
}

QString IOVideo::colorspace() const
{
    return QStringLiteral("m_colorSpace");
}

QString IOVideo::name() const
{
    if (m_name.trimmed().isEmpty()) {
        // A name that is empty or only whitespace falls back to the port's name.
        return m_port.name();
    }
    return m_name;
}

quint16 IOVideo::width() const
{
    // The int width is narrowed to 16 bits here.
    return static_cast<quint16>(m_video.width);
}

quint16 IOVideo::height() const
{
    return static_cast<quint16>(m_video.height);
}

float IOVideo::framerate() const
{
    return m_video.framerate;
}

IOVideo::VideoCodec IOVideo::codec() const
{
    return m_video.codec;
}

bool IOVideo::isInterlaced() const
{
    return m_interlaced;
}

IOVideo::VideoDirection IOVideo::direction() const
{
    return m_direction;
}

IOPort *IOVideo::port()
{
    return &m_port;
}

} // namespace Peltrax::DeviceDetail
