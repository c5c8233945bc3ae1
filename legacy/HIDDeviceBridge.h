#pragma once

#include "DeviceDescriptor.h"
#include "DeviceRegisters.h"
#include "WendrixExport.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>

struct hid_device_;

namespace Kelvara::DeviceLogic::BridgeCommands {
struct Command;
} // namespace Kelvara::DeviceLogic::BridgeCommands

namespace Peltrax::Devices {
class PeltraxDevice;
}

namespace Peltrax::HIDProtocol {

// The 64-byte request/response reports between a device object and its device over hidapi: each
// request is one output report, answered by one input report (interrupt read with a 300 ms
// time-out, or a fetched input report). A text command goes out as one report. The mutex covers one
// exchange, one raw write or read, and every use of the handle. The descriptor is borrowed from the
// device object that holds this bridge.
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
    // (a new HID path) through this.
    void runExclusive(const std::function<void()> &task);

private:
    // The device object closes the handle when its device goes away.
    friend class Devices::PeltraxDevice;

    struct HandleCloser
    {
        void operator()(hid_device_ *handle) const;
    };
    using Handle = std::unique_ptr<hid_device_, HandleCloser>;

    void open();
    void close();
    // The exchange: status byte of the reply, or -1 when the device cannot be opened or the exchange
    // failed. Any result but 0 closes the handle.
    int sendMessage(const quint8 *command, int count, quint8 *result, int resultLength);
    void openLocked() const;
    void closeLocked() const;
    QString getHIDInfo(int (*query)(hid_device_ *, wchar_t *, size_t)) const;
    int registerRead(const quint8 *command, int count);
    bool simpleCommand(const quint8 *command, int count);
    // A refused request (no command bytes) sends nothing and fails.
    bool send(const Kelvara::DeviceLogic::BridgeCommands::Command &command);
    bool exchange(const Kelvara::DeviceLogic::BridgeCommands::Command &command, quint8 *result, int length);
    int readByte(const Kelvara::DeviceLogic::BridgeCommands::Command &command);

    mutable Handle m_handle;
    mutable QMutex m_mutex;
    quint8 m_sequence = 0;
    bool m_interrupt = false;
    const Infrastructure::DeviceDescriptor *m_descriptor;
    // One UART read buffer per calling thread, so that two threads never decode each other's bytes;
    // a map, whose nodes stay where they are when other threads add theirs.
    std::map<Qt::HANDLE, std::array<unsigned char, UART_READ_LENGTH>> m_uartBuffers;
};

} // namespace Peltrax::HIDProtocol
