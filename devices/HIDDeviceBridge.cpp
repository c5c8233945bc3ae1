/*
 * Talks to a device through hidapi request reports, one exchange at a time under m_mutex.
 * sendMessage writes a numbered request, reads the reply either by a timed interrupt read or by an
 * input report, resends while the device says it is busy, and copies out the result bytes. The
 * typed commands are built by BridgeCommands and sent through send, exchange or readByte. The
 * handle is opened lazily under the lock and closed after any failed exchange, so the next call
 * reopens it. Raw write and read bypass the request format, and read waits in short slices so
 * other threads' exchanges can slip in between.
 */
#include "HIDDeviceBridge.h"

#include "BridgeCommands.h"
#include "ExchangeDeadline.h"
#include "HIDCommand.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtDebug>

#include <hidapi.h>

#include <algorithm>
#include <cstring>

namespace Peltrax::HIDProtocol {

namespace Commands = Kelvara::DeviceLogic::BridgeCommands;
// The limits this bridge announces are those of the requests it sends.
static_assert(HIDDeviceBridge::UART_READ_LENGTH == Commands::UART_READ_LENGTH &&
              HIDDeviceBridge::SPI_CHUNK_LENGTH == Commands::SPI_CHUNK_LENGTH &&
              HIDDeviceBridge::I2C_MAX_LENGTH == Commands::I2C_MAX_LENGTH &&
              HIDDeviceBridge::REGISTER_READ_MAX_LENGTH == Commands::REGISTER_READ_MAX_LENGTH &&
              HIDDeviceBridge::SDI_READ_MAX_LENGTH == Commands::SDI_READ_MAX_LENGTH);

namespace {

constexpr quint8 byteOf(HIDCommand command)
{
    return static_cast<quint8>(command);
}

} // namespace

// Used as the handle's deleter, so resetting or destroying the handle closes it.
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

// The caller must hold m_mutex. A failed open leaves the handle null, and every later locked call
// tries again.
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

// Takes no lock and opens nothing. sendMessage calls it with the mutex held and the handle already
// open.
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
    // 50 wide characters, zero-filled.
    wchar_t text[length] = {};
    QMutexLocker locker(&m_mutex);
    openLocked();
    // A device that cannot be opened, or a failed query, gives empty text.
    if (!m_handle || query(m_handle.get(), text, length) < 0) {
        return {};
    }
    // Forces a terminator, so the conversion stops inside the buffer even if the text filled it.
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
    // Chooses how sendMessage reads replies: true means a timed interrupt read, false means an
    // input report.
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

    // The sequence number advances once per message, under the lock. Busy resends send this same
    // report, number included.
    const HIDDeviceReport request = HIDDeviceReport::request(m_sequence++, command, count);
    const QDeadlineTimer deadline = Protocol::ExchangeDeadline::current();
    QElapsedTimer busyTime;
    int status = -1;
    for (;;) {
        // Checked before every write, resends included, so a busy device cannot hold the caller
        // past its deadline.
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
            // Waits at most REPLY_TIMEOUT_MS, or less if less time is left. For example, with 40
            // ms remaining and a larger timeout, it waits 40 ms.
            const int wait = deadline.isForever()
                                 ? REPLY_TIMEOUT_MS
                                 : int(std::min<qint64>(REPLY_TIMEOUT_MS, deadline.remainingTime()));
            // The read fills the report from byte 1 and is one byte shorter than SIZE, so the
            // reply lands at the same offsets as a full report whose byte 0 comes first.
            const int read =
                hid_read_timeout(m_handle.get(), reply.data() + 1, HIDDeviceReport::SIZE - 1, wait);
            // Both a timeout (0) and an error (negative) end the exchange with -1.
            if (read <= 0) {
                qWarning() << " HID Device message Read timeout issue";
                break;
            }
        } else if (getInputReport(reply.data(), HIDDeviceReport::SIZE) < 0) {
            qWarning() << "HID Device message Input Repport Issue";
            break;
        }
        // A reply that does not answer this request ends the exchange, and the handle is then
        // closed.
        if (!reply.answers(request)) {
            qWarning() << "HID Device message id validation issue";
            break;
        }
        // The first busy reply starts the timer. Resends go on until more than
        // BUSY_RESEND_LIMIT_MS have passed since then, and the deadline check above still applies
        // on each pass.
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
            // Copies at most MAX_RESULT_BYTES, even when the caller asks for more; bytes of result
            // beyond that are left untouched.
            std::copy_n(reply.result(), std::min(resultLength, HIDDeviceReport::MAX_RESULT_BYTES), result);
        }
        // The device's status is returned as given, and 0 means success.
        status = reply.status();
        break;
    }
    // Both a local failure (-1) and a non-zero device status close the handle; the next exchange
    // reopens it through openLocked.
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
    // -1 on failure keeps errors apart from register values 0 to 255.
    if (sendMessage(command, count, &value, 1) != 0) {
        return -1;
    }
    return value;
}

bool HIDDeviceBridge::send(const Commands::Command &command)
{
    // A command that BridgeCommands refused is never sent and counts as a failure.
    return !command.isRefused() && simpleCommand(command.data(), command.count);
}

bool HIDDeviceBridge::exchange(const Commands::Command &command, quint8 *result, int length)
{
    return !command.isRefused() && sendMessage(command.data(), command.count, result, length) == 0;
}

int HIDDeviceBridge::readByte(const Commands::Command &command)
{
    return command.isRefused() ? -1 : registerRead(command.data(), command.count);
}

bool HIDDeviceBridge::clearUARTBuffer()
{
    return send(Commands::clearUARTBuffer());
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
    // Empty text sends nothing at all, not even the closing report, and counts as success.
    if (bytes.isEmpty()) {
        return true;
    }
    // A text of two full chunks plus one byte goes out as three reports, the last carrying 1 byte,
    // followed by the closing report. The first failed report stops the rest.
    for (qsizetype offset = 0; offset < bytes.size(); offset += UART_CHUNK_LENGTH) {
        const int n = static_cast<int>(std::min<qsizetype>(UART_CHUNK_LENGTH, bytes.size() - offset));
        // Byte 0 is the command and byte 1 the chunk length; bytes 2 to 5 stay zero and the text
        // starts at byte 6.
        quint8 command[6 + UART_CHUNK_LENGTH] = {byteOf(HIDCommand::UARTWrite), static_cast<quint8>(n)};
        std::memcpy(command + 6, bytes.constData() + offset, static_cast<size_t>(n));
        if (!simpleCommand(command, 6 + n)) {
            return false;
        }
    }
    // A report with length 0 ends the text.
    const quint8 closing[] = {byteOf(HIDCommand::UARTWrite), 0, 0, 0, 0, 0};
    return simpleCommand(closing, sizeof closing);
}

unsigned char *HIDDeviceBridge::UARTRead()
{
    const Commands::Command command = Commands::uartRead();
    std::array<unsigned char, UART_READ_LENGTH> bytes{};
    if (!exchange(command, bytes.data(), UART_READ_LENGTH)) {
        return nullptr;
    }
    // The reply is copied under the lock into a buffer owned by the calling thread. The returned
    // pointer stays valid until that thread's next UARTRead.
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
    // Without a zero byte, the whole UART_READ_LENGTH bytes are decoded.
    const auto *end = std::find(bytes, bytes + UART_READ_LENGTH, '\0');
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes), end - bytes);
}

bool HIDDeviceBridge::setFX3Register(Devices::DeviceRegisters reg, quint8 value)
{
    return send(Commands::setFX3Register(static_cast<quint8>(reg), value));
}

int HIDDeviceBridge::getFX3Register(Devices::DeviceRegisters reg)
{
    return getFX3RegisterValue(reg);
}

int HIDDeviceBridge::getFX3RegisterValue(long reg)
{
    // The register number is cut to one byte.
    return readByte(Commands::getFX3Register(static_cast<quint8>(reg)));
}

bool HIDDeviceBridge::setFPGARegister(Devices::DeviceRegisters reg, quint8 value)
{
    return send(Commands::setFPGARegister(static_cast<quint8>(reg), value));
}

int HIDDeviceBridge::getFPGARegister(Devices::DeviceRegisters reg, Devices::FPGARegisterControlByte control,
                                     short length)
{
    return readByte(
        Commands::getFPGARegister(static_cast<quint8>(reg), static_cast<quint8>(control), length));
}

bool HIDDeviceBridge::getGpio(quint8 pin, bool *level)
{
    quint8 value = 0;
    if (!exchange(Commands::getGpio(pin), &value, 1)) {
        return false;
    }
    // level may be null when the caller only needs to know that the read succeeded.
    if (level != nullptr) {
        *level = value != 0;
    }
    return true;
}

bool HIDDeviceBridge::setGpio(quint8 pin, bool level)
{
    return send(Commands::setGpio(pin, level));
}

bool HIDDeviceBridge::setSDIRXRegister(Devices::DeviceRegisters reg, quint8 value)
{
    return send(Commands::setSDIRXRegister(static_cast<quint8>(reg), value));
}

int HIDDeviceBridge::getSDIRXRegister(Devices::DeviceRegisters reg, short length)
{
    quint8 value[2] = {};
    if (!exchange(Commands::getSDIRXRegister(static_cast<quint8>(reg), length), value, 2)) {
        return -1;
    }
    // The two bytes are low byte first: {0x34, 0x12} gives 0x1234, which is 4660.
    return value[0] + 256 * value[1];
}

bool HIDDeviceBridge::I2CWrite(Devices::I2CAdress address, Devices::DeviceRegisters reg, unsigned char *data,
                               int length)
{
    return send(Commands::i2cWrite(static_cast<quint8>(address), static_cast<quint8>(reg), data, length));
}

int HIDDeviceBridge::I2CRead(Devices::I2CAdress address, Devices::DeviceRegisters reg, short length)
{
    return readByte(Commands::i2cRead(static_cast<quint8>(address), static_cast<quint8>(reg), length));
}

bool HIDDeviceBridge::SPIWrite(Devices::EepromAddress address, const QByteArray data, bool withHeader)
{
    return Commands::spiWrite(address, data, withHeader,
                              [this](const Commands::Command &command) { return send(command); });
}

QByteArray *HIDDeviceBridge::SPIRead(Devices::EepromAddress address, quint64 size)
{
    // Held by unique_ptr, so a failed read frees it; on success the caller owns the array.
    auto contents = std::make_unique<QByteArray>();
    const bool read = Commands::spiRead(address, size, *contents,
                                        [this](const Commands::Command &command, quint8 *result, int length) {
                                            return exchange(command, result, length);
                                        });
    return read ? contents.release() : nullptr;
}

bool HIDDeviceBridge::SPIErase(int firstSector, int sectorCount)
{
    return Commands::spiErase(firstSector, sectorCount,
                              [this](const Commands::Command &command) { return send(command); });
}

// Sends the report bytes as given, with no sequence number, busy resend or closing of the handle
// on failure.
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

QByteArray *HIDDeviceBridge::read(int length, const std::atomic_bool *abort)
{
    auto bytes = std::make_unique<QByteArray>();
    // A refused length gives an empty array rather than null; the caller owns the returned array
    // in every case.
    if (length <= 0 || length > RAW_READ_MAX_LENGTH) {
        qWarning() << "Raw read of" << length << "bytes refused";
        return bytes.release();
    }
    QByteArray buffer(length, '\0');
    QElapsedTimer waited;
    waited.start();
    // Short slices, so that other threads' exchanges get the mutex while the device is silent.
    while (waited.elapsed() < RAW_READ_LIMIT_MS) {
        // The abort flag is checked before each slice, outside the lock.
        if (abort && *abort)
            return bytes.release();
        // The lock is held for one slice only and released at the end of each pass.
        QMutexLocker locker(&m_mutex);
        openLocked();
        if (!m_handle) {
            qWarning() << "Device not accessible by HID interface";
            return bytes.release();
        }
        const int read = hid_read_timeout(m_handle.get(), reinterpret_cast<unsigned char *>(buffer.data()),
                                          static_cast<size_t>(length), REPLY_TIMEOUT_MS);
        // Only an error ends the read here; 0 means the slice timed out, so the loop goes on until
        // RAW_READ_LIMIT_MS.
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
    // While the task runs, every other thread's locked bridge call waits for it to finish.
    QMutexLocker locker(&m_mutex);
    task();
}

} // namespace Peltrax::HIDProtocol
