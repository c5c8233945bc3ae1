#include "HIDDeviceBridge.h"

#include "ExchangeDeadline.h"
#include "HIDCommand.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtDebug>

#include <hidapi.h>

#include <algorithm>
#include <cstring>

namespace Peltrax::HIDProtocol {

namespace {

constexpr quint8 byteOf(HIDCommand command)
{
    return static_cast<quint8>(command);
}

// A flash address as A2 A1 A0, most significant byte first.
void putAddress(quint8 *target, quint32 address)
{
    target[0] = static_cast<quint8>(address >> 16);
    target[1] = static_cast<quint8>(address >> 8);
    target[2] = static_cast<quint8>(address);
}

} // namespace

void HIDDeviceBridge::HandleCloser::operator()(hid_device_ *handle) const
{
    hid_close(handle);
}

HIDDeviceBridge::HIDDeviceBridge(QSharedPointer<Devices::DeviceDescriptor> descriptor)
    : m_descriptor(std::move(descriptor))
{}

HIDDeviceBridge::~HIDDeviceBridge() = default;

void HIDDeviceBridge::open()
{
    QMutexLocker locker(&m_mutex);
    openLocked();
}

void HIDDeviceBridge::openLocked() const
{
    if (m_handle) {
        return;
    }
    const QByteArray path = m_descriptor->hidPath.toLocal8Bit();
    m_handle.reset(hid_open_path(path.constData()));
}

void HIDDeviceBridge::close()
{
    QMutexLocker locker(&m_mutex);
    closeLocked();
}

void HIDDeviceBridge::closeLocked() const
{
    m_handle.reset();
}

bool HIDDeviceBridge::isOpen()
{
    QMutexLocker locker(&m_mutex);
    return m_handle != nullptr;
}

int HIDDeviceBridge::getInputReport(unsigned char *buffer, int length)
{
    if (buffer == nullptr) {
        qWarning() << "data while trying to get input report is NULL";
        return -1;
    }
    return hid_get_input_report(m_handle.get(), buffer, static_cast<size_t>(length));
}

QString HIDDeviceBridge::getHIDInfo(int (*query)(hid_device_ *, wchar_t *, size_t)) const
{
    constexpr size_t length = 50;
    wchar_t text[length] = {};
    QMutexLocker locker(&m_mutex);
    openLocked();
    if (!m_handle || query(m_handle.get(), text, length) < 0) {
        return {};
    }
    text[length - 1] = L'\0';
    return QString::fromWCharArray(text);
}

const QString HIDDeviceBridge::getSerialNumber() const
{
    return getHIDInfo(&hid_get_serial_number_string);
}

const QString HIDDeviceBridge::getProductName() const
{
    return getHIDInfo(&hid_get_product_string);
}

const QString HIDDeviceBridge::getManufacturerName() const
{
    return getHIDInfo(&hid_get_manufacturer_string);
}

quint16 HIDDeviceBridge::getProductID()
{
    QMutexLocker locker(&m_mutex);
    return m_descriptor->productID;
}

void HIDDeviceBridge::setInterruptFlag(bool interrupt)
{
    QMutexLocker locker(&m_mutex);
    m_interrupt = interrupt;
}

int HIDDeviceBridge::sendMessage(const quint8 *command, int count, quint8 *result, int resultLength)
{
    QMutexLocker locker(&m_mutex);
    openLocked();
    if (!m_handle) {
        qWarning() << "Device not accessible by HID interface";
        return -1;
    }

    const HIDDeviceReport request = HIDDeviceReport::request(m_sequence++, command, count);
    const QDeadlineTimer deadline = Protocol::ExchangeDeadline::current();
    QElapsedTimer busyTime;
    int status = -1;
    for (;;) {
        if (deadline.hasExpired()) {
            qWarning() << "HID Device exchange abandoned: its operation ran out of time";
            break;
        }
        if (hid_write(m_handle.get(), request.data(), HIDDeviceReport::SIZE) < 0) {
            qWarning() << "HID Device message writting error";
            break;
        }
        HIDDeviceReport reply;
        if (m_interrupt) {
            const int wait = deadline.isForever()
                                 ? REPLY_TIMEOUT_MS
                                 : int(std::min<qint64>(REPLY_TIMEOUT_MS, deadline.remainingTime()));
            const int read =
                hid_read_timeout(m_handle.get(), reply.data() + 1, HIDDeviceReport::SIZE - 1, wait);
            if (read <= 0) {
                qWarning() << " HID Device message Read timeout issue";
                break;
            }
        } else if (getInputReport(reply.data(), HIDDeviceReport::SIZE) < 0) {
            qWarning() << "HID Device message Input Repport Issue";
            break;
        }
        if (!reply.answers(request)) {
            qWarning() << "HID Device message id validation issue";
            break;
        }
        if (reply.status() == HIDDeviceReport::BUSY) {
            // The same report again, same sequence number, but not for ever.
            if (!busyTime.isValid()) {
                busyTime.start();
            } else if (busyTime.elapsed() > BUSY_RESEND_LIMIT_MS) {
                qWarning() << "HID Device stayed busy for" << BUSY_RESEND_LIMIT_MS << "ms";
                break;
            }
            continue;
        }
        if (result != nullptr && resultLength > 0) {
            std::copy_n(reply.result(), std::min(resultLength, HIDDeviceReport::MAX_RESULT_BYTES), result);
        }
        status = reply.status();
        break;
    }
    if (status != 0) {
        closeLocked();
    }
    return status;
}

bool HIDDeviceBridge::simpleCommand(const quint8 *command, int count)
{
    return sendMessage(command, count, nullptr, 0) == 0;
}

int HIDDeviceBridge::registerRead(const quint8 *command, int count)
{
    quint8 value = 0;
    if (sendMessage(command, count, &value, 1) != 0) {
        return -1;
    }
    return value;
}

bool HIDDeviceBridge::clearUARTBuffer()
{
    const quint8 command[] = {byteOf(HIDCommand::ClearUARTBuffer), 0x05, 0, 0, 0, 0, 0};
    return simpleCommand(command, sizeof command);
}

bool HIDDeviceBridge::sendUARTCommand(QString *text)
{
    if (text == nullptr) {
        return false;
    }
    return UARTWrite(text);
}

bool HIDDeviceBridge::UARTWrite(QString *text)
{
    if (text == nullptr) {
        return false;
    }
    const QByteArray bytes = text->toLocal8Bit();
    if (bytes.isEmpty()) {
        return true;
    }
    for (qsizetype offset = 0; offset < bytes.size(); offset += UART_CHUNK_LENGTH) {
        const int n = static_cast<int>(std::min<qsizetype>(UART_CHUNK_LENGTH, bytes.size() - offset));
        quint8 command[6 + UART_CHUNK_LENGTH] = {byteOf(HIDCommand::UARTWrite), static_cast<quint8>(n)};
        std::memcpy(command + 6, bytes.constData() + offset, static_cast<size_t>(n));
        if (!simpleCommand(command, 6 + n)) {
            return false;
        }
    }
    const quint8 closing[] = {byteOf(HIDCommand::UARTWrite), 0, 0, 0, 0, 0};
    return simpleCommand(closing, sizeof closing);
}

unsigned char *HIDDeviceBridge::UARTRead()
{
    const quint8 command[] = {byteOf(HIDCommand::UARTRead), 0x05, 0, 0, 0, 0, UART_READ_LENGTH, 0};
    std::array<unsigned char, UART_READ_LENGTH> bytes{};
    if (sendMessage(command, sizeof command, bytes.data(), UART_READ_LENGTH) != 0) {
        return nullptr;
    }
    QMutexLocker locker(&m_mutex);
    auto &buffer = m_uartBuffers[QThread::currentThreadId()];
    buffer = bytes;
    return buffer.data();
}

QString HIDDeviceBridge::readUARTResponse()
{
    const unsigned char *bytes = UARTRead();
    if (bytes == nullptr) {
        return {};
    }
    const auto *end = std::find(bytes, bytes + UART_READ_LENGTH, '\0');
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes), end - bytes);
}

bool HIDDeviceBridge::setFX3Register(Devices::DeviceRegisters reg, quint8 value)
{
    const quint8 command[] = {byteOf(HIDCommand::SetFX3Register), 0x02, static_cast<quint8>(reg), value, 0};
    return simpleCommand(command, sizeof command);
}

int HIDDeviceBridge::getFX3Register(Devices::DeviceRegisters reg)
{
    return getFX3RegisterValue(reg);
}

int HIDDeviceBridge::getFX3RegisterValue(long reg)
{
    const quint8 command[] = {byteOf(HIDCommand::GetFX3Register), 0x01, static_cast<quint8>(reg), 0};
    return registerRead(command, sizeof command);
}

bool HIDDeviceBridge::setFPGARegister(Devices::DeviceRegisters reg, quint8 value)
{
    const quint8 command[] = {
        byteOf(HIDCommand::SetFPGARegister), 0x03, 0, static_cast<quint8>(reg), value, 0};
    return simpleCommand(command, sizeof command);
}

int HIDDeviceBridge::getFPGARegister(Devices::DeviceRegisters reg, Devices::FPGARegisterControlByte control,
                                     short length)
{
    if (length < 0 || length > REGISTER_READ_MAX_LENGTH) {
        qWarning() << "Video-processor register read of" << length << "bytes refused";
        return -1;
    }
    const quint8 command[] = {byteOf(HIDCommand::GetFPGARegister), 0x05,
                              static_cast<quint8>(control),        static_cast<quint8>(reg),
                              static_cast<quint8>(length),         0};
    return registerRead(command, sizeof command);
}

bool HIDDeviceBridge::getGpio(quint8 pin, bool *level)
{
    const quint8 command[] = {byteOf(HIDCommand::GetGpio), 0x01, pin};
    quint8 value = 0;
    if (sendMessage(command, sizeof command, &value, 1) != 0) {
        return false;
    }
    if (level != nullptr) {
        *level = value != 0;
    }
    return true;
}

bool HIDDeviceBridge::setGpio(quint8 pin, bool level)
{
    const quint8 command[] = {byteOf(HIDCommand::SetGpio), 0x02, pin, static_cast<quint8>(level ? 1 : 0)};
    return simpleCommand(command, sizeof command);
}

bool HIDDeviceBridge::setSDIRXRegister(Devices::DeviceRegisters reg, quint8 value)
{
    const quint8 command[] = {
        byteOf(HIDCommand::SetSDIRXRegister), 0x05, 0, 0, static_cast<quint8>(reg), 0, value, 0};
    return simpleCommand(command, sizeof command);
}

int HIDDeviceBridge::getSDIRXRegister(Devices::DeviceRegisters reg, short length)
{
    if (length < 0 || length > SDI_READ_MAX_LENGTH) {
        qWarning() << "SDI register read of" << length << "bytes refused";
        return -1;
    }
    const quint8 command[] = {byteOf(HIDCommand::GetSDIRXRegister), 0x04, 0, 0, static_cast<quint8>(reg),
                              static_cast<quint8>(length)};
    quint8 value[2] = {};
    if (sendMessage(command, sizeof command, value, 2) != 0) {
        return -1;
    }
    return value[0] + 256 * value[1];
}

bool HIDDeviceBridge::I2CWrite(Devices::I2CAdress address, Devices::DeviceRegisters reg, unsigned char *data,
                               int length)
{
    if (length < 0 || length > I2C_MAX_LENGTH || (length > 0 && data == nullptr)) {
        qWarning() << "I2C write of" << length << "bytes refused";
        return false;
    }
    quint8 command[4 + I2C_MAX_LENGTH] = {byteOf(HIDCommand::I2CWrite), static_cast<quint8>(length + 2),
                                          static_cast<quint8>(address), static_cast<quint8>(reg)};
    if (length > 0) {
        std::memcpy(command + 4, data, static_cast<size_t>(length));
    }
    return simpleCommand(command, 4 + length);
}

int HIDDeviceBridge::I2CRead(Devices::I2CAdress address, Devices::DeviceRegisters reg, short length)
{
    if (length < 0 || length > REGISTER_READ_MAX_LENGTH) {
        qWarning() << "I2C read of" << length << "bytes refused";
        return -1;
    }
    const quint8 command[] = {byteOf(HIDCommand::I2CRead),  0x03,
                              static_cast<quint8>(address), static_cast<quint8>(reg),
                              static_cast<quint8>(length),  0};
    return registerRead(command, sizeof command);
}

bool HIDDeviceBridge::SPIWrite(Devices::EepromAddress address, const QByteArray data, bool withHeader)
{
    quint32 target = address;
    if (withHeader) {
        const auto length = static_cast<quint32>(data.size());
        quint8 header[11] = {byteOf(HIDCommand::SPIWrite), 0x09, 0};
        putAddress(header + 3, target);
        quint8 sum = 0;
        for (int i = 0; i < 4; ++i) {
            header[6 + i] = static_cast<quint8>(length >> (8 * i));
            sum = static_cast<quint8>(sum + header[6 + i]);
        }
        header[10] = static_cast<quint8>(-sum);
        if (!simpleCommand(header, sizeof header)) {
            return false;
        }
        target += 0x100;
    }
    for (qsizetype offset = 0; offset < data.size(); offset += SPI_CHUNK_LENGTH) {
        const int n = static_cast<int>(std::min<qsizetype>(SPI_CHUNK_LENGTH, data.size() - offset));
        quint8 chunk[HIDDeviceReport::MAX_COMMAND_BYTES] = {byteOf(HIDCommand::SPIWrite),
                                                            static_cast<quint8>(n + 4), 0};
        putAddress(chunk + 3, target);
        std::memcpy(chunk + 6, data.constData() + offset, static_cast<size_t>(n));
        if (!simpleCommand(chunk, sizeof chunk)) {
            return false;
        }
        target += static_cast<quint32>(n);
    }
    return true;
}

QByteArray *HIDDeviceBridge::SPIRead(Devices::EepromAddress address, quint64 size)
{
    // Each request names its address and length like a write chunk; the reply carries the bytes.
    constexpr quint64 maxSize = 1u << 24;
    if (size > maxSize) {
        qWarning() << "SPI read of" << size << "bytes refused";
        return nullptr;
    }
    auto contents = std::make_unique<QByteArray>(static_cast<qsizetype>(size), '\0');
    quint32 source = address;
    for (quint64 offset = 0; offset < size; offset += SPI_CHUNK_LENGTH) {
        const int n = static_cast<int>(std::min<quint64>(SPI_CHUNK_LENGTH, size - offset));
        quint8 command[6] = {byteOf(HIDCommand::SPIRead), static_cast<quint8>(n + 4), 0};
        putAddress(command + 3, source);
        if (sendMessage(command, sizeof command, reinterpret_cast<quint8 *>(contents->data()) + offset, n) !=
            0) {
            return nullptr;
        }
        source += static_cast<quint32>(n);
    }
    return contents.release();
}

bool HIDDeviceBridge::SPIErase(int firstSector, int sectorCount)
{
    for (int sector = firstSector; sector < firstSector + sectorCount; ++sector) {
        const quint8 erase[] = {byteOf(HIDCommand::SPIErase), 0x02, 0, static_cast<quint8>(sector)};
        if (!simpleCommand(erase, sizeof erase)) {
            return false;
        }
        const quint8 check[] = {byteOf(HIDCommand::SPIEraseCheck), 0x02, 0, static_cast<quint8>(sector)};
        if (!simpleCommand(check, sizeof check)) {
            // The device is still erasing: give it time, then go on.
            for (int i = 0; i < 10; ++i) {
                QThread::msleep(300);
            }
        }
    }
    return true;
}

bool HIDDeviceBridge::write(const QByteArray report)
{
    if (report.isEmpty()) {
        qWarning() << "data while trying to write is NULL";
        return false;
    }
    QMutexLocker locker(&m_mutex);
    openLocked();
    if (!m_handle) {
        qWarning() << "Device not accessible by HID interface";
        return false;
    }
    return hid_write(m_handle.get(), reinterpret_cast<const unsigned char *>(report.constData()),
                     static_cast<size_t>(report.size())) >= 0;
}

QByteArray *HIDDeviceBridge::read(int length)
{
    auto bytes = std::make_unique<QByteArray>();
    if (length <= 0 || length > RAW_READ_MAX_LENGTH) {
        qWarning() << "Raw read of" << length << "bytes refused";
        return bytes.release();
    }
    QByteArray buffer(length, '\0');
    QElapsedTimer waited;
    waited.start();
    // Short slices, so that other threads' exchanges get the mutex while the device is silent.
    while (waited.elapsed() < RAW_READ_LIMIT_MS) {
        QMutexLocker locker(&m_mutex);
        openLocked();
        if (!m_handle) {
            qWarning() << "Device not accessible by HID interface";
            return bytes.release();
        }
        const int read = hid_read_timeout(m_handle.get(), reinterpret_cast<unsigned char *>(buffer.data()),
                                          static_cast<size_t>(length), REPLY_TIMEOUT_MS);
        if (read < 0) {
            return bytes.release();
        }
        if (read > 0) {
            *bytes = buffer.left(read);
            return bytes.release();
        }
    }
    qWarning() << "No HID report within" << RAW_READ_LIMIT_MS << "ms";
    return bytes.release();
}

void HIDDeviceBridge::runExclusive(const std::function<void()> &task)
{
    QMutexLocker locker(&m_mutex);
    task();
}

} // namespace Peltrax::HIDProtocol
