#pragma once

#include "CorvaneExport.h"
#include "Firmware.h"
#include "IOVideo.h"
#include "PeltraxDevice.h"

#include <QObject>

namespace Peltrax::Devices {

// Capture device, product ID 0x04: firmware versions, the USB controller's serial number, the USB
// stream's resolution and format and the HDMI input's format, all read from registers. Replies
// come as input reports.
class CORVANE_EXPORT PeltraxAspen : public PeltraxDevice
{
    Q_OBJECT

public:
    static constexpr int BOOT_DELAY_MS = 10000;

    PeltraxAspen(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                 QObject *parent = nullptr);

    // Reads on the calling thread and applies the values on the device's own thread: at once when
    // called there, else by a queued call.
    DeviceDetail::Details *fetchDetails() override;
    int expectedBootDelay() const override;

private:
    // What one details read brought back, as plain values.
    struct Reading
    {
        QString type;
        quint16 productID = 0;
        // False in bootloader mode: only the type and product ID are known.
        bool registersRead = false;
        QString serialNumber;
        DeviceDetail::Firmware::USBControllerInfo usbControllerVersion;
        DeviceDetail::Firmware::VideoProcessorInfo videoProcessorVersion;
        short edidVersion = 0;
        QString usbControllerSerialNumber;
        short usbSpeed = 0;
        QString usbResolution;
        QString generation;
        DeviceDetail::IOVideo::VideoInfo hdmiInput;
    };

    QString getDeviceSerialNumber() const;
    DeviceDetail::Firmware::USBControllerInfo getUSBControllerVersion() const;
    DeviceDetail::Firmware::VideoProcessorInfo getVideoProcessorVersion() const;
    QString getUSBControllerSerialNumber() const;
    short getUSBSpeed() const;
    QString getUSBResolution() const;
    QString getGenerationVersion() const;
    DeviceDetail::IOVideo::VideoInfo getHDMIInputInformation() const;
    void apply(const Reading &reading);

    DeviceDetail::IOVideo *m_hdmiInput = nullptr;
};

} // namespace Peltrax::Devices
