#include "PeltraxDevice.h"

#include "DeviceIdentity.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QPointer>

namespace Peltrax::Devices {

using Infrastructure::ConnectionState;
using Infrastructure::DeviceDescriptor;

PeltraxDevice::PeltraxDevice(QString type, DeviceDescriptor descriptor, QObject *parent)
    : QObject(parent), m_type(std::move(type)), m_descriptor(std::move(descriptor)), m_bridge(&m_descriptor),
      m_onBootloaderMode(m_descriptor.isOnBootloaderMode),
      m_onPeltraxBootloaderMode(m_descriptor.isOnPeltraxBootloaderMode)
{}

PeltraxDevice::~PeltraxDevice()
{
    if (m_rebootTimer) {
        m_rebootTimer->stop();
    }
}

QString PeltraxDevice::uniqueID() const
{
    if (isOnBootloaderMode()) {
        return m_descriptor.hardwareLocationPath;
    }
    // Kept in the device, never read through its HID path, which may belong to another device by now.
    return Kelvara::DeviceLogic::DeviceIdentity::uniqueId(m_descriptor.serialNumber,
                                                          m_descriptor.hardwareLocationPath);
}

quint16 PeltraxDevice::vendorID() const
{
    return m_descriptor.vendorID;
}

QString PeltraxDevice::hardwareLocationPath() const
{
    return m_descriptor.hardwareLocationPath;
}

QString PeltraxDevice::name() const
{
    return isOnBootloaderMode() ? m_descriptor.productName : m_bridge.getProductName();
}

QString PeltraxDevice::serialNumber() const
{
    if (isOnBootloaderMode() || isOnPeltraxBootloaderMode()) {
        return m_descriptor.serialNumber;
    }
    return m_bridge.getSerialNumber();
}

bool PeltraxDevice::applySerialNumber()
{
    return false;
}

quint16 PeltraxDevice::productID() const
{
    return isOnBootloaderMode() ? m_descriptor.productID : m_bridge.getProductID();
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
    return m_bridge.clearUARTBuffer();
}

bool PeltraxDevice::writeUARTCommand(QString *text)
{
    if (isOnBootloaderMode()) {
        return false;
    }
    QMutexLocker lock(&m_transactionLock);
    return m_bridge.sendUARTCommand(text);
}

QString PeltraxDevice::readUARTCommand() const
{
    if (isOnBootloaderMode()) {
        return {};
    }
    return m_bridge.readUARTResponse();
}

void PeltraxDevice::setConnectionState(ConnectionState state)
{
    m_state = state;
    if (state != 0) {
        const QString id = uniqueID();
        // Away, the device has no node: the bridge lets go of the handle and opens none until a new
        // descriptor names the node the device is on, whichever thread is inside an exchange now.
        m_bridge.runExclusive([this] { m_descriptor.hidPath.clear(); });
        startRebootTimer();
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

void PeltraxDevice::startRebootTimer()
{
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(expectedBootDelay());
    // The identity when the wait runs out: the descriptor may have changed meanwhile.
    connect(timer, &QTimer::timeout, this, [this] { emit deviceReconnectionFailed(uniqueID()); });
    timer->start();
    m_rebootTimer.reset(timer);
}

void PeltraxDevice::updateDescriptor(DeviceDescriptor descriptor)
{
    if (m_specialCaseReboot) {
        // Its identity stays as it is until the mark is cleared, but a device back on a node can talk
        // through it (going away left it none): it is on that node's port, whose removal is its own,
        // shows that node's IDs, which the bridge finds on the node, and is in the mode the node
        // shows, its firmware or the maker's bootloader, by which a host knows whether it takes text
        // commands.
        if (!descriptor.isOnBootloaderMode) {
            m_bridge.runExclusive([this, &descriptor] {
                m_descriptor.hidPath = descriptor.hidPath;
                m_descriptor.hardwareLocationPath = descriptor.hardwareLocationPath;
                // Its hardware shows a serial number now, whatever was entered for it.
                if (!descriptor.serialNumber.isEmpty()) {
                    m_descriptor.serialNumberEntered = false;
                }
                m_descriptor.vendorID = descriptor.vendorID;
                m_descriptor.productID = descriptor.productID;
                m_descriptor.isOnPeltraxBootloaderMode = descriptor.isOnPeltraxBootloaderMode;
                m_onPeltraxBootloaderMode = descriptor.isOnPeltraxBootloaderMode;
            });
        }
        return;
    }
    // The device is back: its wait for a reboot cannot run out while getDetails, or a receiver of
    // detailsChanged, runs an event loop (as readAllUARTCommand does).
    stopRebootTimer();
    // Under the bridge's mutex: the bridge reads the HID path when it opens the device, and closes a
    // handle on the old one.
    m_bridge.runExclusive([this, &descriptor] {
        if (descriptor.isOnBootloaderMode) {
            m_descriptor.hardwareLocationPath = descriptor.hardwareLocationPath;
            return;
        }
        m_descriptor.hidPath = descriptor.hidPath;
        // Back on another port, it is there now: a removal from its old port is another device's.
        m_descriptor.hardwareLocationPath = descriptor.hardwareLocationPath;
        // A device first seen without a serial number is known by it from now on.
        if (m_descriptor.serialNumber.isEmpty()) {
            m_descriptor.serialNumber = descriptor.serialNumber;
        }
        // Its hardware shows a serial number now, whatever was entered for it.
        if (!descriptor.serialNumber.isEmpty()) {
            m_descriptor.serialNumberEntered = false;
        }
        m_descriptor.vendorID = descriptor.vendorID;
        m_descriptor.productID = descriptor.productID;
        m_descriptor.isOnBootloaderMode = descriptor.isOnBootloaderMode;
        m_descriptor.isOnPeltraxBootloaderMode = descriptor.isOnPeltraxBootloaderMode;
        m_onBootloaderMode = descriptor.isOnBootloaderMode;
        m_onPeltraxBootloaderMode = descriptor.isOnPeltraxBootloaderMode;
    });
    if (descriptor.isOnBootloaderMode) {
        return;
    }
    getDetails();
    emit detailsChanged();
}

QString PeltraxDevice::readAllUARTCommand(unsigned int reads)
{
    const unsigned int limit = reads == 0 ? REPLY_READ_LIMIT : reads;
    // What runs in the wait (a removal's handling, a host's slot or timer) may delete this device:
    // the read then ends there with the empty text of a gone device and touches nothing of it.
    const QPointer<PeltraxDevice> self(this);
    QElapsedTimer elapsed;
    elapsed.start();
    QString text;
    for (unsigned int done = 1;; ++done) {
        // Away, it has no node and a read would fail at once: it reads nothing and the reply is lost.
        // It still waits once, so that a host retrying the read on its own thread runs its event
        // loop, where the device's return or its reboot timer comes; a host that joins its reading
        // thread on deviceDisconnected waits for the read or wait in progress at most.
        const bool awayBefore = !isConnected();
        const QString piece = awayBefore ? QString() : readUARTCommand();
        if (piece.isEmpty()) {
            QEventLoop wait;
            QTimer::singleShot(EMPTY_READ_WAIT_MS, &wait, &QEventLoop::quit);
            wait.exec();
            if (self.isNull()) {
                return {};
            }
        } else {
            text += piece;
        }
        if (awayBefore || !isConnected()) {
            return {};
        }
        if (done >= limit || piece.endsWith(QLatin1String("ACK\r\n")) ||
            elapsed.elapsed() > REPLY_TIME_LIMIT_MS) {
            return text;
        }
    }
}

QByteArray PeltraxDevice::getWebToken() const
{
    return m_webToken;
}

void PeltraxDevice::saveWebToken(QByteArray token)
{
    m_webToken = std::move(token);
}

void PeltraxDevice::markDeviceForSpecialCaseReboot(bool mark)
{
    m_specialCaseReboot = mark;
}

bool PeltraxDevice::isDeviceOnSpecialCaseReboot() const
{
    return m_specialCaseReboot;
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
    return m_descriptor.serialNumberEntered;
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
    const QString &serial = m_descriptor.serialNumber;
    return serial.size() > 2 ? serial.at(2) : QChar();
}

void PeltraxDevice::reboot()
{
    if (!isOnBootloaderMode()) {
        setUSBControllerRegister(DeviceRegisters(0xFF), 1);
    }
}

QByteArray *PeltraxDevice::read(int length)
{
    if (isOnBootloaderMode()) {
        return nullptr;
    }
    QMutexLocker lock(&m_transactionLock);
    return m_bridge.read(length);
}

bool PeltraxDevice::write(const QByteArray report)
{
    if (isOnBootloaderMode()) {
        return false;
    }
    QMutexLocker lock(&m_transactionLock);
    return m_bridge.write(report);
}

void PeltraxDevice::setHIDDeviceInterruptTransfertFlag(bool interrupt)
{
    m_bridge.setInterruptFlag(interrupt);
}

QRecursiveMutex &PeltraxDevice::transactionLock() const
{
    return m_transactionLock;
}

int PeltraxDevice::getUSBControllerRegister(DeviceRegisters reg) const
{
    return isOnBootloaderMode() ? 0 : m_bridge.getFX3Register(reg);
}

int PeltraxDevice::getUSBRegisterValue(long reg) const
{
    return isOnBootloaderMode() ? 0 : m_bridge.getFX3RegisterValue(reg);
}

bool PeltraxDevice::setUSBControllerRegister(DeviceRegisters reg, qint8 value)
{
    return !isOnBootloaderMode() && m_bridge.setFX3Register(reg, static_cast<quint8>(value));
}

int PeltraxDevice::getVideoProcessorRegister(DeviceRegisters reg, FPGARegisterControlByte control,
                                             short length) const
{
    return isOnBootloaderMode() ? 0 : m_bridge.getFPGARegister(reg, control, length);
}

bool PeltraxDevice::setVideoProcessorRegister(DeviceRegisters reg, quint8 value)
{
    return !isOnBootloaderMode() && m_bridge.setFPGARegister(reg, value);
}

int PeltraxDevice::getSDIRxRegister(DeviceRegisters reg, short length) const
{
    return isOnBootloaderMode() ? 0 : m_bridge.getSDIRXRegister(reg, length);
}

bool PeltraxDevice::setSDIRxRegister(DeviceRegisters reg, quint8 value)
{
    return !isOnBootloaderMode() && m_bridge.setSDIRXRegister(reg, value);
}

int PeltraxDevice::getI2CRegister(I2CAdress address, DeviceRegisters reg, short length) const
{
    return isOnBootloaderMode() ? 0 : m_bridge.I2CRead(address, reg, length);
}

bool PeltraxDevice::setI2CRegister(I2CAdress address, DeviceRegisters reg, unsigned char *data, int length)
{
    return !isOnBootloaderMode() && m_bridge.I2CWrite(address, reg, data, length);
}

bool PeltraxDevice::getGpio(quint8 pin, bool *level) const
{
    return m_bridge.getGpio(pin, level);
}

bool PeltraxDevice::setGpio(quint8 pin, bool level)
{
    return m_bridge.setGpio(pin, level);
}

const QByteArray *PeltraxDevice::readFromEeprom(EepromAddress address, quint64 size) const
{
    return isOnBootloaderMode() ? nullptr : m_bridge.SPIRead(address, size);
}

bool PeltraxDevice::writeToEeprom(EepromAddress address, const QByteArray data, bool withHeader)
{
    return !isOnBootloaderMode() && m_bridge.SPIWrite(address, data, withHeader);
}

bool PeltraxDevice::eraseEeprom(int firstSector, int sectorCount)
{
    return !isOnBootloaderMode() && m_bridge.SPIErase(firstSector, sectorCount);
}

const DeviceDescriptor &PeltraxDevice::descriptor() const
{
    return m_descriptor;
}

HIDProtocol::HIDDeviceBridge &PeltraxDevice::bridge() const
{
    return m_bridge;
}

} // namespace Peltrax::Devices
