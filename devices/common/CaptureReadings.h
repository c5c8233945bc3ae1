#pragma once

#include <QString>

#include <array>
#include <functional>

// What the capture models read from their registers, as plain values. Every function reads through
// the given register access, one exchange per register, in the order its comment gives.
namespace Kelvara::DeviceLogic::CaptureReadings {

struct Registers
{
    // A USB-controller register; -1 when the read failed.
    std::function<int(int reg)> usb;
    // A video-processor register read with a control byte, length 1; -1 when the read failed.
    std::function<int(int reg, int control)> videoProcessor;
};

struct VideoReading
{
    int width = 0;
    float framerate = 0;
    int height = 0;
    qint16 codec = -1;
    bool interlaced = false;
};

// Where an input port's format is: USB-controller register numbers, the bit of register 24 that
// says the port is enabled, and whether rate and codec are read (USB ports only).
struct InputPortRegisters
{
    int widthLow;
    int widthHigh;
    int heightLow;
    int heightHigh;
    int rate;
    int codec;
    int enableMask;
    bool hasRateAndCodec;
};

constexpr InputPortRegisters usbInput1 = {157, 156, 159, 158, 160, 160, 0x01, true};
constexpr InputPortRegisters usbInput2 = {162, 161, 164, 163, 165, 165, 0x02, true};
constexpr InputPortRegisters hdmiInput = {167, 166, 169, 168, 0, 0, 0x04, false};

// The low byte of a register; a failed read (-1) gives 0xFF.
quint8 usbByte(const Registers &registers, int reg);
quint8 videoProcessorByte(const Registers &registers, int reg, int control);

// Registers 207 to 216: the bytes up to the first zero, decoded as UTF-8, at most 10 characters.
QString serialNumber(const Registers &registers);
std::array<quint8, 10> serialNumberBytes(const Registers &registers);
QString serialNumberText(const std::array<quint8, 10> &bytes);
// Registers 148 to 153.
std::array<quint8, 6> macAddress(const Registers &registers);
// Registers 144 to 147, each kept as read (the IPv4 text takes the low byte).
std::array<qint16, 4> ipAddress(const Registers &registers);
// Registers 0 and 1.
std::array<qint16, 2> usbControllerVersion(const Registers &registers);
// Register 13 AND 3.
short usbSpeed(const Registers &registers);
// Register 11 says whether an output is present; then width 5, 6, height 7, 8 and the rate in
// hundredths of a frame per second, 9, 10. No codec.
VideoReading outputPort(const Registers &registers);
// Register 24 first; nothing more when the port's bit is clear.
VideoReading inputPort(const Registers &registers, const InputPortRegisters &port);

// The Aspen's readings.
// Video-processor register 0 (control 3), read twice: the major nibble of the first value, the
// minor nibble of the second.
std::array<qint16, 2> aspenVideoProcessorVersion(const Registers &registers);
// Registers 96 to 99, two hexadecimal digits each.
QString aspenUsbControllerSerialNumber(const Registers &registers);
// "%1 - %2" of the resolution text of register 39 and the format text of register 38.
QString aspenUsbResolution(const Registers &registers);
// "2.0" for register 2 = 0x10, "3.0 (S7)" for 0x20, else "1.0".
QString aspenGeneration(const Registers &registers);
// Height from video-processor registers 10 (AND 0x7F) and 11, width from 12 and 13, rate from USB
// registers 9 and 10; the width doubles when bit 0x80 of video-processor register 7 (control 1) is
// set and the generation (register 2) is not 0x20 or the height is at least 1440; a height of 240,
// 288 or 540 doubles and marks the signal interlaced.
VideoReading aspenHdmiInput(const Registers &registers);

} // namespace Kelvara::DeviceLogic::CaptureReadings
