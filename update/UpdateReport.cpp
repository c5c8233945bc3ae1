/*
 * Builds the bytes of each update report: fixed sequences for the reboot, prepare, install and
 * slot poll reports, and for an image block a 64-byte report laid out from the image and the
 * offset.
 */
#include "UpdateReport.h"

namespace {
QByteArray report(std::initializer_list<quint8> bytes)
{
    QByteArray data;
    data.reserve(int(bytes.size()));
    for (quint8 b : bytes)
        data.append(char(b));
    return data;
}

// n is what remains of the image, capped at blockSize; byte 3 holds n + 6 and bytes 5 to 7 the
// offset, most significant first. For a 150-byte image at offset 112, n is 38, byte 3 is 44, bytes
// 5 to 7 are 0x00 0x00 0x70, and the bytes after 8 + 38 stay zero.
QByteArray imageBlock(const QByteArray &image, qint64 offset)
{
    const int n = int(qMin<qint64>(UpdateReport::blockSize, image.size() - offset));
    QByteArray data(ImageBlockReport::size, '\0');
    data[1] = char(0xBB);
    data[2] = char(0x02);
    data[3] = char(n + 6);
    data[5] = char((offset >> 16) & 0xFF);
    data[6] = char((offset >> 8) & 0xFF);
    data[7] = char(offset & 0xFF);
    if (n > 0)
        memcpy(data.data() + 8, image.constData() + offset, size_t(n));
    return data;
}
} // namespace

RebootReport::RebootReport(quint8 target) : UpdateReport(report({0x00, 0xBB, 0x08, 0x02, 0x02, target}))
{}

quint8 RebootReport::bootloaderTarget(int usbHost)
{
    switch (usbHost) {
    case 0: // ROOMPC
        return BootloaderFromRoomPC;
    case 1: // LAPTOP_USBC
        return BootloaderFromLaptopUSBC;
    case 2: // LAPTOP_USBB
        return BootloaderFromLaptopUSBB;
    default:
        return NormalFirmware;
    }
}

PrepareReport::PrepareReport() : UpdateReport(report({0x00, 0xBB, 0x08, 0x02, 0x29, 0x01}))
{}

InstallReport::InstallReport() : UpdateReport(report({0x00, 0xBB, 0x08, 0x02, 0x2A, 0x01}))
{}

SlotPollReport::SlotPollReport()
    : UpdateReport(
          report({0x00, 0xBB, 0x18, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}))
{}

ImageBlockReport::ImageBlockReport(const QByteArray &image, qint64 offset)
    : UpdateReport(imageBlock(image, offset))
{}
