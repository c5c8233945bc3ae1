/*
 * Emulates the device side of the 64-byte report protocol. handleOutputReport takes each output
 * report under the state mutex and lets the device's pending faults replace or alter the reply.
 * With no such fault it passes the bytes from the command byte on to handleCommand, which reads
 * and writes the register, GPIO, I2C and flash maps, and it queues the reply as an input report on
 * the same device. The public setters and getters take the same recursive mutex, so tests can seed
 * or inspect the maps from their own thread while handleCommand calls those getters with the lock
 * already held.
 */
#include "ReportProtocolPersonality.h"

#include "DetachedCopy.h"
#include "EmulatedHidDevice.h"

namespace KelvaraRig {

namespace {

// Builds a 24-bit flash address from bytes 3, 4 and 5 of the command bytes, most significant
// first; bytes 01 02 03 give 0x010203, and bytes past the end count as 0 through at.
quint32 flashAddress(const QByteArray &commandBytes)
{
    using Personality = ReportProtocolPersonality;
    return (quint32(Personality::at(commandBytes, 3)) << 16) |
           (quint32(Personality::at(commandBytes, 4)) << 8) | Personality::at(commandBytes, 5);
}

// One erase sector: command 0x04 with sector byte 2 clears addresses 8192 to 12287.
constexpr quint32 sectorSize = 4096;

} // namespace

quint8 ReportProtocolPersonality::at(const QByteArray &bytes, int index)
{
    // Reading past the end yields 0 rather than failing, so short reports decode with zero
    // arguments.
    return index < bytes.size() ? static_cast<quint8>(bytes.at(index)) : 0;
}

QByteArray ReportProtocolPersonality::replyReport(quint8 echo, quint8 command, int length, int status,
                                                  const QByteArray &data)
{
    // Byte 0, the report ID, stays 0; replacing from index 5 puts the data after the five header
    // bytes, and left keeps the reply at REPORT_SIZE whatever the data's size.
    QByteArray reply(REPORT_SIZE, '\0');
    reply[1] = static_cast<char>(echo);
    reply[2] = static_cast<char>(command);
    reply[3] = static_cast<char>(length);
    reply[4] = static_cast<char>(status);
    reply.replace(5, data.size(), data);
    return reply.left(REPORT_SIZE);
}

void ReportProtocolPersonality::handleOutputReport(EmulatedHidDevice &device, const QByteArray &report)
{
    std::lock_guard lock(m_stateMutex);
    // Reports too short to hold ID, sequence, command and length get no reply at all, so the
    // host's next read finds nothing from them.
    if (report.size() < 4) {
        return;
    }
    const quint8 sequence = at(report, 1);
    const quint8 command = at(report, 2);
    QByteArray result;
    int status = 0;
    int value = 0;
    // A Busy fault answers status 1 and an ErrorStatus fault answers the status it carries, both
    // without running the command; only with neither is the command run and the emulated state
    // changed.
    if (device.takeFault(Fault::Busy, report)) {
        status = 1;
    } else if (device.takeFault(Fault::ErrorStatus, report, &value)) {
        status = value;
    } else {
        // mid(2) drops the report ID and sequence, so handleCommand sees the command byte at index
        // 0 and the length byte at index 1.
        status = handleCommand(device, report.mid(2), result);
    }
    // Caps the data at MAX_RESULT (59) bytes, which is what fits after the five header bytes of a
    // 64-byte reply.
    result = result.left(MAX_RESULT);

    // BadEcho puts sequence + 1 in the echo, wrapping 255 to 0 as quint8; the length byte is
    // otherwise the data size plus one for the status, e.g. 3 for a two-byte SDI read, and
    // ZeroLength forces it to 0.
    const quint8 echo = device.takeFault(Fault::BadEcho, report) ? sequence + 1 : sequence;
    const int length = device.takeFault(Fault::ZeroLength, report) ? 0 : int(result.size()) + 1;
    device.queueInputReport(replyReport(echo, command, length, status, result));
}

int ReportProtocolPersonality::handleCommand(EmulatedHidDevice &, const QByteArray &b, QByteArray &result)
{
    switch (at(b, 0)) {
    case 0x00: { // I2C write: address, register, data
        // The length byte counts the address and register bytes, hence minus 2: length 5 writes
        // three bytes to registers r, r+1 and r+2, and a length below 3 writes nothing.
        const int count = at(b, 1) - 2;
        for (int i = 0; i < count; ++i) {
            m_i2c[{at(b, 2), quint8(at(b, 3) + i)}] = at(b, 4 + i);
        }
        return 0;
    }
    case 0x01: // I2C read: address, register, length
        // Reads at least one byte even when the length argument is 0; register numbers wrap at
        // 255.
        for (int i = 0; i < std::max<int>(1, at(b, 4)); ++i) {
            result.append(char(i2cRegister(at(b, 2), quint8(at(b, 3) + i))));
        }
        return 0;
    case 0x02: { // SPI write: a header (length byte 9 and a valid checksum) or a data chunk
        const quint8 length = at(b, 1);
        quint8 sum = 0;
        // A header is a chunk with length byte 9 whose bytes 6 to 10 sum to 0 modulo 256; every
        // other chunk, including any that happens to meet both tests by chance, is handled by that
        // rule.
        for (int i = 6; i <= 10; ++i) {
            sum = quint8(sum + at(b, i));
        }
        if (length == 9 && sum == 0) {
            m_spiHeaderAddress = flashAddress(b);
            // The announced length is bytes 6 to 9, least significant first; byte 10 only takes
            // part in the checksum.
            m_spiHeaderLength =
                at(b, 6) | (quint32(at(b, 7)) << 8) | (quint32(at(b, 8)) << 16) | (quint32(at(b, 9)) << 24);
            return 0;
        }
        const quint32 address = flashAddress(b);
        // A chunk carries its length byte minus 4 data bytes: length 20 stores 16 bytes from index
        // 6 at consecutive addresses.
        for (int i = 0; i < length - 4; ++i) {
            m_flash[address + quint32(i)] = at(b, 6 + i);
        }
        return 0;
    }
    case 0x03: { // SPI read: address, length in the length byte like a write chunk
        // Uses the write chunk's length rule, so length byte 20 reads 16 bytes; unwritten
        // addresses read 0xFF, a length below 5 gives no data, and flash relocks the recursive
        // mutex already held here.
        const QByteArray bytes = flash(flashAddress(b), at(b, 1) - 4);
        result = bytes;
        return 0;
    }
    case 0x04: { // SPI erase of one sector
        // Only byte 3 selects the sector; lower_bound on the ordered map erases exactly [first,
        // first + 4096), and the sector number is recorded even when nothing was stored there.
        const quint32 first = at(b, 3) * sectorSize;
        m_flash.erase(m_flash.lower_bound(first), m_flash.lower_bound(first + sectorSize));
        m_erasedSectors.append(at(b, 3));
        return 0;
    }
    case 0x10: // SPI erase done?
        // Erases finish at once here, so the query always answers done.
        return 0;
    case 0x06: // video-processor register write: 00, register, value
        // Writes always land under control 0; a read with another control byte falls back to this
        // entry unless a test set one for that control.
        m_videoProcessor[{0, at(b, 3)}] = at(b, 4);
        return 0;
    case 0x07: // video-processor register read: control, register, length
        for (int i = 0; i < std::max<int>(1, at(b, 4)); ++i) {
            result.append(char(videoProcessorRegister(at(b, 2), quint8(at(b, 3) + i))));
        }
        return 0;
    case 0x08:
        // Sets the USB-controller register named by byte 2 to byte 3; command 0x09 reads it back,
        // 0 when never set.
        m_usbController[at(b, 2)] = at(b, 3);
        return 0;
    case 0x09:
        result.append(char(usbControllerRegister(at(b, 2))));
        return 0;
    case 0x0C:
        // Takes the register from byte 4 and only byte 6 as the value, so a write leaves the high
        // byte 0; the read below returns both bytes, low first.
        m_sdi[at(b, 4)] = at(b, 6);
        return 0;
    case 0x0D: {
        const quint16 value = sdiRegister(at(b, 4));
        result.append(char(value & 0xFF));
        result.append(char(value >> 8));
        return 0;
    }
    case 0x12:
        // Answers 1 or 0; an unset pin reads 0, and a write stores any nonzero level byte as high.
        result.append(char(gpio(at(b, 2)) ? 1 : 0));
        return 0;
    case 0x13:
        m_gpio[at(b, 2)] = at(b, 3) != 0;
        return 0;
    default:
        // Unknown command bytes answer status 2 with no data.
        return 2;
    }
}

void ReportProtocolPersonality::setUsbControllerRegister(quint8 reg, quint8 value)
{
    std::lock_guard lock(m_stateMutex);
    m_usbController[reg] = value;
}

quint8 ReportProtocolPersonality::usbControllerRegister(quint8 reg) const
{
    std::lock_guard lock(m_stateMutex);
    return m_usbController.value(reg);
}

void ReportProtocolPersonality::setVideoProcessorRegister(quint8 control, quint8 reg, quint8 value)
{
    std::lock_guard lock(m_stateMutex);
    m_videoProcessor[{control, reg}] = value;
}

quint8 ReportProtocolPersonality::videoProcessorRegister(quint8 control, quint8 reg) const
{
    std::lock_guard lock(m_stateMutex);
    const auto it = m_videoProcessor.constFind({control, reg});
    // Falls back to control 0's value for the same register, and to 0 when neither is set.
    return it != m_videoProcessor.constEnd() ? *it : m_videoProcessor.value({0, reg});
}

void ReportProtocolPersonality::setSdiRegister(quint8 reg, quint16 value)
{
    std::lock_guard lock(m_stateMutex);
    m_sdi[reg] = value;
}

quint16 ReportProtocolPersonality::sdiRegister(quint8 reg) const
{
    std::lock_guard lock(m_stateMutex);
    return m_sdi.value(reg);
}

void ReportProtocolPersonality::setI2CRegister(quint8 address, quint8 reg, quint8 value)
{
    std::lock_guard lock(m_stateMutex);
    m_i2c[{address, reg}] = value;
}

quint8 ReportProtocolPersonality::i2cRegister(quint8 address, quint8 reg) const
{
    std::lock_guard lock(m_stateMutex);
    return m_i2c.value({address, reg});
}

void ReportProtocolPersonality::setGpio(quint8 pin, bool level)
{
    std::lock_guard lock(m_stateMutex);
    m_gpio[pin] = level;
}

bool ReportProtocolPersonality::gpio(quint8 pin) const
{
    std::lock_guard lock(m_stateMutex);
    return m_gpio.value(pin);
}

QByteArray ReportProtocolPersonality::flash(quint32 address, int length) const
{
    std::lock_guard lock(m_stateMutex);
    // A negative length gives an empty result; every byte starts as erased flash (0xFF) and is
    // overwritten where the map holds a written value.
    QByteArray bytes(std::max(length, 0), char(0xFF));
    for (int i = 0; i < bytes.size(); ++i) {
        const auto it = m_flash.find(address + quint32(i));
        if (it != m_flash.end()) {
            bytes[i] = char(it->second);
        }
    }
    return bytes;
}

quint32 ReportProtocolPersonality::lastSpiHeaderAddress() const
{
    std::lock_guard lock(m_stateMutex);
    return m_spiHeaderAddress;
}

quint32 ReportProtocolPersonality::lastSpiHeaderLength() const
{
    std::lock_guard lock(m_stateMutex);
    return m_spiHeaderLength;
}

QList<int> ReportProtocolPersonality::erasedSectors() const
{
    std::lock_guard lock(m_stateMutex);
    return detachedCopy(m_erasedSectors);
}

} // namespace KelvaraRig
