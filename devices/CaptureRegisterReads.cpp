#include "CaptureRegisterReads.h"

#include <algorithm>

namespace Peltrax::Devices::CaptureRegisterReads {

using DeviceDetail::IOVideo;

quint8 usbByte(const PeltraxDevice &device, int reg)
{
    return static_cast<quint8>(device.getUSBControllerRegister(DeviceRegisters(reg)) & 0xFF);
}

quint8 videoProcessorByte(const PeltraxDevice &device, int reg, int control)
{
    return static_cast<quint8>(
        device.getVideoProcessorRegister(DeviceRegisters(reg), FPGARegisterControlByte(control), 1) & 0xFF);
}

QString readSerialNumber(const PeltraxDevice &device, std::array<quint8, 10> &scratch)
{
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        scratch[i] = usbByte(device, 207 + int(i));
    }
    const auto *bytes = reinterpret_cast<const char *>(scratch.data());
    const auto end = std::find(scratch.cbegin(), scratch.cend(), quint8(0));
    const auto length = static_cast<qsizetype>(end - scratch.cbegin());
    return QString::fromUtf8(bytes, length).left(int(scratch.size()));
}

void readMACAddress(const PeltraxDevice &device, std::array<quint8, 6> &scratch)
{
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        scratch[i] = usbByte(device, 148 + int(i));
    }
}

void readIPAddress(const PeltraxDevice &device, std::array<qint16, 4> &scratch)
{
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        scratch[i] = static_cast<qint16>(device.getUSBControllerRegister(DeviceRegisters(144 + int(i))));
    }
}

IOVideo::VideoInfo readOutputPort(const PeltraxDevice &device)
{
    IOVideo::VideoInfo info;
    if (device.getUSBControllerRegister(DeviceRegisters(11)) == 0) {
        return info;
    }
    info.width = usbByte(device, 5) << 8;
    info.width |= usbByte(device, 6);
    info.height = usbByte(device, 7) << 8;
    info.height |= usbByte(device, 8);
    int hundredths = usbByte(device, 9) << 8;
    hundredths |= usbByte(device, 10);
    info.framerate = float(hundredths) / 100.0f;
    return info;
}

} // namespace Peltrax::Devices::CaptureRegisterReads
