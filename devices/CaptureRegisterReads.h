#pragma once

#include "CaptureReadings.h"
#include "IOVideo.h"
#include "PeltraxDevice.h"
#include "QueuedCall.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <array>

// Register readings shared by the capture models, and the hand-over of a reading to the device's
// own thread. Every function reads through the device's register functions, one exchange per
// register, in the order its comment gives.
namespace Peltrax::Devices::CaptureRegisterReads {

// The shared register readings over the device's register functions, and their video record.
Kelvara::DeviceLogic::CaptureReadings::Registers registersOf(const PeltraxDevice &device);
DeviceDetail::IOVideo::VideoInfo
videoInfoOf(const Kelvara::DeviceLogic::CaptureReadings::VideoReading &reading);

// The low byte of a USB-controller register; a failed read (-1) gives 0xFF.
quint8 usbByte(const PeltraxDevice &device, int reg);
// The low byte of a video-processor register read with the given control byte, length 1.
quint8 videoProcessorByte(const PeltraxDevice &device, int reg, int control);

// USB registers 207 to 216 into scratch; the text is the bytes up to the first zero, decoded as
// UTF-8 and cut to 10 characters.
QString readSerialNumber(const PeltraxDevice &device, std::array<quint8, 10> &scratch);
// USB registers 148 to 153.
void readMACAddress(const PeltraxDevice &device, std::array<quint8, 6> &scratch);
// USB registers 144 to 147, each kept as read (the IPv4 text takes the low byte).
void readIPAddress(const PeltraxDevice &device, std::array<qint16, 4> &scratch);
// Register 11 says whether an output is present; then width 5, 6, height 7, 8 and the rate in
// hundredths of a frame per second, 9, 10. No codec.
DeviceDetail::IOVideo::VideoInfo readOutputPort(const PeltraxDevice &device);

// Detail objects belong to the device's thread, where QML reads them: apply there at once, or by a
// queued call that is dropped when the device is gone. Never blocks.
template<typename Device, typename Apply> void applyOnDeviceThread(Device *device, Apply apply)
{
    if (QThread::currentThread() == device->thread()) {
        apply(device);
        return;
    }
    QMetaObject::invokeMethod(device, Kelvara::Platform::QueuedCall([self = QPointer<Device>(device), apply] {
                                  if (self) {
                                      apply(self.data());
                                  }
                              }),
                              Qt::QueuedConnection);
}

} // namespace Peltrax::Devices::CaptureRegisterReads
