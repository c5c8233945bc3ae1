#pragma once

#include <QtGlobal>

namespace Peltrax::Devices {

// Plain numbers carried to the device; only their low 8 bits (24 bits for flash addresses) reach it.
enum DeviceRegisters : int
{
};

// Control byte of a video-processor register read (the models use 1 and 3).
enum FPGARegisterControlByte : int
{
};

enum I2CAdress : int
{
};

enum EepromAddress : quint32
{
};

} // namespace Peltrax::Devices
