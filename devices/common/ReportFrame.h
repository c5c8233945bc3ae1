#pragma once

#include <QtGlobal>

namespace Kelvara::DeviceLogic {

// The maker's 64-byte HID report. Request: report ID 0, sequence, command bytes (command, length,
// arguments), zeros. Reply: report ID, sequence echo, command echo, non-zero length, status, data.
namespace ReportFrame {

constexpr int SIZE = 64;
constexpr int MAX_COMMAND_BYTES = 62;
constexpr int MAX_RESULT_BYTES = 59;

constexpr int REPORT_ID = 0;
constexpr int SEQUENCE = 1;
constexpr int COMMAND = 2;
constexpr int LENGTH = 3;
constexpr int STATUS = 4;
constexpr int DATA = 5;

constexpr int DONE = 0;
constexpr int BUSY = 1;

// Fills report (SIZE bytes) with a request; count is clipped to MAX_COMMAND_BYTES.
void buildRequest(quint8 *report, quint8 sequence, const quint8 *commandBytes, int count);
// The reply check: sequence and command echoed, length byte not zero.
bool answers(const quint8 *reply, const quint8 *request);

} // namespace ReportFrame

// Command byte of a request report (byte 2).
enum class HIDCommand : quint8
{
    I2CWrite = 0x00,
    I2CRead = 0x01,
    SPIWrite = 0x02,
    SPIRead = 0x03,
    SPIErase = 0x04,
    SetFPGARegister = 0x06,
    GetFPGARegister = 0x07,
    SetFX3Register = 0x08,
    GetFX3Register = 0x09,
    UARTWrite = 0x0A,
    UARTRead = 0x0B,
    SetSDIRXRegister = 0x0C,
    GetSDIRXRegister = 0x0D,
    SPIEraseCheck = 0x10,
    GetGpio = 0x12,
    SetGpio = 0x13,
    ClearUARTBuffer = 0x15,
};

} // namespace Kelvara::DeviceLogic
