#include "PeltraxDevice.h"

#include "CorvaneLogging.h"
#include "DeviceIdentity.h"
#include "DeviceLogName.h"
#include "ExchangeAbort.h"
#include "ExchangeDeadline.h"
#include "UARTTextProtocol.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtDebug>

namespace Peltrax::Devices {

PeltraxDevice::PeltraxDevice(const QString &type, QSharedPointer<DeviceDescriptor> descriptor,
                             Protocol::IDeviceBridge *bridge, QObject *parent)
    : QObject(parent), m_type(type), m_descriptor(std::move(descriptor)), m_bridge(bridge),
      m_onBootloaderMode(m_descriptor->isOnBootloaderMode),
      m_onPeltraxBootloaderMode(m_descriptor->isOnPeltraxBootloaderMode),
      m_productID(m_descriptor->productID), m_knownName(m_descriptor->productName),
      m_knownSerialNumber(m_descriptor->serialNumberEntered ? QString() : m_descriptor->serialNumber),
      m_details(new DeviceDetail::Details(this)), m_lease(QSharedPointer<DeviceLease>::create(this))
{}

PeltraxDevice::~PeltraxDevice()
{
    // Too late to protect a holder, since the derived object is already gone: owners revoke before
    // they delete (Deleter does). This only refuses holds taken from now on.
    m_lease->revoke();
    if (m_rebootTimer) {
        m_rebootTimer->stop();
    }
}

DeviceDetail::Details *PeltraxDevice::getDetails() const
{
    return m_details;
}

DeviceDetail::Details *PeltraxDevice::fetchDetails(const std::atomic_bool *abort)
{
    Q_UNUSED(abort)
    return fetchDetails();
}

QString PeltraxDevice::uniqueID() const
{
    if (isOnBootloaderMode()) {
        return m_descriptor->hardwareLocationPath;
    }
    // Kept in the device, never read through its HID path, which may belong to another device by now.
    return Kelvara::DeviceLogic::DeviceIdentity::uniqueId(m_descriptor->serialNumber,
                                                          m_descriptor->hardwareLocationPath);
}

quint16 PeltraxDevice::vendorID() const
{
    return m_descriptor->vendorID;
}

QString PeltraxDevice::hardwareLocationPath() const
{
    return m_descriptor->hardwareLocationPath;
}

QString PeltraxDevice::name() const
{
    if (isOnBootloaderMode()) {
        return m_descriptor->productName;
    }
    const std::lock_guard lock(m_identityMutex);
    return m_knownName;
}

QString PeltraxDevice::serialNumber() const
{
    if (isOnBootloaderMode()) {
        return m_descriptor->serialNumber;
    }
    const std::lock_guard lock(m_identityMutex);
    return m_knownSerialNumber;
}

bool PeltraxDevice::applySerialNumber()
{
    return false;
}

void PeltraxDevice::setConnectionState(Infrastructure::ConnectionState state)
{
    m_state = state;
    if (state != 0) {
        const QString id = uniqueID();
        // Away, the device has no node: the bridge lets go of the handle and opens none until a new
        // descriptor names the node the device is on, whichever thread is inside an exchange now.
        m_bridge->runExclusive([this] { m_descriptor->hidPath.clear(); });
        startRebootTimer(id);
        emit deviceDisconnected(id);
        return;
    }
    stopRebootTimer();
    emit deviceConnected(uniqueID());
}

void PeltraxDevice::stopRebootTimer()
{
    if (m_rebootTimer && m_rebootTimer->isActive()) {
        m_rebootTimer->stop();
    }
}

void PeltraxDevice::startRebootTimer(const QString &uniqueID)
{
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, uniqueID] { emit deviceReconnectionFailed(uniqueID); });
    timer->start(expectedBootDelay());
    m_rebootTimer.reset(timer);
}

void PeltraxDevice::updateDescriptor(DeviceDescriptor descriptor)
{
    // The device is back: its wait for a reboot cannot run out while a receiver of detailsChanged
    // below runs an event loop.
    stopRebootTimer();
    // Under the bridge's mutex: the bridge reads the HID path when it opens the device, and closes a
    // handle on the old one.
    m_bridge->runExclusive([this, &descriptor] {
        if (descriptor.isOnBootloaderMode) {
            m_descriptor->hardwareLocationPath = descriptor.hardwareLocationPath;
            return;
        }
        m_descriptor->hidPath = descriptor.hidPath;
        // Back on another port, it is there now: a removal from its old port is another device's.
        m_descriptor->hardwareLocationPath = descriptor.hardwareLocationPath;
        // A device first seen without a serial number is known by it from now on.
        if (m_descriptor->serialNumber.isEmpty()) {
            m_descriptor->serialNumber = descriptor.serialNumber;
        }
        // Its hardware shows a serial number now, whatever was entered for it.
        if (!descriptor.serialNumber.isEmpty()) {
            m_descriptor->serialNumberEntered = false;
        }
        m_descriptor->vendorID = descriptor.vendorID;
        m_descriptor->productID = descriptor.productID;
        m_descriptor->isOnBootloaderMode = false;
        m_descriptor->isOnPeltraxBootloaderMode = descriptor.isOnPeltraxBootloaderMode;
        m_onBootloaderMode = false;
        m_onPeltraxBootloaderMode = descriptor.isOnPeltraxBootloaderMode;
        m_productID = descriptor.productID;
    });
    if (descriptor.isOnBootloaderMode) {
        return;
    }
    {
        // What the device says of itself on its USB strings, which discovery read from the same
        // place as the device's own node would give them.
        const std::lock_guard lock(m_identityMutex);
        m_knownName = descriptor.productName;
        m_knownSerialNumber = descriptor.serialNumber;
    }
    if (descriptor.isOnPeltraxBootloaderMode) {
        return;
    }
    emit detailsChanged();
}

quint16 PeltraxDevice::productID() const
{
    return m_productID;
}

bool PeltraxDevice::canBeUpdatedByImage() const
{
    return false;
}

bool PeltraxDevice::canUseMultipleEDIDModes() const
{
    return false;
}

bool PeltraxDevice::clearUARTBuffer()
{
    if (isOnBootloaderMode()) {
        return false;
    }
    return m_bridge->clearUARTBuffer();
}

bool PeltraxDevice::writeUARTCommand(QString *text)
{
    if (isOnBootloaderMode()) {
        return false;
    }
    QMutexLocker lock(&m_transactionLock);
    return m_bridge->sendUARTCommand(text);
}

QString PeltraxDevice::readUARTCommand() const
{
    if (isOnBootloaderMode()) {
        return {};
    }
    return m_bridge->readUARTResponse();
}

QString PeltraxDevice::readAllUARTCommand(unsigned int reads) const
{
    return readAllUARTCommand(reads, nullptr);
}

QString PeltraxDevice::readAllUARTCommand(unsigned int reads, const std::atomic_bool *abort) const
{
    // Within readWriteUARTCommand the reads stop at its deadline.
    const QDeadlineTimer deadline = Protocol::ExchangeDeadline::current();
    QString text;
    for (unsigned int done = 0;
         done < std::max(reads, 1u) && !isAbandoned(abort) && !deadline.hasExpired();) {
        const QString piece = readUARTCommand();
        if (piece.isEmpty()) {
            QThread::msleep(deadline.isForever() ? 10 : std::clamp<qint64>(deadline.remainingTime(), 0, 10));
        } else {
            text += piece;
        }
        ++done;
        if (piece.endsWith(QLatin1String("\r\n"))) {
            break;
        }
    }
    return text;
}

bool PeltraxDevice::readWriteUARTCommand(QString *command, QString *reply, unsigned int reads)
{
    return readWriteUARTCommand(command, reply, reads, nullptr);
}

bool PeltraxDevice::readWriteUARTCommand(QString *command, QString *reply, unsigned int reads,
                                         const std::atomic_bool *abort)
{
    if (isOnBootloaderMode() || command == nullptr || reply == nullptr || isAbandoned(abort)) {
        return false;
    }
    QMutexLocker lock(&m_transactionLock);
    const int limit = m_replyTimeLimitMs;
    const Protocol::ExchangeDeadline deadline{QDeadlineTimer(limit)};
    // A stop or a revoked lease ends the reply's wait in progress too, not only the next one; a stop
    // lets the command's reports go out whole.
    const Protocol::ExchangeAbort stopped([abort] { return abort && *abort; },
                                          Protocol::ExchangeAbort::Reach::BetweenCommands);
    const Protocol::ExchangeAbort revoked([this] { return isAbandoned(nullptr); });
    if (!clearUARTBuffer() || !writeUARTCommand(command)) {
        return false;
    }
    // Both "ACK\r\n" and "NACK\r\n" close a reply; the rest of an unfinished one stays in the
    // device, and the next command clears it first.
    QString collected;
    for (int chunks = 0; !collected.endsWith(QLatin1String("ACK\r\n")); ++chunks) {
        if (isAbandoned(abort)) {
            return false;
        }
        const bool expired = Protocol::ExchangeDeadline::current().hasExpired();
        const QString chunk =
            chunks < REPLY_CHUNK_LIMIT && !expired ? readAllUARTCommand(reads, abort) : QString();
        if (chunk.isEmpty()) {
            if (chunks >= REPLY_CHUNK_LIMIT || Protocol::ExchangeDeadline::current().hasExpired()) {
                qCWarning(lcDevices) << Kelvara::DeviceLogic::nameDevice(lcDevicesDevice(), *m_bridge,
                                                                         *m_descriptor)
                                     << "No complete reply to" << command->trimmed() << "within"
                                     << REPLY_CHUNK_LIMIT << "chunks or" << limit << "ms";
            }
            return false;
        }
        collected += chunk;
    }
    *reply = collected;
    return UARTTextProtocol::isCompleteReply(collected);
}

void PeltraxDevice::setReplyTimeLimit(int milliseconds)
{
    m_replyTimeLimitMs = milliseconds;
}

QString PeltraxDevice::type() const
{
    return m_type;
}

bool PeltraxDevice::isConnected() const
{
    return m_state == 0;
}

bool PeltraxDevice::isOnBootloaderMode() const
{
    return m_onBootloaderMode;
}

bool PeltraxDevice::isOnPeltraxBootloaderMode() const
{
    return m_onPeltraxBootloaderMode;
}

bool PeltraxDevice::isSerialNumberEntered() const
{
    return m_descriptor->serialNumberEntered;
}

bool PeltraxDevice::isInitialized() const
{
    if (isOnBootloaderMode()) {
        return false;
    }
    const int value = getUSBControllerRegister(DeviceRegisters(4));
    return value >= 0 && (value & 0x02) != 0;
}

QString PeltraxDevice::shortSerialNumber() const
{
    return serialNumber().left(3);
}

QChar PeltraxDevice::specialIdentifier() const
{
    const QString &serial = m_descriptor->serialNumber;
    return serial.size() > 2 ? serial.at(2) : QChar();
}

void PeltraxDevice::reboot()
{
    if (!isOnBootloaderMode()) {
        setUSBControllerRegister(DeviceRegisters(0xFF), 1);
    }
}

QByteArray *PeltraxDevice::read(int length, const std::function<bool()> &abort)
{
    if (isOnBootloaderMode()) {
        return nullptr;
    }
    QMutexLocker lock(&m_transactionLock);
    // A revoke waits for this read: it ends within the current slice of the wait.
    const std::atomic_bool *revoked = m_lease->revokedFlag();
    return m_bridge->read(length, [revoked, &abort] { return *revoked || (abort && abort()); });
}

bool PeltraxDevice::write(const QByteArray report)
{
    if (isOnBootloaderMode()) {
        return false;
    }
    QMutexLocker lock(&m_transactionLock);
    return m_bridge->write(report);
}

void PeltraxDevice::setHIDDeviceInterruptTransfertFlag(bool interrupt)
{
    m_bridge->setInterruptFlag(interrupt);
}

QRecursiveMutex &PeltraxDevice::transactionLock() const
{
    return m_transactionLock;
}

QSharedPointer<DeviceLease> PeltraxDevice::lease() const
{
    return m_lease;
}

bool PeltraxDevice::isAbandoned(const std::atomic_bool *abort) const
{
    return (abort && *abort) || m_lease->isRevoked();
}

void PeltraxDevice::Deleter::operator()(PeltraxDevice *device) const
{
    if (!device)
        return;
    device->lease()->revoke();
    delete device;
}

int PeltraxDevice::getUSBControllerRegister(DeviceRegisters reg) const
{
    return isOnBootloaderMode() ? 0 : m_bridge->getFX3Register(reg);
}

int PeltraxDevice::getUSBRegisterValue(long reg) const
{
    return isOnBootloaderMode() ? 0 : m_bridge->getFX3RegisterValue(reg);
}

bool PeltraxDevice::setUSBControllerRegister(DeviceRegisters reg, qint8 value)
{
    return !isOnBootloaderMode() && m_bridge->setFX3Register(reg, static_cast<quint8>(value));
}

int PeltraxDevice::getVideoProcessorRegister(DeviceRegisters reg, FPGARegisterControlByte control,
                                             short length) const
{
    return isOnBootloaderMode() ? 0 : m_bridge->getFPGARegister(reg, control, length);
}

bool PeltraxDevice::setVideoProcessorRegister(DeviceRegisters reg, quint8 value)
{
    return !isOnBootloaderMode() && m_bridge->setFPGARegister(reg, value);
}

int PeltraxDevice::getSDIRxRegister(DeviceRegisters reg, short length) const
{
    return isOnBootloaderMode() ? 0 : m_bridge->getSDIRXRegister(reg, length);
}

bool PeltraxDevice::setSDIRxRegister(DeviceRegisters reg, quint8 value)
{
    return !isOnBootloaderMode() && m_bridge->setSDIRXRegister(reg, value);
}

int PeltraxDevice::getI2CRegister(I2CAdress address, DeviceRegisters reg, short length) const
{
    return isOnBootloaderMode() ? 0 : m_bridge->I2CRead(address, reg, length);
}

bool PeltraxDevice::setI2CRegister(I2CAdress address, DeviceRegisters reg, unsigned char *data, int length)
{
    return !isOnBootloaderMode() && m_bridge->I2CWrite(address, reg, data, length);
}

bool PeltraxDevice::getGpio(quint8 pin, bool *level) const
{
    return !isOnBootloaderMode() && m_bridge->getGpio(pin, level);
}

bool PeltraxDevice::setGpio(quint8 pin, bool level)
{
    return !isOnBootloaderMode() && m_bridge->setGpio(pin, level);
}

const QByteArray *PeltraxDevice::readFromEeprom(EepromAddress address, quint64 size) const
{
    return isOnBootloaderMode() ? nullptr : m_bridge->SPIRead(address, size);
}

bool PeltraxDevice::writeToEeprom(EepromAddress address, const QByteArray data, bool withHeader)
{
    return !isOnBootloaderMode() && m_bridge->SPIWrite(address, data, withHeader);
}

bool PeltraxDevice::eraseEeprom(int firstSector, int sectorCount)
{
    return !isOnBootloaderMode() && m_bridge->SPIErase(firstSector, sectorCount);
}

const QSharedPointer<DeviceDescriptor> &PeltraxDevice::descriptor() const
{
    return m_descriptor;
}

Protocol::IDeviceBridge *PeltraxDevice::bridge() const
{
    return m_bridge.data();
}

} // namespace Peltrax::Devices
