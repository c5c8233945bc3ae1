/*
 * Adapts a PeltraxDevice to the shared CaptureReadings functions. Each reader builds the pair of
 * register callbacks with registersOf, passes them to the CaptureReadings function of the same
 * job, and then either stores the result in the caller's scratch array or turns it into an
 * IOVideo::VideoInfo record.
 */
#include "CaptureRegisterReads.h"

namespace Peltrax::Devices::CaptureRegisterReads {

using DeviceDetail::IOVideo;
namespace Readings = Kelvara::DeviceLogic::CaptureReadings;

Readings::Registers registersOf(const PeltraxDevice &device)
{
    // Both callbacks capture the device by reference, so the Registers value must not outlive it.
    // The USB callback reads by register number only; the video-processor callback also passes the
    // given control byte and always reads length 1.
    return {[&device](int reg) { return device.getUSBControllerRegister(DeviceRegisters(reg)); },
            [&device](int reg, int control) {
                return device.getVideoProcessorRegister(DeviceRegisters(reg),
                                                        FPGARegisterControlByte(control), 1);
            }};
}

IOVideo::VideoInfo videoInfoOf(const Readings::VideoReading &reading)
{
    // A field-by-field copy. The reading's codec value goes into the codec's code field.
    IOVideo::VideoInfo info;
    info.width = reading.width;
    info.framerate = reading.framerate;
    info.height = reading.height;
    info.codec.code = reading.codec;
    info.interlaced = reading.interlaced;
    return info;
}

quint8 usbByte(const PeltraxDevice &device, int reg)
{
    return Readings::usbByte(registersOf(device), reg);
}

quint8 videoProcessorByte(const PeltraxDevice &device, int reg, int control)
{
    return Readings::videoProcessorByte(registersOf(device), reg, control);
}

QString readSerialNumber(const PeltraxDevice &device, std::array<quint8, 10> &scratch)
{
    // scratch keeps the raw register bytes for the caller, and the returned text is made from
    // those same bytes.
    scratch = Readings::serialNumberBytes(registersOf(device));
    return Readings::serialNumberText(scratch);
}

void readMACAddress(const PeltraxDevice &device, std::array<quint8, 6> &scratch)
{
    scratch = Readings::macAddress(registersOf(device));
}

void readIPAddress(const PeltraxDevice &device, std::array<qint16, 4> &scratch)
{
    scratch = Readings::ipAddress(registersOf(device));
}

IOVideo::VideoInfo readOutputPort(const PeltraxDevice &device)
{
    return videoInfoOf(Readings::outputPort(registersOf(device)));
}

} // namespace Peltrax::Devices::CaptureRegisterReads
