/*
 * Turns raw register reads into plain values. Each function calls the Registers callbacks once for
 * each register it needs, then masks, shifts or looks up the results. word joins a high and a low
 * register into one 16-bit value. usbByte and videoProcessorByte keep only the low byte, so a
 * failed read (-1) becomes 0xFF instead of an error. The format and resolution tables turn codes
 * into text, and an unknown code gives an empty string. Nothing is kept between calls.
 */
#include "CaptureReadings.h"

#include <QMap>

#include <algorithm>

namespace Kelvara::DeviceLogic::CaptureReadings {

namespace {

// Control bytes passed with video-processor reads: the version and format reads use 3, the mode
// read uses 1.
constexpr int videoProcessorVersionControl = 3;
constexpr int videoFormatControl = 3;
constexpr int videoModeControl = 1;

// Codes of the USB stream's format and resolution registers (38 and 39).
const QMap<quint8, QString> &formats()
{
    // Built once, on the first call. Codes 2 and 4 both give "I420", and value() on a code that is
    // not listed gives an empty string.
    static const QMap<quint8, QString> map = {{1, QStringLiteral("YUY2")},
                                              {2, QStringLiteral("I420")},
                                              {3, QStringLiteral("NV12")},
                                              {4, QStringLiteral("I420")},
                                              {5, QStringLiteral("MJPG")}};
    return map;
}

const QMap<quint8, QString> &resolutions()
{
    static const QMap<quint8, QString> map = {
        {1, QStringLiteral("1280x720")},   {2, QStringLiteral("1920x1080")},
        {3, QStringLiteral("1920x1200")},  {4, QStringLiteral("720x480")},
        {5, QStringLiteral("720x576")},    {6, QStringLiteral("640x480")},
        {7, QStringLiteral("800x600")},    {8, QStringLiteral("1024x768")},
        {9, QStringLiteral("1280x1024")},  {10, QStringLiteral("1280x960")},
        {11, QStringLiteral("1280x800")},  {12, QStringLiteral("1280x768")},
        {13, QStringLiteral("1360x768")},  {14, QStringLiteral("1400x1050")},
        {15, QStringLiteral("1680x1050")}, {16, QStringLiteral("1600x1200")},
        {17, QStringLiteral("3840x2160")}, {18, QStringLiteral("4096x2160")},
        {19, QStringLiteral("2560x1440")}};
    return map;
}

// The high register is read before the low one. For example, 5 = 0x07 and 6 = 0x80 give 0x0780 =
// 1920. A failed read puts 0xFF in its byte.
int word(const Registers &registers, int high, int low)
{
    int value = usbByte(registers, high) << 8;
    return value | usbByte(registers, low);
}

} // namespace

quint8 usbByte(const Registers &registers, int reg)
{
    // -1 & 0xFF is 0xFF, so a failed read cannot be told apart from a register that holds 0xFF.
    return static_cast<quint8>(registers.usb(reg) & 0xFF);
}

quint8 videoProcessorByte(const Registers &registers, int reg, int control)
{
    return static_cast<quint8>(registers.videoProcessor(reg, control) & 0xFF);
}

QString serialNumber(const Registers &registers)
{
    return serialNumberText(serialNumberBytes(registers));
}

std::array<quint8, 10> serialNumberBytes(const Registers &registers)
{
    std::array<quint8, 10> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Registers 207 to 216 are read in order, and a failed one gives 0xFF.
        bytes[i] = usbByte(registers, 207 + int(i));
    }
    return bytes;
}

QString serialNumberText(const std::array<quint8, 10> &bytes)
{
    // With no zero byte, all 10 bytes are decoded. Decoding cannot give more characters than
    // bytes, so left() keeps the whole text.
    const auto end = std::find(bytes.cbegin(), bytes.cend(), quint8(0));
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes.data()), end - bytes.cbegin())
        .left(int(bytes.size()));
}

std::array<quint8, 6> macAddress(const Registers &registers)
{
    std::array<quint8, 6> mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        mac[i] = usbByte(registers, 148 + int(i));
    }
    return mac;
}

std::array<qint16, 4> ipAddress(const Registers &registers)
{
    std::array<qint16, 4> ip{};
    for (std::size_t i = 0; i < ip.size(); ++i) {
        // The whole value is kept, not just its low byte, so a failed read stays -1.
        ip[i] = static_cast<qint16>(registers.usb(144 + int(i)));
    }
    return ip;
}

std::array<qint16, 2> usbControllerVersion(const Registers &registers)
{
    const auto major = static_cast<qint16>(registers.usb(0));
    return {major, static_cast<qint16>(registers.usb(1))};
}

short usbSpeed(const Registers &registers)
{
    // Only the low two bits are kept, so a failed read gives 3.
    return static_cast<short>(registers.usb(13) & 0x03);
}

VideoReading outputPort(const Registers &registers)
{
    VideoReading reading;
    // A zero in register 11 returns the defaults: width and height 0, rate 0, codec -1. A failed
    // read (-1) is not zero, so the port registers are still read.
    if (registers.usb(11) == 0) {
        return reading;
    }
    reading.width = word(registers, 5, 6);
    reading.height = word(registers, 7, 8);
    // The rate is in hundredths; for example, 5994 gives 59.94.
    reading.framerate = float(word(registers, 9, 10)) / 100.0f;
    return reading;
}

VideoReading inputPort(const Registers &registers, const InputPortRegisters &port)
{
    VideoReading reading;
    // A failed read of register 24 (-1) has every bit set, so the port counts as enabled.
    if ((registers.usb(24) & port.enableMask) == 0) {
        return reading;
    }
    reading.width = word(registers, port.widthHigh, port.widthLow);
    reading.height = word(registers, port.heightHigh, port.heightLow);
    if (port.hasRateAndCodec) {
        // Frame rate and codec share one register; it is read for each.
        reading.framerate = float((usbByte(registers, port.rate) >> 2) & 0x3F);
        reading.codec = static_cast<qint16>(usbByte(registers, port.codec) & 0x03);
    }
    return reading;
}

std::array<qint16, 2> aspenVideoProcessorVersion(const Registers &registers)
{
    // For example, a register value of 0x23 gives version {2, 3}.
    const auto major =
        static_cast<qint16>((videoProcessorByte(registers, 0, videoProcessorVersionControl) >> 4) & 0x0F);
    return {major,
            static_cast<qint16>(videoProcessorByte(registers, 0, videoProcessorVersionControl) & 0x0F)};
}

QString aspenUsbControllerSerialNumber(const Registers &registers)
{
    QString text;
    for (int reg = 96; reg <= 99; ++reg) {
        // Lower-case hexadecimal, padded to two digits; for example, 0x0A, 0x1B, 0x2C, 0x3D give
        // "0a1b2c3d".
        text += QStringLiteral("%1").arg(usbByte(registers, reg), 2, 16, QLatin1Char('0'));
    }
    return text;
}

QString aspenUsbResolution(const Registers &registers)
{
    const quint8 format = usbByte(registers, 38);
    const quint8 resolution = usbByte(registers, 39);
    // For example, 38 = 1 and 39 = 2 give "1920x1080 - YUY2". An unknown code leaves its side
    // empty, as in " - YUY2".
    return QStringLiteral("%1 - %2").arg(resolutions().value(resolution), formats().value(format));
}

QString aspenGeneration(const Registers &registers)
{
    // A failed read gives 0xFF, which falls to the default "1.0".
    switch (usbByte(registers, 2)) {
    case 0x10:
        return QStringLiteral("2.0");
    case 0x20:
        return QStringLiteral("3.0 (S7)");
    default:
        return QStringLiteral("1.0");
    }
}

VideoReading aspenHdmiInput(const Registers &registers)
{
    VideoReading reading;
    reading.height = (videoProcessorByte(registers, 10, videoFormatControl) & 0x7F) << 8;
    reading.height |= videoProcessorByte(registers, 11, videoFormatControl);
    reading.width = videoProcessorByte(registers, 12, videoFormatControl) << 8;
    reading.width |= videoProcessorByte(registers, 13, videoFormatControl);
    reading.framerate = float(word(registers, 9, 10)) / 100.0f;
    const quint8 mode = videoProcessorByte(registers, 7, videoModeControl);
    const quint8 generation = usbByte(registers, 2);
    // This test comes before the interlace doubling, so it sees the field height. For example,
    // with bit 0x80 set and generation 0x10, a width of 960 becomes 1920.
    if ((mode & 0x80) != 0 && (generation != 0x20 || reading.height >= 1440)) {
        reading.width *= 2;
    }
    // For example, 540 becomes 1080, and the reading is marked interlaced.
    if (reading.height == 240 || reading.height == 288 || reading.height == 540) {
        reading.height *= 2;
        reading.interlaced = true;
    }
    return reading;
}

} // namespace Kelvara::DeviceLogic::CaptureReadings
