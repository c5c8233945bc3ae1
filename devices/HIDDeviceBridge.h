#pragma once

#include "CorvaneExport.h"
#include "DeviceDescriptor.h"
#include "IDeviceBridge.h"

#include <QSharedPointer>

#include <memory>

namespace Kelvara::DeviceLogic {
class BridgeCore;
} // namespace Kelvara::DeviceLogic

namespace Peltrax::HIDProtocol {

// IDeviceBridge over hidapi: each request is one 64-byte output report, answered by one input report
// (interrupt read with a 300 ms time-out, or a fetched input report). The mutex covers one report and
// its reply (a busy device's resends each on their own), one raw write or read, and every use of the
// handle. The exchanges, and the rules for a changed or missing HID path, are those of the bridge
// core that the legacy library carries too; a UART text goes out here in chunks of 44 bytes.
class CORVANE_EXPORT HIDDeviceBridge : public Protocol::IDeviceBridge
{
public:
    static constexpr int UART_CHUNK_LENGTH = 44;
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

    explicit HIDDeviceBridge(QSharedPointer<Devices::DeviceDescriptor> descriptor);
    ~HIDDeviceBridge() override;

    HIDDeviceBridge(const HIDDeviceBridge &) = delete;
    HIDDeviceBridge &operator=(const HIDDeviceBridge &) = delete;

    void open() override;
    void close() override;
    bool isOpen() override;
    int getInputReport(unsigned char *buffer, int length) override;
    const QString getSerialNumber() const override;
    const QString getProductName() const override;
    quint16 getProductID() override;
    const QString getManufacturerName() const override;
    void setInterruptFlag(bool interrupt) override;
    bool clearUARTBuffer() override;
    bool sendUARTCommand(QString *text) override;
    QString readUARTResponse() override;
    bool UARTWrite(QString *text) override;
    unsigned char *UARTRead() override;
    bool setFX3Register(Devices::DeviceRegisters reg, quint8 value) override;
    int getFX3Register(Devices::DeviceRegisters reg) override;
    int getFX3RegisterValue(long reg) override;
    bool setFPGARegister(Devices::DeviceRegisters reg, quint8 value) override;
    int getFPGARegister(Devices::DeviceRegisters reg, Devices::FPGARegisterControlByte control,
                        short length) override;
    bool getGpio(quint8 pin, bool *level) override;
    bool setGpio(quint8 pin, bool level) override;
    bool setSDIRXRegister(Devices::DeviceRegisters reg, quint8 value) override;
    int getSDIRXRegister(Devices::DeviceRegisters reg, short length) override;
    bool I2CWrite(Devices::I2CAdress address, Devices::DeviceRegisters reg, unsigned char *data,
                  int length) override;
    int I2CRead(Devices::I2CAdress address, Devices::DeviceRegisters reg, short length) override;
    bool SPIWrite(Devices::EepromAddress address, const QByteArray data, bool withHeader) override;
    QByteArray *SPIRead(Devices::EepromAddress address, quint64 size) override;
    bool SPIErase(int firstSector, int sectorCount) override;
    bool write(const QByteArray report) override;
    QByteArray *read(int length, const std::function<bool()> &abort = {}) override;
    void runExclusive(const std::function<void()> &task) override;

private:
    QSharedPointer<Devices::DeviceDescriptor> m_descriptor;
    // After the descriptor, whose HID path it reads: destroyed first, it closes the handle.
    std::unique_ptr<Kelvara::DeviceLogic::BridgeCore> m_core;
};

} // namespace Peltrax::HIDProtocol
