#pragma once

#include "ReportProtocolPersonality.h"

#include <QByteArray>
#include <QList>
#include <QSet>

namespace KelvaraRig {

// A capture device: the report protocol with the USB-controller (0x09) and video-processor (0x07,
// with its control byte) register maps of one model, filled with a plausible picture at
// construction. Records every register read in order, so tests can check the exact traffic. Report
// faults work as for the room switcher; failUsbControllerRegister makes one register's reads fail.
class CaptureEmulator : public ReportProtocolPersonality
{
public:
    enum class Model
    {
        Aspen, // HDMI input 1920x1080p at 60 Hz, USB stream 1920x1080 YUY2, generation 3.0 (S7)
        Larch, // USB inputs 1920x1080 MJPEG at 30 and 1280x720 YUY2 at 60, HDMI in 3840x2160,
               // HDMI out 1920x1080 at 59.94
        Rowan  // USB input 1280x720 NV12 at 25, output 1920x1080 at 50
    };

    struct RegisterRead
    {
        enum Kind
        {
            UsbController,
            VideoProcessor
        };
        Kind kind;
        quint8 control; // video-processor reads only, else 0
        quint8 reg;
        bool operator==(const RegisterRead &other) const
        {
            return kind == other.kind && control == other.control && reg == other.reg;
        }
    };

    explicit CaptureEmulator(Model model);

    // Consecutive USB-controller registers from first on, one byte each.
    void setUsbControllerRegisters(quint8 first, const QByteArray &bytes);
    // Reads of this USB-controller register answer the error status 2 (the host reads -1).
    void failUsbControllerRegister(quint8 reg);

    QList<RegisterRead> registerReads() const;
    void clearRegisterReads();

protected:
    int handleCommand(EmulatedHidDevice &device, const QByteArray &commandBytes, QByteArray &result) override;

private:
    QList<RegisterRead> m_reads;
    QSet<quint8> m_failing;
};

} // namespace KelvaraRig
