/*
 * Keeps one video port's current format in a VideoInfo and tells QML what changed through four
 * signals. setVideo replaces the whole format at once and emits the HDCP, EDID and general signals
 * only for the parts that differ. The single setters for width, height, rate, EDID mode and HDCP
 * mode each emit their own signal. The ValueSet writers stamp a write generation before storing
 * and emit nothing. Codec numbers below MAX_CODEC_NUMBER map to a fixed name table, and toString
 * renders the format as text such as 1920x1080p YUY2 @60.00HZ.
 */
#include "IOVideo.h"

#include "WriteGeneration.h"

#include <QMetaEnum>

namespace Peltrax::DeviceDetail {

namespace {

bool sameRate(float a, float b)
{
    // Unordered rates (NaN) never compare equal.
    return !(a < b) && !(b < a) && a == b;
}

} // namespace

// Both known flags take part, so a port turning unknown with the same numbers still counts as a
// change.
bool IOVideo::VideoInfo::operator!=(const VideoInfo &other) const
{
    return width != other.width || height != other.height || !sameRate(framerate, other.framerate) ||
           codec.code != other.codec.code || codec.name != other.codec.name ||
           interlaced != other.interlaced || HDCPMode != other.HDCPMode || EDIDMode != other.EDIDMode ||
           HDCPSetting != other.HDCPSetting || videoKnown != other.videoKnown ||
           HDCPModeKnown != other.HDCPModeKnown;
}

IOVideo::IOVideo(QObject *parent) : QObject(parent)
{}

void IOVideo::setVideo(VideoDirection direction, const VideoInfo &info)
{
    // The direction is stored before the equality check, so it updates even when the format is
    // unchanged and no signal fires.
    m_direction = direction;
    if (!(info != m_video)) {
        return;
    }
    // These flags compare against the old format, so they must be taken before m_video is
    // overwritten; an HDCP mode whose text stays but whose known flag flips still counts as
    // changed.
    const bool hdcpSettingChanged = info.HDCPSetting != m_video.HDCPSetting;
    const bool hdcpModeChanged =
        info.HDCPMode != m_video.HDCPMode || info.HDCPModeKnown != m_video.HDCPModeKnown;
    const bool edidModeChanged = info.EDIDMode != m_video.EDIDMode;
    m_video = info;
    // A code inside the table is replaced by its entry, so code 2 becomes {2, H264} whatever name
    // came in. A negative code turns into a large unsigned number, fails the test and is kept as
    // given, as are codes 4 and up.
    const auto code = static_cast<quint16>(m_video.codec.code);
    if (code < MAX_CODEC_NUMBER) {
        m_video.codec = m_codecs[code];
    }
    if (hdcpSettingChanged) {
        emit videoInputHDCPSettingChanged();
    }
    if (hdcpModeChanged) {
        emit videoInputHDCPModeChanged();
    }
    if (edidModeChanged) {
        emit videoInputEDIDModeChanged();
    }
    // Emitted for every real change, even one that touches only the HDCP or EDID fields.
    emit videoInputChanged();
}

QString IOVideo::toString() const
{
    // A zero or negative dimension gives empty text. A negative codec code leaves out the name,
    // and a rate that is not above zero, NaN included, leaves out the rate.
    if (m_video.width <= 0 || m_video.height <= 0) {
        return {};
    }
    QString text = QStringLiteral("%1x%2").arg(m_video.width).arg(m_video.height);
    text += m_video.interlaced ? QLatin1Char('i') : QLatin1Char('p');
    if (m_video.codec.code >= 0) {
        text += QStringLiteral(" %1").arg(m_video.codec.name);
    }
    if (m_video.framerate > 0) {
        text += QStringLiteral(" @%1HZ").arg(QString::number(m_video.framerate, 'f', 2));
    }
    return text;
}

bool IOVideo::isVideoKnown() const
{
    return m_video.videoKnown;
}

bool IOVideo::isHDCPModeKnown() const
{
    return m_video.HDCPModeKnown;
}

QString IOVideo::EDIDMode() const
{
    static const char *const texts[] = {"Passthrough",  "User EDID",         "4K60 EDID",
                                        "4K50 EDID",    "4K30 EDID",         "4K25 EDID",
                                        "1080P60 EDID", "1080P50 EDID",      "720P60 EDID",
                                        "720P50 EDID",  "5120x2160P30 EDID", "5120x2160P25 EDID"};
    // The mode indexes the table directly, so 6 gives 1080P60 EDID, while any value outside 0 to
    // 11 gives the translated Undefined.
    const int mode = m_video.EDIDMode;
    if (mode >= 0 && mode < int(std::size(texts))) {
        return QString::fromLatin1(texts[mode]);
    }
    return tr("Undefined");
}

int IOVideo::EDIDModeValue() const
{
    return m_video.EDIDMode;
}

int IOVideo::HDCPSettingValue() const
{
    return m_video.HDCPSetting;
}

void IOVideo::EDIDModeValueSet(int value)
{
    // The generation is taken before the value is stored, and no signal is emitted, unlike
    // setEDIDMode. The int is cut to qint16 on storing.
    m_edidModeWritten = Devices::WriteGeneration::next();
    m_video.EDIDMode = static_cast<qint16>(value);
}

void IOVideo::HDCPSettingValueSet(int value)
{
    m_hdcpSettingWritten = Devices::WriteGeneration::next();
    m_video.HDCPSetting = static_cast<qint16>(value);
}

quint64 IOVideo::edidModeWritten() const
{
    return m_edidModeWritten;
}

quint64 IOVideo::hdcpSettingWritten() const
{
    return m_hdcpSettingWritten;
}

void IOVideo::setEDIDMode(short mode)
{
    // Emits only on a real change and stamps no generation, so edidModeWritten() is left as it
    // was.
    if (m_video.EDIDMode == mode) {
        return;
    }
    m_video.EDIDMode = mode;
    emit videoInputEDIDModeChanged();
}

void IOVideo::setInputVideoHDCPMode(const QString &mode)
{
    // Equal text is skipped only when the mode was already known, so reporting the same text after
    // it turned unknown still marks it known and signals.
    if (m_video.HDCPMode == mode && m_video.HDCPModeKnown) {
        return;
    }
    m_video.HDCPMode = mode;
    m_video.HDCPModeKnown = true;
    emit videoInputHDCPModeChanged();
}

QString IOVideo::HDCPMode() const
{
    return m_video.HDCPMode;
}

void IOVideo::setWidth(quint16 width)
{
    if (m_video.width == width) {
        return;
    }
    m_video.width = width;
    emit videoInputChanged();
}

void IOVideo::setHeight(quint16 height)
{
    if (m_video.height == height) {
        return;
    }
    m_video.height = height;
    emit videoInputChanged();
}

void IOVideo::setFramerate(float framerate)
{
    // Uses sameRate, so a NaN rate always counts as a change and signals.
    if (sameRate(m_video.framerate, framerate)) {
        return;
    }
    m_video.framerate = framerate;
    emit videoInputChanged();
}

void IOVideo::setDimensions(quint16 width, quint16 height)
{
    // Stores both dimensions without any signal, unlike setWidth and setHeight.
    m_video.width = width;
    m_video.height = height;
}

void IOVideo::setCodec(quint16 index)
{
    // An index of 4 or above is ignored and the current codec kept.
    if (index < MAX_CODEC_NUMBER) {
        m_video.codec = m_codecs[index];
    }
}

IOVideo::VideoCodec IOVideo::codec() const
{
    return m_video.codec;
}

quint16 IOVideo::width() const
{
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

void IOVideo::setName(const QString &name)
{
    m_name = name;
}

QString IOVideo::name() const
{
    // A null or whitespace-only name falls back to the embedded port's name.
    if (m_name.isNull() || m_name.trimmed().isEmpty()) {
        return m_port.name();
    }
    return m_name;
}

void IOVideo::setPort(const QString &name, IOPort::PortType type)
{
    m_port.setName(name);
    m_port.setType(type);
}

const IOPort *IOVideo::port() const
{
    return &m_port;
}

void IOVideo::setColorSpace(ColorSpace colorSpace)
{
    m_colorSpace = colorSpace;
}

IOVideo::ColorSpace IOVideo::colorspace() const
{
    return m_colorSpace;
}

void IOVideo::setDirection(VideoDirection direction)
{
    m_direction = direction;
}

IOVideo::VideoDirection IOVideo::direction() const
{
    return m_direction;
}

void IOVideo::setSignalValidity(bool valid)
{
    m_signalValid = valid;
}

bool IOVideo::isSignalValid() const
{
    return m_signalValid;
}

void IOVideo::setSelectedVideoResolution(short resolution)
{
    m_selectedVideoResolution = resolution;
}

void IOVideo::setSelectedVideoFormat(short format)
{
    m_selectedVideoFormat = format;
}

QString IOVideo::selectedVideoResolution() const
{
    // Printed as plain decimal text, so 5 reads as 5.
    return QStringLiteral("%1").arg(m_selectedVideoResolution);
}

QString IOVideo::selectedFormat() const
{
    return QStringLiteral("%1").arg(m_selectedVideoFormat);
}

QString IOVideo::colorspaceAsString() const
{
    // Gives the enumerator's name, for example YUV_4_4_4 for 1, or empty for a value that is none
    // of them.
    return QString::fromLatin1(QMetaEnum::fromType<ColorSpace>().valueToKey(m_colorSpace));
}

} // namespace Peltrax::DeviceDetail
