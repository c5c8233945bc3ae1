/*
 * Builds the command bytes of each bridge request as a command byte, a length byte and the
 * arguments, refusing with an empty Command any read or write whose length its report cannot
 * carry. The flash transfers split data into SPI_CHUNK_LENGTH pieces, each sent as its own report
 * with a three-byte address at offset 3, and they leave the actual sending to the Send or Exchange
 * the caller passes. A Send or Exchange that fails stops a transfer at once.
 */
#include "BridgeCommands.h"

#include "CommonLogging.h"

#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Kelvara::DeviceLogic::BridgeCommands {

namespace {

// rest must fit in bytes after the command byte; count covers the command byte too, so getGpio's
// {0x01, pin} gives a count of 3.
Command make(HIDCommand command, std::initializer_list<quint8> rest)
{
    Command result;
    result.bytes[0] = static_cast<quint8>(command);
    std::copy(rest.begin(), rest.end(), result.bytes.begin() + 1);
    result.count = static_cast<int>(rest.size()) + 1;
    return result;
}

// A flash address as A2 A1 A0, most significant byte first.
void putAddress(quint8 *target, quint32 address)
{
    // Only the low 24 bits are kept: 0x012345 goes out as 01 23 45.
    target[0] = static_cast<quint8>(address >> 16);
    target[1] = static_cast<quint8>(address >> 8);
    target[2] = static_cast<quint8>(address);
}

quint8 byte(int value)
{
    return static_cast<quint8>(value);
}

} // namespace

Command clearUARTBuffer()
{
    // The second byte is the request's length byte; the zeros after it are padding arguments.
    return make(HIDCommand::ClearUARTBuffer, {0x05, 0, 0, 0, 0, 0});
}

Command uartRead()
{
    return make(HIDCommand::UARTRead, {0x05, 0, 0, 0, 0, UART_READ_LENGTH, 0});
}

Command setFX3Register(quint8 reg, quint8 value)
{
    return make(HIDCommand::SetFX3Register, {0x02, reg, value, 0});
}

Command getFX3Register(quint8 reg)
{
    return make(HIDCommand::GetFX3Register, {0x01, reg, 0});
}

Command setFPGARegister(quint8 reg, quint8 value)
{
    return make(HIDCommand::SetFPGARegister, {0x03, 0, reg, value, 0});
}

Command getFPGARegister(quint8 reg, quint8 control, short length, const DeviceLogName &device)
{
    // A refusal returns a default Command, whose count of 0 makes isRefused true, so the senders
    // never put it on the wire.
    if (length < 0 || length > REGISTER_READ_MAX_LENGTH) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), device) << "Video-processor register read of"
                            << length << "bytes refused";
        return {};
    }
    return make(HIDCommand::GetFPGARegister, {0x05, control, reg, byte(length), 0});
}

Command getGpio(quint8 pin)
{
    return make(HIDCommand::GetGpio, {0x01, pin});
}

Command setGpio(quint8 pin, bool level)
{
    return make(HIDCommand::SetGpio, {0x02, pin, byte(level ? 1 : 0)});
}

Command setSDIRXRegister(quint8 reg, quint8 value)
{
    return make(HIDCommand::SetSDIRXRegister, {0x05, 0, 0, reg, 0, value, 0});
}

Command getSDIRXRegister(quint8 reg, short length, const DeviceLogName &device)
{
    if (length < 0 || length > SDI_READ_MAX_LENGTH) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), device) << "SDI register read of" << length
                            << "bytes refused";
        return {};
    }
    return make(HIDCommand::GetSDIRXRegister, {0x04, 0, 0, reg, byte(length)});
}

Command i2cWrite(quint8 address, quint8 reg, const unsigned char *data, int length,
                 const DeviceLogName &device)
{
    // A positive length with no data is refused as well, since memcpy would read from null.
    if (length < 0 || length > I2C_MAX_LENGTH || (length > 0 && data == nullptr)) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), device) << "I2C write of" << length
                            << "bytes refused";
        return {};
    }
    // The length byte counts address and register with the data: 3 data bytes give 5. Data goes
    // right after reg, at offset 4.
    Command command = make(HIDCommand::I2CWrite, {byte(length + 2), address, reg});
    if (length > 0) {
        std::memcpy(command.bytes.data() + 4, data, static_cast<size_t>(length));
    }
    command.count = 4 + length;
    return command;
}

Command i2cRead(quint8 address, quint8 reg, short length, const DeviceLogName &device)
{
    if (length < 0 || length > REGISTER_READ_MAX_LENGTH) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), device) << "I2C read of" << length
                            << "bytes refused";
        return {};
    }
    return make(HIDCommand::I2CRead, {0x03, address, reg, byte(length), 0});
}

bool spiWrite(quint32 address, const QByteArray &data, bool withHeader, const Send &send)
{
    quint32 target = address;
    if (withHeader) {
        // The header carries the data size as four bytes, least significant first, then a checksum
        // that makes those five bytes sum to 0 modulo 256: 300 bytes give 2C 01 00 00, sum 0x2D,
        // checksum 0xD3.
        const auto length = static_cast<quint32>(data.size());
        Command header = make(HIDCommand::SPIWrite, {0x09, 0});
        putAddress(header.bytes.data() + 3, target);
        quint8 sum = 0;
        for (int i = 0; i < 4; ++i) {
            header.bytes[6 + i] = static_cast<quint8>(length >> (8 * i));
            sum = static_cast<quint8>(sum + header.bytes[6 + i]);
        }
        header.bytes[10] = static_cast<quint8>(-sum);
        header.count = 11;
        if (!send(header)) {
            return false;
        }
        // The data starts one page (0x100) past the header's address.
        target += 0x100;
    }
    for (qsizetype offset = 0; offset < data.size(); offset += SPI_CHUNK_LENGTH) {
        // Every chunk but the last holds SPI_CHUNK_LENGTH bytes: 300 bytes go out as five chunks
        // of 56 and one of 20, with length bytes 60 and 24.
        const int n = static_cast<int>(std::min<qsizetype>(SPI_CHUNK_LENGTH, data.size() - offset));
        Command chunk = make(HIDCommand::SPIWrite, {byte(n + 4), 0});
        putAddress(chunk.bytes.data() + 3, target);
        std::memcpy(chunk.bytes.data() + 6, data.constData() + offset, static_cast<size_t>(n));
        // The whole report's command bytes, whatever the chunk's length.
        chunk.count = ReportFrame::MAX_COMMAND_BYTES;
        if (!send(chunk)) {
            return false;
        }
        target += static_cast<quint32>(n);
    }
    return true;
}

bool spiRead(quint32 address, quint64 size, QByteArray &contents, const Exchange &exchange,
             const DeviceLogName &device)
{
    // Each request names its address and length like a write chunk; the reply carries the bytes.
    constexpr quint64 maxSize = 1u << 24;
    // contents is cleared first, so every false return leaves it empty.
    contents.clear();
    if (size > maxSize) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), device) << "SPI read of" << size
                            << "bytes refused";
        return false;
    }
    // A size of 0 skips the loop and returns true with empty contents.
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    quint32 source = address;
    for (quint64 offset = 0; offset < size; offset += SPI_CHUNK_LENGTH) {
        const int n = static_cast<int>(std::min<quint64>(SPI_CHUNK_LENGTH, size - offset));
        // The four zeros after the length byte hold the slot the address then overwrites at offset
        // 3.
        Command command = make(HIDCommand::SPIRead, {byte(n + 4), 0, 0, 0, 0});
        putAddress(command.bytes.data() + 3, source);
        // The reply bytes go straight into their place in the result, so a failure leaves bytes
        // unused and contents empty.
        if (!exchange(command, reinterpret_cast<quint8 *>(bytes.data()) + offset, n)) {
            return false;
        }
        source += static_cast<quint32>(n);
    }
    contents = bytes;
    return true;
}

bool spiErase(int firstSector, int sectorCount, const Send &send)
{
    for (int sector = firstSector; sector < firstSector + sectorCount; ++sector) {
        // byte() keeps only the sector number's low 8 bits.
        if (!send(make(HIDCommand::SPIErase, {0x02, 0, byte(sector)}))) {
            return false;
        }
        // A failed check is not a failure of the erase: after about 3 s the loop goes on, and the
        // result is true once every sector's erase request was done.
        if (!send(make(HIDCommand::SPIEraseCheck, {0x02, 0, byte(sector)}))) {
            // The device is still erasing: give it time, then go on.
            for (int i = 0; i < 10; ++i) {
                QThread::msleep(300);
            }
        }
    }
    return true;
}

} // namespace Kelvara::DeviceLogic::BridgeCommands
