#pragma once

#include "CorvaneExport.h"
#include "Firmware.h"
#include "IOVideo.h"
#include "PeltraxDevice.h"

#include <QObject>

#include <array>

namespace Peltrax::Devices {

// Capture device, product ID 0x1E: network identity, the USB controller's version and the formats
// of its video input (USB) and video output, read from registers; the serial number is the HID
// interface's. Replies come by interrupt transfer.
class CORVANE_EXPORT PeltraxRowan : public PeltraxDevice
{
    Q_OBJECT

public:
    static constexpr int BOOT_DELAY_MS = 40000;
    static constexpr int PORT_COUNT = 2;

    PeltraxRowan(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                 QObject *parent = nullptr);

    // Reads on the calling thread and applies the values on the device's own thread: at once when
    // called there, else by a queued call.
    DeviceDetail::Details *fetchDetails() override;
    int expectedBootDelay() const override;

private:
    // What one details read brought back, as plain values.
    struct Reading
    {
        DeviceDetail::Firmware::USBControllerInfo usbControllerVersion;
        QString type;
        QString serialNumber;
        quint16 productID = 0;
        std::array<quint8, 6> mac{};
        std::array<qint16, 4> ip{};
        // Video input (USB), video output.
        DeviceDetail::IOVideo::VideoInfo ports[PORT_COUNT];
    };

    quint8 *getMACAddress();
    qint16 *getIPAddress();
    DeviceDetail::IOVideo::VideoInfo getUSBVideoInformation() const;
    DeviceDetail::IOVideo::VideoInfo getHDMIVideoInformation() const;
    void apply(const Reading &reading);

    // Written only under the transaction lock, for the length of one read.
    std::array<qint16, 4> m_ipAddress{};
    std::array<quint8, 6> m_macAddress{};
    DeviceDetail::IOVideo *m_ports[PORT_COUNT] = {};
};

} // namespace Peltrax::Devices
