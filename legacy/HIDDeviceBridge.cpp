/*
 * Offers one HID device's bridge commands by passing almost every call to a BridgeCore built for
 * that device's descriptor. Enum arguments such as registers and addresses are turned into the
 * single bytes the core takes. The core finds its node through a lambda that reads the descriptor,
 * and it gets the product name and serial number once, at construction. The identity strings this
 * bridge reports come back from the core. Only the UART write builds its report here, from the
 * text's 8-bit bytes, and it refuses text that does not fit one report.
 */
#include "HIDDeviceBridge.h"

#include "BridgeCore.h"
#include "DeviceLogName.h"
#include "ReportFrame.h"
#include "WendrixLogging.h"

#include <QtDebug>

#include <cstring>

namespace Peltrax::HIDProtocol {

using Kelvara::DeviceLogic::BridgeCore;
namespace Commands = Kelvara::DeviceLogic::BridgeCommands;
// The limits this bridge announces are those of the requests it sends.
static_assert(HIDDeviceBridge::UART_READ_LENGTH == BridgeCore::UART_READ_LENGTH &&
              HIDDeviceBridge::SPI_CHUNK_LENGTH == Commands::SPI_CHUNK_LENGTH &&
              HIDDeviceBridge::I2C_MAX_LENGTH == Commands::I2C_MAX_LENGTH &&
              HIDDeviceBridge::REGISTER_READ_MAX_LENGTH == Commands::REGISTER_READ_MAX_LENGTH &&
              HIDDeviceBridge::SDI_READ_MAX_LENGTH == Commands::SDI_READ_MAX_LENGTH &&
              HIDDeviceBridge::RAW_READ_MAX_LENGTH == BridgeCore::RAW_READ_MAX_LENGTH &&
              HIDDeviceBridge::REPLY_TIMEOUT_MS == BridgeCore::REPLY_TIMEOUT_MS &&
              HIDDeviceBridge::BUSY_RESEND_LIMIT_MS == BridgeCore::BUSY_RESEND_LIMIT_MS &&
              HIDDeviceBridge::RAW_READ_LIMIT_MS == BridgeCore::RAW_READ_LIMIT_MS);

// The core's node lambda and getProductID both read the descriptor through this pointer whenever
// they run. The descriptor must therefore stay valid as long as the bridge does, and a later
// change to it is seen on the next read.
HIDDeviceBridge::HIDDeviceBridge(const Infrastructure::DeviceDescriptor *descriptor)
    : m_descriptor(descriptor),
      m_core(std::make_unique<BridgeCore>([this] { return BridgeCore::nodeOf(*m_descriptor); }))
{
    // These two strings are handed over only here, while the node can be looked up again through
    // the lambda whenever the core calls it.
    m_core->rememberStrings(m_descriptor->productName, m_descriptor->serialNumber);
}

HIDDeviceBridge::~HIDDeviceBridge() = default;

void HIDDeviceBridge::open()
{
    m_core->open();
}

void HIDDeviceBridge::close()
{
    m_core->close();
}

bool HIDDeviceBridge::isOpen() const
{
    return m_core->isOpen();
}

int HIDDeviceBridge::getInputReport(unsigned char *buffer, int length)
{
    return m_core->getInputReport(buffer, length);
}

const QString HIDDeviceBridge::getSerialNumber() const
{
    return m_core->serialNumber();
}

const QString HIDDeviceBridge::getProductName() const
{
    return m_core->productName();
}

const QString HIDDeviceBridge::getManufacturerName() const
{
    return m_core->manufacturerName();
}

quint16 HIDDeviceBridge::getProductID() const
{
    quint16 productID = 0;
    // The product ID is read inside a task given to runExclusive, the same call callers reach
    // through runExclusive below. The value is copied into the local before it is returned.
    m_core->runExclusive([this, &productID] { productID = m_descriptor->productID; });
    return productID;
}

void HIDDeviceBridge::setInterruptFlag(bool interrupt)
{
    m_core->setInterruptFlag(interrupt);
}

bool HIDDeviceBridge::clearUARTBuffer()
{
    return m_core->clearUARTBuffer();
}

bool HIDDeviceBridge::sendUARTCommand(QString *text)
{
    if (text == nullptr) {
        return false;
    }
    // Only the null check is added here, and UARTWrite builds and sends the report.
    return UARTWrite(text);
}

bool HIDDeviceBridge::UARTWrite(QString *text)
{
    if (text == nullptr) {
        return false;
    }
    const QByteArray local = text->toLocal8Bit();
    // The text is cut at its first NUL byte, if it has one; for example, "AB\0C" sends only "AB".
    const QByteArray bytes = local.left(local.indexOf('\0') < 0 ? local.size() : local.indexOf('\0'));
    // Byte 1 counts the text, so a longer text cannot be cut without lying about it.
    if (bytes.size() > UART_COMMAND_MAX_LENGTH) {
        qCWarning(lcDevices) << Kelvara::DeviceLogic::nameDevice(lcDevicesDevice(), *m_core, *m_descriptor)
                             << "UART command of" << bytes.size() << "bytes refused: at most"
                             << UART_COMMAND_MAX_LENGTH << "fit one report";
        return false;
    }
    const int n = static_cast<int>(bytes.size());
    // Aggregate initialisation puts the command in byte 0 and n + 4 in byte 1, and zeroes every
    // other byte. The text starts at byte 6. For "AB", n is 2, byte 1 is 6, and 8 bytes are sent.
    quint8 command[6 + UART_COMMAND_MAX_LENGTH] = {
        static_cast<quint8>(Kelvara::DeviceLogic::HIDCommand::UARTWrite), static_cast<quint8>(n + 4)};
    std::memcpy(command + 6, bytes.constData(), static_cast<size_t>(n));
    return m_core->simpleCommand(command, 6 + n);
}

unsigned char *HIDDeviceBridge::UARTRead()
{
    return m_core->uartRead();
}

QString HIDDeviceBridge::readUARTResponse()
{
    return m_core->readUARTResponse();
}

bool HIDDeviceBridge::setFX3Register(Devices::DeviceRegisters reg, quint8 value)
{
    return m_core->setFX3Register(static_cast<quint8>(reg), value);
}

int HIDDeviceBridge::getFX3Register(Devices::DeviceRegisters reg)
{
    return getFX3RegisterValue(reg);
}

int HIDDeviceBridge::getFX3RegisterValue(long reg)
{
    // The long is cast to quint8, so only its low 8 bits reach the core; 0x1A5 is sent as 0xA5.
    return m_core->getFX3Register(static_cast<quint8>(reg));
}

bool HIDDeviceBridge::setFPGARegister(Devices::DeviceRegisters reg, quint8 value)
{
    return m_core->setFPGARegister(static_cast<quint8>(reg), value);
}

int HIDDeviceBridge::getFPGARegister(Devices::DeviceRegisters reg, Devices::FPGARegisterControlByte control,
                                     short length)
{
    // The register and control byte are narrowed to quint8 in the same way, and length goes
    // through unchanged as a short.
    return m_core->getFPGARegister(static_cast<quint8>(reg), static_cast<quint8>(control), length);
}

bool HIDDeviceBridge::getGpio(quint8 pin, bool *level)
{
    return m_core->getGpio(pin, level);
}

bool HIDDeviceBridge::setGpio(quint8 pin, bool level)
{
    return m_core->setGpio(pin, level);
}

bool HIDDeviceBridge::setSDIRXRegister(Devices::DeviceRegisters reg, quint8 value)
{
    return m_core->setSDIRXRegister(static_cast<quint8>(reg), value);
}

int HIDDeviceBridge::getSDIRXRegister(Devices::DeviceRegisters reg, short length)
{
    return m_core->getSDIRXRegister(static_cast<quint8>(reg), length);
}

bool HIDDeviceBridge::I2CWrite(Devices::I2CAdress address, Devices::DeviceRegisters reg, unsigned char *data,
                               int length)
{
    return m_core->i2cWrite(static_cast<quint8>(address), static_cast<quint8>(reg), data, length);
}

int HIDDeviceBridge::I2CRead(Devices::I2CAdress address, Devices::DeviceRegisters reg, short length)
{
    return m_core->i2cRead(static_cast<quint8>(address), static_cast<quint8>(reg), length);
}

bool HIDDeviceBridge::SPIWrite(Devices::EepromAddress address, const QByteArray data, bool withHeader)
{
    return m_core->spiWrite(address, data, withHeader);
}

QByteArray *HIDDeviceBridge::SPIRead(Devices::EepromAddress address, quint64 size)
{
    return m_core->spiRead(address, size);
}

bool HIDDeviceBridge::SPIErase(int firstSector, int sectorCount)
{
    return m_core->spiErase(firstSector, sectorCount);
}

bool HIDDeviceBridge::write(const QByteArray report)
{
    return m_core->write(report);
}

QByteArray *HIDDeviceBridge::read(int length)
{
    return m_core->read(length);
}

// The task is run by the core's runExclusive, the same path getProductID uses for its own read.
void HIDDeviceBridge::runExclusive(const std::function<void()> &task)
{
    m_core->runExclusive(task);
}

} // namespace Peltrax::HIDProtocol
