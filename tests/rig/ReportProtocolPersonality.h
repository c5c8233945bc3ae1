#pragma once

#include "DevicePersonality.h"

#include <QByteArray>
#include <QMap>
#include <QPair>

#include <map>
#include <mutex>

namespace KelvaraRig {

// The maker's 64-byte report protocol. Request: report ID, sequence, command, length, arguments.
// Reply: report ID, sequence echo, command echo, length (never 0), status (0 done, 1 busy), data.
// Applies the report faults (Busy, BadEcho, ZeroLength, ErrorStatus) and answers the register,
// GPIO, I2C and SPI flash commands from its maps. Subclass it and override handleCommand for a
// model's own commands, falling back to this class for the rest.
class ReportProtocolPersonality : public DevicePersonality
{
public:
    static constexpr int REPORT_SIZE = 64;
    static constexpr int MAX_RESULT = 59;

    // The byte at index of a report; 0 past its end.
    static quint8 at(const QByteArray &bytes, int index);
    // A reply laid out as above, with echo in place of the sequence echo and length as given (data
    // and status: the data's size + 1); the bootloader's update protocol uses the same layout.
    static QByteArray replyReport(quint8 echo, quint8 command, int length, int status,
                                  const QByteArray &data);

    void handleOutputReport(EmulatedHidDevice &device, const QByteArray &report) override;

    // USB-controller registers (commands 0x08 and 0x09).
    void setUsbControllerRegister(quint8 reg, quint8 value);
    quint8 usbControllerRegister(quint8 reg) const;
    // Video-processor registers (0x06 writes with control 0, 0x07 reads with its control byte).
    void setVideoProcessorRegister(quint8 control, quint8 reg, quint8 value);
    quint8 videoProcessorRegister(quint8 control, quint8 reg) const;
    // SDI receiver registers (0x0C, 0x0D); a read returns the value little-endian.
    void setSdiRegister(quint8 reg, quint16 value);
    quint16 sdiRegister(quint8 reg) const;
    void setI2CRegister(quint8 address, quint8 reg, quint8 value);
    quint8 i2cRegister(quint8 address, quint8 reg) const;
    void setGpio(quint8 pin, bool level);
    bool gpio(quint8 pin) const;
    // SPI flash: bytes written (erased flash reads 0xFF).
    QByteArray flash(quint32 address, int length) const;
    // The last header of an SPI write: address and announced length.
    quint32 lastSpiHeaderAddress() const;
    quint32 lastSpiHeaderLength() const;
    QList<int> erasedSectors() const;

protected:
    // Guards the emulated state: reports arrive on the host's threads, tests read from their own.
    mutable std::recursive_mutex m_stateMutex;

    // Status of the reply; result receives its data bytes. commandBytes start with the command byte.
    virtual int handleCommand(EmulatedHidDevice &device, const QByteArray &commandBytes, QByteArray &result);

private:
    QMap<quint8, quint8> m_usbController;
    QMap<QPair<quint8, quint8>, quint8> m_videoProcessor;
    QMap<quint8, quint16> m_sdi;
    QMap<QPair<quint8, quint8>, quint8> m_i2c;
    QMap<quint8, bool> m_gpio;
    std::map<quint32, quint8> m_flash;
    quint32 m_spiHeaderAddress = 0;
    quint32 m_spiHeaderLength = 0;
    QList<int> m_erasedSectors;
};

} // namespace KelvaraRig
