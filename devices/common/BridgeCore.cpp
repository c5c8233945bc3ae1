/*
 * Owns one hidapi handle to a bridge device and runs every request over it, one report and its
 * reply at a time, under a single mutex that each public method takes. The handle is opened lazily
 * from whatever node the node source reports at that moment, and it is closed once the node's path
 * changes, when the node turns out to be another device's, or after any failed exchange, so the
 * next call opens afresh. Requests are built by BridgeCommands and go through sendMessage, which
 * resends a busy device's report and enforces the optional deadline and abort sources. Warnings
 * about an inaccessible or foreign node are given once per path.
 */
#include "BridgeCore.h"

#include "CommonLogging.h"
#include "HidNodeOwner.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtDebug>

#include <hidapi.h>

#include <algorithm>
#include <optional>

namespace Kelvara::DeviceLogic {

namespace Frame = ReportFrame;
namespace Commands = BridgeCommands;

// The handle's deleter, so that resetting m_handle closes the hidapi device.
void BridgeCore::HandleCloser::operator()(hid_device_ *handle) const
{
    hid_close(handle);
}

// deadline and abort may be empty: sendMessage and attemptLocked check them before each call.
BridgeCore::BridgeCore(std::function<Node()> node, DeadlineSource deadline, AbortSource abort)
    : m_node(std::move(node)), m_deadline(deadline), m_abort(abort)
{}

BridgeCore::~BridgeCore() = default;

void BridgeCore::open()
{
    QMutexLocker locker(&m_mutex);
    openLocked();
}

void BridgeCore::openLocked() const
{
    const Node node = m_node();
    // A handle opened on an earlier path is dropped before anything else, so the check below sees
    // the current node.
    closeStaleLocked(node.hidPath);
    if (m_handle || node.hidPath.isEmpty()) {
        return;
    }
    // Looked at before the open, so that another device's node is not even opened, and again once
    // the handle holds the node: the kernel gives no other device a node while a handle is open on it.
    if (!holdsTheDevice(node, nullptr)) {
        refuseLocked(node.hidPath);
        return;
    }
    // A failed open leaves m_handle null while m_openPath still takes the path; the next call
    // simply tries again.
    Handle handle(hid_open_path(node.hidPath.toLocal8Bit().constData()));
    if (handle && !holdsTheDevice(node, handle.get())) {
        refuseLocked(node.hidPath);
        return;
    }
    m_handle = std::move(handle);
    m_openPath = node.hidPath;
    // Only a successful open resets the once-per-path warnings, so a later loss of the node is
    // reported anew.
    if (m_handle) {
        m_refusedPath.clear();
        m_inaccessibleSaidFor.reset();
    }
}

void BridgeCore::sayInaccessibleLocked() const
{
    // Every exchange of a read or an update that follows would say it again, many times a second.
    const QString path = m_node().hidPath;
    // m_inaccessibleSaidFor is an optional, so the very first failure always warns, even for an
    // empty path.
    if (m_inaccessibleSaidFor == path) {
        return;
    }
    m_inaccessibleSaidFor = path;
    qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logNameLocked())
                        << "Device not accessible by HID interface";
}

bool BridgeCore::holdsTheDevice(const Node &node, hid_device_ *handle)
{
    // A USB device of other IDs than the device's is never the device. One that shows a serial
    // number is the device when it is the device's. One that shows none can be only a device whose
    // hardware shows none, where the device is: nothing on the node tells two such units of one
    // model apart.
    const auto isTheDevice = [&node](quint16 vendorId, quint16 productId, const QString &serial,
                                     const std::optional<QString> &location) {
        if (vendorId != node.vendorID || productId != node.productID) {
            return false;
        }
        if (!serial.isEmpty()) {
            return serial == node.serialNumber;
        }
        // With no serial number on either side, a known location must match; an unknown location
        // is accepted.
        return node.serialNumber.isEmpty() && (!location || *location == node.locationPath);
    };
    if (const auto owner = Platform::HidNodeOwner::of(node.hidPath)) {
        return isTheDevice(owner->vendorId, owner->productId, owner->serialNumber, owner->locationPath);
    }
    if (handle == nullptr) {
        // With no system listing and no handle yet, the open is allowed, and the check made
        // through the handle afterwards decides.
        return true;
    }
    // A node the system does not list: what hidapi reads through the handle, which knows no
    // location. A USB string descriptor holds at most 126 characters.
    constexpr size_t length = 128;
    wchar_t text[length] = {};
    const hid_device_info *info = hid_get_device_info(handle);
    if (info == nullptr || hid_get_serial_number_string(handle, text, length) < 0) {
        return false;
    }
    // Terminated by hand in case hidapi filled the whole buffer.
    text[length - 1] = L'\0';
    return isTheDevice(info->vendor_id, info->product_id, QString::fromWCharArray(text), std::nullopt);
}

void BridgeCore::refuseLocked(const QString &path) const
{
    if (m_refusedPath == path) {
        return;
    }
    m_refusedPath = path;
    qCWarning(lcBridge).noquote() << nameDevice(lcBridgeDevice(), logNameLocked()) << "HID node" << path
                                  << "belongs to another device now: not opened";
}

DeviceLogName BridgeCore::logName() const
{
    // Building a name calls the node source, so it is skipped, lock included, when the device
    // category would not print it.
    if (!lcBridgeDevice().isInfoEnabled())
        return {};
    QMutexLocker locker(&m_mutex);
    return logNameLocked();
}

DeviceLogName BridgeCore::logNameLocked() const
{
    if (!lcBridgeDevice().isInfoEnabled())
        return {};
    const Node node = m_node();
    return {node.serialNumber, node.locationPath, node.hidPath};
}

void BridgeCore::closeStaleLocked(const QString &path) const
{
    // Any path change, an empty one too, drops the handle.
    if (m_handle && path != m_openPath) {
        m_handle.reset();
    }
}

void BridgeCore::close()
{
    QMutexLocker locker(&m_mutex);
    closeLocked();
}

void BridgeCore::closeLocked()
{
    m_handle.reset();
}

bool BridgeCore::isOpen() const
{
    QMutexLocker locker(&m_mutex);
    return m_handle != nullptr;
}

int BridgeCore::getInputReport(unsigned char *buffer, int length)
{
    // Checked before taking the mutex; -1 matches hidapi's failure value.
    if (buffer == nullptr) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logName())
                            << "data while trying to get input report is NULL";
        return -1;
    }
    QMutexLocker locker(&m_mutex);
    // hidapi has no answer for a null handle but a crash.
    if (!m_handle) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logNameLocked())
                            << "Input report asked of a device that is not open";
        return -1;
    }
    return hid_get_input_report(m_handle.get(), buffer, static_cast<size_t>(length));
}

QString BridgeCore::getHIDInfo(UsbString which) const
{
    // Indexed by UsbString, so the order must follow that enum: product, serial number,
    // manufacturer.
    static int (*const queries[UsbStringCount])(hid_device_ *, wchar_t *, size_t) = {
        &hid_get_product_string, &hid_get_serial_number_string, &hid_get_manufacturer_string};
    constexpr size_t length = 50;
    wchar_t text[length] = {};
    QMutexLocker locker(&m_mutex);
    // The string last read or remembered, returned while no node is known or the node is another
    // device's.
    QString &known = m_knownStrings[which];
    const QString path = m_node().hidPath;
    if (path.isEmpty()) {
        return known;
    }
    openLocked();
    // A node that is another device's tells nothing of this one.
    if (!m_handle && m_refusedPath == path) {
        return known;
    }
    // A failed open or query returns empty and leaves the remembered string as it was.
    if (!m_handle || queries[which](m_handle.get(), text, length) < 0) {
        return {};
    }
    text[length - 1] = L'\0';
    known = QString::fromWCharArray(text);
    return known;
}

QString BridgeCore::serialNumber() const
{
    return getHIDInfo(SerialNumberString);
}

QString BridgeCore::productName() const
{
    return getHIDInfo(ProductString);
}

QString BridgeCore::manufacturerName() const
{
    return getHIDInfo(ManufacturerString);
}

void BridgeCore::rememberStrings(const QString &productName, const QString &serialNumber)
{
    QMutexLocker locker(&m_mutex);
    // Seeds the cache that getHIDInfo falls back on before the device has ever been opened.
    m_knownStrings[ProductString] = productName;
    m_knownStrings[SerialNumberString] = serialNumber;
}

void BridgeCore::setInterruptFlag(bool interrupt)
{
    QMutexLocker locker(&m_mutex);
    m_interrupt = interrupt;
}

int BridgeCore::sendMessage(const quint8 *command, int count, quint8 *result, int resultLength)
{
    // One deadline serves every resend of this request.
    const QDeadlineTimer deadline = m_deadline ? m_deadline() : QDeadlineTimer(QDeadlineTimer::Forever);
    std::array<quint8, Frame::SIZE> request{};
    bool built = false;
    QElapsedTimer busyTime;
    for (;;) {
        // Held for one report and its reply, never across a busy device's resends: every other
        // thread's exchange gets its turn between two of them.
        QMutexLocker locker(&m_mutex);
        openLocked();
        if (!m_handle) {
            sayInaccessibleLocked();
            return -1;
        }
        // Built once, so each resend after BUSY repeats the same sequence number and only a new
        // request advances m_sequence.
        if (!built) {
            Frame::buildRequest(request.data(), m_sequence++, command, count);
            built = true;
        }
        const int status = attemptLocked(request.data(), deadline, result, resultLength);
        if (status == Frame::BUSY) {
            // The same report again, same sequence number, but not for ever.
            if (!busyTime.isValid()) {
                // The timer starts at the first BUSY reply, so the limit counts from there and not
                // from the first attempt.
                busyTime.start();
            } else if (busyTime.elapsed() > BUSY_RESEND_LIMIT_MS) {
                qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logNameLocked())
                                    << "HID Device stayed busy for" << BUSY_RESEND_LIMIT_MS << "ms";
                closeLocked();
                return -1;
            }
            // The mutex is released for the pause, letting other threads' exchanges run between
            // resends.
            locker.unlock();
            QThread::msleep(BUSY_RESEND_PAUSE_MS);
            continue;
        }
        // Every failure, -1 or a device status other than 0 and BUSY, closes the handle, so the
        // next request reopens it.
        if (status != 0) {
            closeLocked();
        }
        return status;
    }
}

int BridgeCore::attemptLocked(const quint8 *request, const QDeadlineTimer &deadline, quint8 *result,
                              int resultLength)
{
    // Evaluated before the write and during the reply wait, so an abort can end an exchange
    // midway.
    const auto aborted = [this] { return m_abort && m_abort(); };
    if (aborted())
        return -1;
    if (deadline.hasExpired()) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logNameLocked())
                            << "HID Device exchange abandoned: its operation ran out of time";
        return -1;
    }
    if (hid_write(m_handle.get(), request, Frame::SIZE) < 0) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logNameLocked())
                            << "HID Device message writting error";
        return -1;
    }
    std::array<quint8, Frame::SIZE> reply{};
    if (m_interrupt) {
        // The reply wait is REPLY_TIMEOUT_MS, shortened to what the deadline still allows: 200 ms
        // left gives at most 200 ms.
        const QDeadlineTimer replyTime(
            deadline.isForever() ? REPLY_TIMEOUT_MS
                                 : int(std::min<qint64>(REPLY_TIMEOUT_MS, deadline.remainingTime())));
        int read = 0;
        // The loop ends on data, on a read error (negative), on abort, or once the reply time has
        // run out.
        while (read == 0 && !aborted()) {
            const int slice = int(std::min<qint64>(REPLY_SLICE_MS, replyTime.remainingTime()));
            // The reply goes in from byte 1, which keeps byte 0 for the report number as
            // hid_get_input_report returns it, so both paths give the same layout.
            read = hid_read_timeout(m_handle.get(), reply.data() + 1, Frame::SIZE - 1, slice);
            if (replyTime.hasExpired())
                break;
        }
        if (read <= 0) {
            // An exchange given up is closed by the caller, so a reply that comes later is never
            // taken for another's; only a wait that ran out is worth a warning.
            if (!aborted()) {
                qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logNameLocked())
                                    << " HID Device message Read timeout issue";
            }
            return -1;
        }
    } else if (hid_get_input_report(m_handle.get(), reply.data(), Frame::SIZE) < 0) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logNameLocked())
                            << "HID Device message Input Repport Issue";
        return -1;
    }
    // Frame::answers checks the reply against the request before any of it is used.
    if (!Frame::answers(reply.data(), request)) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logNameLocked())
                            << "HID Device message id validation issue";
        return -1;
    }
    // Only up to MAX_RESULT_BYTES are copied; a BUSY reply's data is never taken.
    if (reply[Frame::STATUS] != Frame::BUSY && result != nullptr && resultLength > 0) {
        std::copy_n(reply.data() + Frame::DATA, std::min(resultLength, Frame::MAX_RESULT_BYTES), result);
    }
    return reply[Frame::STATUS];
}

bool BridgeCore::simpleCommand(const quint8 *command, int count)
{
    // Only status 0 counts as success.
    return sendMessage(command, count, nullptr, 0) == 0;
}

bool BridgeCore::send(const Commands::Command &command)
{
    // A refused Command is never sent and counts as a failure.
    return !command.isRefused() && simpleCommand(command.data(), command.count);
}

bool BridgeCore::exchange(const Commands::Command &command, quint8 *result, int length)
{
    return !command.isRefused() && sendMessage(command.data(), command.count, result, length) == 0;
}

int BridgeCore::readByte(const Commands::Command &command)
{
    quint8 value = 0;
    // -1 on failure, else the reply's first byte from 0 to 255.
    return exchange(command, &value, 1) ? value : -1;
}

bool BridgeCore::clearUARTBuffer()
{
    return send(Commands::clearUARTBuffer());
}

unsigned char *BridgeCore::uartRead()
{
    std::array<unsigned char, UART_READ_LENGTH> bytes{};
    // The exchange takes the mutex itself, so it runs before the lock below.
    if (!exchange(Commands::uartRead(), bytes.data(), UART_READ_LENGTH)) {
        return nullptr;
    }
    QMutexLocker locker(&m_mutex);
    // Each calling thread stores into its own entry, so one thread's read never writes the buffer
    // another's call returned.
    auto &buffer = m_uartBuffers[QThread::currentThreadId()];
    buffer = bytes;
    return buffer.data();
}

QString BridgeCore::readUARTResponse()
{
    const unsigned char *bytes = uartRead();
    if (bytes == nullptr) {
        return {};
    }
    // The text stops at the first NUL, or after UART_READ_LENGTH bytes when there is none.
    const auto *end = std::find(bytes, bytes + UART_READ_LENGTH, '\0');
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes), end - bytes);
}

bool BridgeCore::setFX3Register(quint8 reg, quint8 value)
{
    return send(Commands::setFX3Register(reg, value));
}

int BridgeCore::getFX3Register(quint8 reg)
{
    return readByte(Commands::getFX3Register(reg));
}

bool BridgeCore::setFPGARegister(quint8 reg, quint8 value)
{
    return send(Commands::setFPGARegister(reg, value));
}

int BridgeCore::getFPGARegister(quint8 reg, quint8 control, short length)
{
    return readByte(Commands::getFPGARegister(reg, control, length, logName()));
}

bool BridgeCore::getGpio(quint8 pin, bool *level)
{
    quint8 value = 0;
    if (!exchange(Commands::getGpio(pin), &value, 1)) {
        return false;
    }
    // level may be null when only success matters.
    if (level != nullptr) {
        *level = value != 0;
    }
    return true;
}

bool BridgeCore::setGpio(quint8 pin, bool level)
{
    return send(Commands::setGpio(pin, level));
}

bool BridgeCore::setSDIRXRegister(quint8 reg, quint8 value)
{
    return send(Commands::setSDIRXRegister(reg, value));
}

int BridgeCore::getSDIRXRegister(quint8 reg, short length)
{
    quint8 value[2] = {};
    if (!exchange(Commands::getSDIRXRegister(reg, length, logName()), value, 2)) {
        return -1;
    }
    // The two reply bytes are read low byte first: 0x34 then 0x12 give 0x1234, 4660.
    return value[0] + 256 * value[1];
}

bool BridgeCore::i2cWrite(quint8 address, quint8 reg, const unsigned char *data, int length)
{
    return send(Commands::i2cWrite(address, reg, data, length, logName()));
}

int BridgeCore::i2cRead(quint8 address, quint8 reg, short length)
{
    return readByte(Commands::i2cRead(address, reg, length, logName()));
}

bool BridgeCore::spiWrite(quint32 address, const QByteArray &data, bool withHeader)
{
    return Commands::spiWrite(address, data, withHeader,
                              [this](const Commands::Command &command) { return send(command); });
}

QByteArray *BridgeCore::spiRead(quint32 address, quint64 size)
{
    // On success the caller owns the returned array; on failure it is freed and null is returned.
    auto contents = std::make_unique<QByteArray>();
    const bool read = Commands::spiRead(
        address, size, *contents,
        [this](const Commands::Command &command, quint8 *result, int length) {
            return exchange(command, result, length);
        },
        logName());
    return read ? contents.release() : nullptr;
}

bool BridgeCore::spiErase(int firstSector, int sectorCount)
{
    return Commands::spiErase(firstSector, sectorCount,
                              [this](const Commands::Command &command) { return send(command); });
}

bool BridgeCore::write(const QByteArray &report)
{
    // An empty report is refused before the lock; otherwise the bytes go to hid_write unchanged,
    // report number included.
    if (report.isEmpty()) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logName())
                            << "data while trying to write is NULL";
        return false;
    }
    QMutexLocker locker(&m_mutex);
    openLocked();
    if (!m_handle) {
        sayInaccessibleLocked();
        return false;
    }
    return hid_write(m_handle.get(), reinterpret_cast<const unsigned char *>(report.constData()),
                     static_cast<size_t>(report.size())) >= 0;
}

QByteArray *BridgeCore::read(int length, const std::function<bool()> &abort)
{
    // Every path returns a new array the caller owns: empty for a refused length, abort, no
    // device, read error or timeout, else the report's bytes.
    auto bytes = std::make_unique<QByteArray>();
    if (length <= 0 || length > RAW_READ_MAX_LENGTH) {
        qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logName()) << "Raw read of" << length
                            << "bytes refused";
        return bytes.release();
    }
    QByteArray buffer(length, '\0');
    QElapsedTimer waited;
    waited.start();
    // Short slices, so that other threads' exchanges get the mutex while the device is silent.
    while (waited.elapsed() < RAW_READ_LIMIT_MS) {
        if (abort && abort())
            return bytes.release();
        QMutexLocker locker(&m_mutex);
        openLocked();
        if (!m_handle) {
            sayInaccessibleLocked();
            return bytes.release();
        }
        // Each slice holds the mutex for at most REPLY_TIMEOUT_MS, and the abort is checked
        // between slices.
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
    qCWarning(lcBridge) << nameDevice(lcBridgeDevice(), logName()) << "No HID report within"
                        << RAW_READ_LIMIT_MS << "ms";
    return bytes.release();
}

void BridgeCore::runExclusive(const std::function<void()> &task)
{
    QMutexLocker locker(&m_mutex);
    task();
    // The task runs under the mutex, so no exchange comes between its steps; a node path that
    // changed meanwhile then drops the handle.
    closeStaleLocked(m_node().hidPath);
}

} // namespace Kelvara::DeviceLogic
