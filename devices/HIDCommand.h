#pragma once

#include <QtGlobal>

namespace Peltrax::HIDProtocol {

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

} // namespace Peltrax::HIDProtocol
