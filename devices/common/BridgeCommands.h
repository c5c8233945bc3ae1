#pragma once

#include "DeviceLogName.h"
#include "ReportFrame.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <functional>

namespace Kelvara::DeviceLogic {

// The bridge requests that both device libraries send alike: their command bytes (command, length
// byte, arguments), the limits that refuse a request its report cannot carry, and the multi-report
// flash transfers.
namespace BridgeCommands {

constexpr int UART_READ_LENGTH = 50;
constexpr int SPI_CHUNK_LENGTH = 56;
constexpr int I2C_MAX_LENGTH = 45;
constexpr int REGISTER_READ_MAX_LENGTH = 16;
constexpr int SDI_READ_MAX_LENGTH = 56;

// One request's command bytes. A refused request (logged where it is made) has no bytes.
struct Command
{
    std::array<quint8, ReportFrame::MAX_COMMAND_BYTES> bytes{};
    int count = 0;

    const quint8 *data() const { return bytes.data(); }
    bool isRefused() const { return count == 0; }
};

// A request that its report cannot carry is refused; its line names device, the device it was for
// (DeviceLogName.h).
Command clearUARTBuffer();
Command uartRead();
Command setFX3Register(quint8 reg, quint8 value);
Command getFX3Register(quint8 reg);
Command setFPGARegister(quint8 reg, quint8 value);
Command getFPGARegister(quint8 reg, quint8 control, short length, const DeviceLogName &device = {});
Command getGpio(quint8 pin);
Command setGpio(quint8 pin, bool level);
Command setSDIRXRegister(quint8 reg, quint8 value);
Command getSDIRXRegister(quint8 reg, short length, const DeviceLogName &device = {});
Command i2cWrite(quint8 address, quint8 reg, const unsigned char *data, int length,
                 const DeviceLogName &device = {});
Command i2cRead(quint8 address, quint8 reg, short length, const DeviceLogName &device = {});

// A request with no reply data; true when the device reports it done.
using Send = std::function<bool(const Command &)>;
// A request whose reply data fills result (length bytes); true when the device reports it done.
using Exchange = std::function<bool(const Command &, quint8 *result, int length)>;

// With a header, the header report (length and its checksum) goes first and the data starts one
// page further. Stops at the first report that fails.
bool spiWrite(quint32 address, const QByteArray &data, bool withHeader, const Send &send);
// The flash contents from address on; empty and false when refused (over 16 MiB) or failed.
bool spiRead(quint32 address, quint64 size, QByteArray &contents, const Exchange &exchange,
             const DeviceLogName &device = {});
// Erases each sector, giving a sector still erasing 3 s before the next.
bool spiErase(int firstSector, int sectorCount, const Send &send);

} // namespace BridgeCommands

} // namespace Kelvara::DeviceLogic
