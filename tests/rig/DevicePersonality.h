#pragma once

#include <QByteArray>

namespace KelvaraRig {

class EmulatedHidDevice;

// How an emulated device answers: the extension point of the rig. A personality receives every
// output report written to its device (byte 0 the report ID) and queues its input reports with
// EmulatedHidDevice::queueInputReport (64 bytes, byte 0 the report ID). It runs under the device's
// lock, on the thread that wrote the report, and may call the device's fault, log and unplug
// functions. A personality can be swapped at run time (EmulatedHidDevice::setPersonality), e.g. for
// a device that reboots into its bootloader.
class DevicePersonality
{
public:
    virtual ~DevicePersonality();
    virtual void handleOutputReport(EmulatedHidDevice &device, const QByteArray &report) = 0;
};

} // namespace KelvaraRig
