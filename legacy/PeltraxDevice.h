#pragma once

#include "ConnectionState.h"
#include "DeviceDescriptor.h"
#include "DeviceRegisters.h"
#include "HIDDeviceBridge.h"
#include "WendrixExport.h"
#include "details/Details.h"

#include <QByteArray>
#include <QObject>
#include <QRecursiveMutex>
#include <QScopedPointer>
#include <QTimer>

#include <atomic>

namespace Peltrax::Devices {

// Base of every device object: its own copy of the descriptor, the HID bridge over it, the
// connection state and the wait for a rebooting device. Each model creates its own Details. While
// the descriptor says isOnBootloaderMode, no register, raw or UART operation touches the device;
// while the device is away, no operation opens a node, and its name and serial number are what it
// last said.
class WENDRIX_EXPORT PeltraxDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Peltrax::DeviceDetail::Details *details READ getDetails NOTIFY detailsChanged)

public:
    // Bounds of readAllUARTCommand when it is given no count of its own.
    static constexpr unsigned int REPLY_READ_LIMIT = 64;
    static constexpr int REPLY_TIME_LIMIT_MS = 10000;
    static constexpr int EMPTY_READ_WAIT_MS = 10;

    PeltraxDevice(QString type, Infrastructure::DeviceDescriptor descriptor, QObject *parent = nullptr);
    ~PeltraxDevice() override;

    // Reads the device (each model its own way) into its Details and returns them.
    virtual DeviceDetail::Details *getDetails() = 0;
    virtual int expectedBootDelay() const = 0;
    virtual QString uniqueID() const;
    virtual quint16 vendorID() const;
    virtual QString hardwareLocationPath() const;
    virtual QString name() const;
    // The descriptor's serial number while either bootloader flag is set, else the HID string.
    virtual QString serialNumber() const;
    virtual bool applySerialNumber();
    virtual quint16 productID() const;
    virtual bool canBeUpdatedByImage() const;
    virtual bool canUseMultipleEDIDModes() const;
    virtual bool clearUARTBuffer();
    virtual bool writeUARTCommand(QString *text);
    virtual QString readUARTCommand() const;

    // 1 leaves the device without a node (the handle closed, nothing opened while it is away),
    // starts the reboot timer and reports the disconnection; 0 stops a running timer and reports the
    // connection.
    void setConnectionState(Infrastructure::ConnectionState state);
    // While marked for special-case reboot, a chip vendor's bootloader gives nothing, and any other
    // descriptor only what the device's node is: HID path, location path, product ID and the maker's
    // bootloader flag, with no read and no signal. Else the reboot timer stops (the device is back),
    // a bootloader descriptor gives only its location path, and any other gives HID path, location
    // path, IDs and flags, then the device is read again.
    void updateDescriptor(Infrastructure::DeviceDescriptor descriptor);
    // Reads until a piece ends with "ACK\r\n" or reads pieces have been read (0: at most
    // REPLY_READ_LIMIT), waiting 10 ms in a local event loop after each empty read; never longer than
    // REPLY_TIME_LIMIT_MS. The pieces joined. A device that is away reads nothing and returns an
    // empty text after one such wait, one that goes away during the read after the read or wait in
    // progress. A slot that runs in that loop may delete the device (the warehouse may too): the read
    // then returns an empty text, and its caller checks its QPointer before it touches the device
    // again.
    QString readAllUARTCommand(unsigned int reads);
    QByteArray getWebToken() const;
    void saveWebToken(QByteArray token);
    void markDeviceForSpecialCaseReboot(bool mark);
    bool isDeviceOnSpecialCaseReboot() const;

    QString type() const;
    bool isConnected() const;
    bool isOnBootloaderMode() const;
    bool isOnPeltraxBootloaderMode() const;
    // Its serial number was entered by the user, its hardware showing none: on this object's thread.
    bool isSerialNumberEntered() const;
    bool isInitialized() const;
    QString shortSerialNumber() const;
    QChar specialIdentifier() const;
    void reboot();
    // Raw reports. Hold transactionLock() across a write and the read of its reply.
    QByteArray *read(int length);
    bool write(const QByteArray report);
    void setHIDDeviceInterruptTransfertFlag(bool interrupt);

    // Held for a whole logical operation on the device (a details read, a text command, a raw
    // report with its reply). Recursive, so the operations nest.
    QRecursiveMutex &transactionLock() const;

    int getUSBControllerRegister(DeviceRegisters reg) const;
    int getUSBRegisterValue(long reg) const;
    bool setUSBControllerRegister(DeviceRegisters reg, qint8 value);
    int getVideoProcessorRegister(DeviceRegisters reg, FPGARegisterControlByte control, short length) const;
    bool setVideoProcessorRegister(DeviceRegisters reg, quint8 value);
    int getSDIRxRegister(DeviceRegisters reg, short length) const;
    bool setSDIRxRegister(DeviceRegisters reg, quint8 value);
    int getI2CRegister(I2CAdress address, DeviceRegisters reg, short length) const;
    bool setI2CRegister(I2CAdress address, DeviceRegisters reg, unsigned char *data, int length);
    // These two reach the device in every mode.
    bool getGpio(quint8 pin, bool *level) const;
    bool setGpio(quint8 pin, bool level);
    // A new array owned by the caller, or null.
    const QByteArray *readFromEeprom(EepromAddress address, quint64 size) const;
    bool writeToEeprom(EepromAddress address, const QByteArray data, bool withHeader);
    bool eraseEeprom(int firstSector, int sectorCount);

signals:
    void deviceDisconnected(QString uniqueID);
    void deviceConnected(QString uniqueID);
    void deviceReconnectionFailed(QString uniqueID);
    void detailsChanged();

protected:
    const Infrastructure::DeviceDescriptor &descriptor() const;
    HIDProtocol::HIDDeviceBridge &bridge() const;

private:
    void startRebootTimer();
    void stopRebootTimer();

    QScopedPointer<QTimer> m_rebootTimer;
    QString m_type;
    // Before the bridge, which borrows it: members are destroyed in reverse order, so the bridge
    // never outlives the descriptor it reads.
    Infrastructure::DeviceDescriptor m_descriptor;
    mutable HIDProtocol::HIDDeviceBridge m_bridge;
    // Read by other threads (look-ups, workers) while the device's thread changes them; the
    // descriptor's flags change under the bridge's mutex, which those readers do not take.
    std::atomic<Infrastructure::ConnectionState> m_state{};
    std::atomic_bool m_onBootloaderMode;
    std::atomic_bool m_onPeltraxBootloaderMode;
    bool m_specialCaseReboot = false;
    QByteArray m_webToken;
    mutable QRecursiveMutex m_transactionLock;
};

} // namespace Peltrax::Devices
