#pragma once

#include "DeviceDescriptor.h"
#include "DeviceRegisters.h"
#include "WendrixExport.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace Kelvara::DeviceLogic {
class BridgeCore;
} // namespace Kelvara::DeviceLogic

namespace Peltrax::HIDProtocol {

// The 64-byte request/response reports between a device object and its device over hidapi: each
// request is one output report, answered by one input report (interrupt read with a 300 ms
// time-out, or a fetched input report). A text command goes out as one report. The mutex covers one
// report and its reply (a busy device's resends each on their own), one slice of a raw read, one raw
// write, and every use of the handle. The descriptor is borrowed from the
// device object that holds this bridge. The exchanges are those of the bridge core that Corvane
// carries too, with its rules for a changed or missing HID path; what differs is the UART text.
class WENDRIX_EXPORT HIDDeviceBridge
{
public:
    static constexpr int UART_COMMAND_MAX_LENGTH = 44;
    static constexpr int UART_READ_LENGTH = 50;
    static constexpr int SPI_CHUNK_LENGTH = 56;
    static constexpr int I2C_MAX_LENGTH = 45;
    static constexpr int REGISTER_READ_MAX_LENGTH = 16;
    static constexpr int SDI_READ_MAX_LENGTH = 56;
    static constexpr int RAW_READ_MAX_LENGTH = 64;
    static constexpr int REPLY_TIMEOUT_MS = 300;
    // Bounds of the waits the device could otherwise stretch without end.
    static constexpr int BUSY_RESEND_LIMIT_MS = 2000;
    static constexpr int RAW_READ_LIMIT_MS = 5000;

    explicit HIDDeviceBridge(const Infrastructure::DeviceDescriptor *descriptor);
    ~HIDDeviceBridge();

    HIDDeviceBridge(const HIDDeviceBridge &) = delete;
    HIDDeviceBridge &operator=(const HIDDeviceBridge &) = delete;

    bool isOpen() const;
    // One input report of the open device; -1, with nothing asked of it, while it is not open (this
    // never opens it).
    int getInputReport(unsigned char *buffer, int length);
    const QString getSerialNumber() const;
    const QString getProductName() const;
    quint16 getProductID() const;
    const QString getManufacturerName() const;
    void setInterruptFlag(bool interrupt);
    bool clearUARTBuffer();
    // One report: 0x0A, n + 4, four zeros, the n bytes of the local 8-bit text up to its first NUL.
    // A text of more than 44 bytes does not fit: false, nothing sent.
    bool sendUARTCommand(QString *text);
    QString readUARTResponse();
    bool UARTWrite(QString *text);
    // 50 bytes, valid on the calling thread until its next UARTRead; null when the exchange failed.
    unsigned char *UARTRead();
    bool setFX3Register(Devices::DeviceRegisters reg, quint8 value);
    int getFX3Register(Devices::DeviceRegisters reg);
    int getFX3RegisterValue(long reg);
    bool setFPGARegister(Devices::DeviceRegisters reg, quint8 value);
    int getFPGARegister(Devices::DeviceRegisters reg, Devices::FPGARegisterControlByte control, short length);
    bool getGpio(quint8 pin, bool *level);
    bool setGpio(quint8 pin, bool level);
    bool setSDIRXRegister(Devices::DeviceRegisters reg, quint8 value);
    int getSDIRXRegister(Devices::DeviceRegisters reg, short length);
    bool I2CWrite(Devices::I2CAdress address, Devices::DeviceRegisters reg, unsigned char *data, int length);
    int I2CRead(Devices::I2CAdress address, Devices::DeviceRegisters reg, short length);
    bool SPIWrite(Devices::EepromAddress address, const QByteArray data, bool withHeader);
    // A new array owned by the caller, or null.
    QByteArray *SPIRead(Devices::EepromAddress address, quint64 size);
    bool SPIErase(int firstSector, int sectorCount);
    bool write(const QByteArray report);
    // A new array owned by the caller (empty on failure).
    QByteArray *read(int length);
    // Runs task while no exchange can use the device: the device object changes the descriptor
    // (a new HID path, or none while it is away) through this; a changed path closes the handle.
    void runExclusive(const std::function<void()> &task);

private:
    void open();
    void close();

    const Infrastructure::DeviceDescriptor *m_descriptor;
    std::unique_ptr<Kelvara::DeviceLogic::BridgeCore> m_core;
};

} // namespace Peltrax::HIDProtocol
