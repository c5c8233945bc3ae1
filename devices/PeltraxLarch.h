#pragma once

#include "CorvaneExport.h"
#include "Firmware.h"
#include "IOVideo.h"
#include "PeltraxDevice.h"

#include <QObject>

#include <array>

namespace Peltrax::Devices {

// Capture device, product ID 0x20: network identity, USB figures and the formats of two USB inputs,
// an HDMI input and an HDMI output, all read from registers. Replies come by interrupt transfer.
class CORVANE_EXPORT PeltraxLarch : public PeltraxDevice
{
    Q_OBJECT

public:
    static constexpr int BOOT_DELAY_MS = 45000;
    static constexpr int PORT_COUNT = 4;

    PeltraxLarch(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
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
        QString serialNumber;
        quint16 productID = 0;
        std::array<quint8, 6> mac{};
        std::array<qint16, 4> ip{};
        short usbSpeed = 0;
        DeviceDetail::Firmware::USBControllerInfo usbControllerVersion;
        // USB input 1, USB input 2, HDMI input, HDMI output.
        DeviceDetail::IOVideo::VideoInfo ports[PORT_COUNT];
    };

    QString getSerialNumber();
    quint8 *getMACAddress();
    qint16 *getIPAddress();
    short getUSBSpeed() const;
    DeviceDetail::Firmware::USBControllerInfo getUSBControllerVersion() const;
    DeviceDetail::IOVideo::VideoInfo
    getVideoInputInformation(const DeviceDetail::IOVideo::VideoInputDetails &details) const;
    DeviceDetail::IOVideo::VideoInfo getUSBInput1Information() const;
    DeviceDetail::IOVideo::VideoInfo getUSBInput2Information() const;
    DeviceDetail::IOVideo::VideoInfo getHDMIInput1Information() const;
    DeviceDetail::IOVideo::VideoInfo getHDMIOutputInformation() const;
    void apply(const Reading &reading);

    // Written only under the transaction lock, for the length of one read.
    std::array<qint16, 4> m_ipAddress{};
    std::array<quint8, 6> m_macAddress{};
    std::array<quint8, 10> m_serialNumber{};
    DeviceDetail::IOVideo *m_ports[PORT_COUNT] = {};
};

} // namespace Peltrax::Devices
