#pragma once

#include "CorvaneExport.h"
#include "DeviceRegisters.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace Peltrax::Protocol {

// The transport under a device object: registers, GPIO, I2C, SPI flash, the device's UART and raw
// reports. Operations block the calling thread until done and open the device when needed.
class CORVANE_EXPORT IDeviceBridge
{
public:
    virtual ~IDeviceBridge();

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    // One input report of the open device; -1, with nothing asked of it, while it is not open (this
    // never opens it).
    virtual int getInputReport(unsigned char *buffer, int length) = 0;
    virtual const QString getSerialNumber() const = 0;
    virtual const QString getProductName() const = 0;
    virtual quint16 getProductID() = 0;
    virtual const QString getManufacturerName() const = 0;
    virtual void setInterruptFlag(bool interrupt) = 0;
    virtual bool clearUARTBuffer() = 0;
    virtual bool sendUARTCommand(QString *text) = 0;
    virtual QString readUARTResponse() = 0;
    virtual bool UARTWrite(QString *text) = 0;
    // 50 bytes, valid on the calling thread until its next UARTRead; null when the exchange failed.
    virtual unsigned char *UARTRead() = 0;
    virtual bool setFX3Register(Devices::DeviceRegisters reg, quint8 value) = 0;
    virtual int getFX3Register(Devices::DeviceRegisters reg) = 0;
    virtual int getFX3RegisterValue(long reg) = 0;
    virtual bool setFPGARegister(Devices::DeviceRegisters reg, quint8 value) = 0;
    virtual int getFPGARegister(Devices::DeviceRegisters reg, Devices::FPGARegisterControlByte control,
                                short length) = 0;
    virtual bool getGpio(quint8 pin, bool *level) = 0;
    virtual bool setGpio(quint8 pin, bool level) = 0;
    virtual bool setSDIRXRegister(Devices::DeviceRegisters reg, quint8 value) = 0;
    virtual int getSDIRXRegister(Devices::DeviceRegisters reg, short length) = 0;
    virtual bool I2CWrite(Devices::I2CAdress address, Devices::DeviceRegisters reg, unsigned char *data,
                          int length) = 0;
    virtual int I2CRead(Devices::I2CAdress address, Devices::DeviceRegisters reg, short length) = 0;
    virtual bool SPIWrite(Devices::EepromAddress address, const QByteArray data, bool withHeader) = 0;
    // A new array owned by the caller, or null.
    virtual QByteArray *SPIRead(Devices::EepromAddress address, quint64 size) = 0;
    virtual bool SPIErase(int firstSector, int sectorCount) = 0;
    virtual bool write(const QByteArray report) = 0;
    // A new array owned by the caller (empty on failure). Gives up, empty, once abort() is true
    // (empty: never), asked between the slices of its wait.
    virtual QByteArray *read(int length, const std::function<bool()> &abort = {}) = 0;
    // Runs task while no exchange can use the transport: the device object changes the shared
    // descriptor through this, to a new HID path (the handle on the old one is closed) or to none
    // while the device is away (nothing is opened then, and the USB strings are the last known).
    virtual void runExclusive(const std::function<void()> &task) = 0;
};

} // namespace Peltrax::Protocol
