/*
 * Emulates capture devices on the report protocol. The constructor fills the register map for one
 * of three models. handleCommand logs each USB controller and video processor register read and
 * makes reads of chosen USB controller registers fail. Every other command, and each read that
 * does not fail, goes to ReportProtocolPersonality::handleCommand for the actual answer.
 * registerReads and clearRegisterReads let a test inspect and reset the log.
 */
#include "CaptureEmulator.h"

#include "DetachedCopy.h"

namespace KelvaraRig {

namespace {

// These are the first command bytes of the two register reads. errorStatus is the status returned
// for a read of a failing register.
constexpr quint8 readVideoProcessor = 0x07;
constexpr quint8 readUsbController = 0x09;
constexpr int errorStatus = 2;

} // namespace

CaptureEmulator::CaptureEmulator(Model model)
{
    switch (model) {
    case Model::Aspen:
        // Multi-byte values fill consecutive registers from the first one. The 10-character serial
        // occupies registers 207 to 216.
        setUsbControllerRegisters(207, QByteArrayLiteral("ASP2412345"));
        setUsbControllerRegister(0, 2); // USB controller 2.7
        setUsbControllerRegister(1, 7);
        setVideoProcessorRegister(3, 0, 0x31); // video processor 3.1
        setUsbControllerRegister(12, 4);       // EDID version
        setUsbControllerRegisters(96, QByteArray::fromHex("1a2b3c4d"));
        setUsbControllerRegister(13, 0x03);     // USB 3.0
        setUsbControllerRegister(38, 1);        // YUY2
        setUsbControllerRegister(39, 2);        // 1920x1080
        setUsbControllerRegister(2, 0x20);      // generation 3.0 (S7)
        setVideoProcessorRegister(3, 10, 0x04); // height 1080
        setVideoProcessorRegister(3, 11, 0x38);
        setVideoProcessorRegister(3, 12, 0x07); // width 1920
        setVideoProcessorRegister(3, 13, 0x80);
        // 0x1770 is 6000, read in hundredths of a hertz as 60.00.
        setUsbControllerRegisters(9, QByteArray::fromHex("1770")); // 60.00 Hz
        setVideoProcessorRegister(1, 7, 0x00);
        break;
    case Model::Larch:
        setUsbControllerRegisters(207, QByteArrayLiteral("LRC2400077"));
        setUsbControllerRegisters(148, QByteArray::fromHex("001a2b3c4d5e"));
        setUsbControllerRegisters(144, QByteArray::fromHex("c0a80132")); // 192.168.1.50
        setUsbControllerRegister(13, 0x02);
        setUsbControllerRegister(0, 1); // USB controller 1.9
        setUsbControllerRegister(1, 9);
        setUsbControllerRegister(24, 0x07);
        setUsbControllerRegisters(156, QByteArray::fromHex("07800438")); // 1920x1080
        // The top bits hold the frame rate and the low two bits the format. 30 << 2 | 1 is 121, 60
        // << 2 | 0 is 240 and 25 << 2 | 3 is 103.
        setUsbControllerRegister(160, (30 << 2) | 1);                    // 30 fps MJPEG
        setUsbControllerRegisters(161, QByteArray::fromHex("050002d0")); // 1280x720
        setUsbControllerRegister(165, (60 << 2) | 0);                    // 60 fps YUY2
        setUsbControllerRegisters(166, QByteArray::fromHex("0f000870")); // 3840x2160
        setUsbControllerRegister(11, 1);
        // Width 0x0780 (1920) and height 0x0438 (1080) are followed by 0x176a (5994), read in
        // hundredths of a hertz as 59.94.
        setUsbControllerRegisters(5, QByteArray::fromHex("07800438176a")); // 1920x1080 at 59.94
        break;
    case Model::Rowan:
        setUsbControllerRegister(0, 4); // USB controller 4.2
        setUsbControllerRegister(1, 2);
        setUsbControllerRegisters(148, QByteArray::fromHex("0c1d2e3f4a5b"));
        setUsbControllerRegisters(144, QByteArray::fromHex("0a000007")); // 10.0.0.7
        setUsbControllerRegister(24, 0x01);
        setUsbControllerRegisters(156, QByteArray::fromHex("050002d0")); // 1280x720
        setUsbControllerRegister(160, (25 << 2) | 3);                    // 25 fps NV12
        setUsbControllerRegister(11, 1);
        setUsbControllerRegisters(5, QByteArray::fromHex("078004381388")); // 1920x1080 at 50
        break;
    }
}

void CaptureEmulator::setUsbControllerRegisters(quint8 first, const QByteArray &bytes)
{
    // The register number wraps through quint8. With first = 250 and 10 bytes, writes go to
    // 250..255 and then 0..3.
    for (int i = 0; i < bytes.size(); ++i) {
        setUsbControllerRegister(quint8(first + i), static_cast<quint8>(bytes.at(i)));
    }
}

void CaptureEmulator::failUsbControllerRegister(quint8 reg)
{
    std::lock_guard lock(m_stateMutex);
    // The registers form a set, so failing the same register twice has no further effect.
    m_failing.insert(reg);
}

QList<CaptureEmulator::RegisterRead> CaptureEmulator::registerReads() const
{
    std::lock_guard lock(m_stateMutex);
    return detachedCopy(m_reads);
}

void CaptureEmulator::clearRegisterReads()
{
    std::lock_guard lock(m_stateMutex);
    m_reads.clear();
}

int CaptureEmulator::handleCommand(EmulatedHidDevice &device, const QByteArray &commandBytes,
                                   QByteArray &result)
{
    // Layouts: 0x09 length, register; 0x07 length, control, register, count.
    switch (at(commandBytes, 0)) {
    case readUsbController:
        // The read is logged before the failure check, so failed reads appear in registerReads
        // too. A failing read returns without calling the base handler, which leaves result
        // untouched.
        m_reads.append({RegisterRead::UsbController, 0, at(commandBytes, 2)});
        if (m_failing.contains(at(commandBytes, 2))) {
            return errorStatus;
        }
        break;
    case readVideoProcessor:
        // Video processor reads are logged with their control byte and register, and they are
        // never failed.
        m_reads.append({RegisterRead::VideoProcessor, at(commandBytes, 2), at(commandBytes, 3)});
        break;
    default:
        break;
    }
    // Logged reads that do not fail, and every other command, get their answer from the report
    // protocol.
    return ReportProtocolPersonality::handleCommand(device, commandBytes, result);
}

} // namespace KelvaraRig
