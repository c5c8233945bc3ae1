#pragma once

#include <QByteArray>

// The raw HID reports of a firmware update. Every one starts with the report ID 0x00 and 0xBB.
class UpdateReport
{
public:
    // Image bytes carried by one ImageBlockReport.
    static constexpr int blockSize = 56;
    // Block offsets travel in 24 bits: no larger image can be sent, and a package holding one is refused.
    static constexpr qint64 maxImageSize = qint64(1) << 24;

    const QByteArray &bytes() const { return m_bytes; }

protected:
    explicit UpdateReport(QByteArray bytes) : m_bytes(std::move(bytes)) {}

private:
    QByteArray m_bytes;
};

class RebootReport : public UpdateReport
{
public:
    enum Target : quint8
    {
        NormalFirmware = 0x00,
        BootloaderFromRoomPC = 0x03,
        BootloaderFromLaptopUSBB = 0x04,
        BootloaderFromLaptopUSBC = 0x05
    };

    explicit RebootReport(quint8 target);

    // The bootloader target for the current USB host (the Product::USBHost number); with no host
    // known the device is asked to reboot as for its normal firmware.
    static quint8 bootloaderTarget(int usbHost);
};

class PrepareReport : public UpdateReport
{
public:
    PrepareReport();
};

class InstallReport : public UpdateReport
{
public:
    InstallReport();
};

class SlotPollReport : public UpdateReport
{
public:
    SlotPollReport();
};

class ImageBlockReport : public UpdateReport
{
public:
    static constexpr int size = 64;

    // Carries image bytes offset .. offset + 55 (fewer at the end of the image).
    ImageBlockReport(const QByteArray &image, qint64 offset);
};
