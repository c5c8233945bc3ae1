#pragma once

#include "CaptureReadings.h"
#include "PeltraxDevice.h"

namespace Peltrax::Devices {

// The shared register readings over a device object's register forwarders.
inline Kelvara::DeviceLogic::CaptureReadings::Registers registersOf(const PeltraxDevice &device)
{
    return {[&device](int reg) { return device.getUSBControllerRegister(DeviceRegisters(reg)); },
            [&device](int reg, int control) {
                return device.getVideoProcessorRegister(DeviceRegisters(reg),
                                                        FPGARegisterControlByte(control), 1);
            }};
}

// A reading as the legacy video record holds it: no interlaced flag, which the port carries.
inline DeviceDetail::IOVideo::VideoInfo
videoInfoOf(const Kelvara::DeviceLogic::CaptureReadings::VideoReading &reading)
{
    DeviceDetail::IOVideo::VideoInfo info;
    info.width = reading.width;
    info.framerate = reading.framerate;
    info.height = reading.height;
    info.codec.code = reading.codec;
    return info;
}

} // namespace Peltrax::Devices
