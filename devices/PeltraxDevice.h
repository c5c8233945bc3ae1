#pragma once

#include "ConnectionState.h"
#include "CorvaneExport.h"
#include "Details.h"
#include "DeviceDescriptor.h"
#include "DeviceLease.h"
#include "DeviceRegisters.h"
#include "IDeviceBridge.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>

namespace Peltrax::Devices {

// Base of every device object: holds the descriptor, owns the transport and the Details, tracks the
// connection and waits for a rebooting device. While the descriptor says isOnBootloaderMode, no
// operation touches the device; while the device is away, none opens a node. What it says of
// itself (product ID, name, serial number) is what discovery last reported of it: never read
// through the device, so that any thread may ask without waiting for an exchange.
class CORVANE_EXPORT PeltraxDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Peltrax::DeviceDetail::Details *details READ getDetails NOTIFY detailsChanged)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString serialNumber READ serialNumber CONSTANT)

public:
    // Bounds of readWriteUARTCommand: reply chunks, and one deadline over the whole exchange (the
    // clear, the command, every read and every busy resend).
    static constexpr int REPLY_CHUNK_LIMIT = 64;
    static constexpr int REPLY_TIME_LIMIT_MS = 10000;

    PeltraxDevice(const QString &type, QSharedPointer<DeviceDescriptor> descriptor,
                  Protocol::IDeviceBridge *bridge, QObject *parent = nullptr);
    ~PeltraxDevice() override;

    virtual DeviceDetail::Details *getDetails() const;
    virtual DeviceDetail::Details *fetchDetails() = 0;
    // As fetchDetails(), but gives up once *abort is set (null: never) or the lease is being revoked,
    // checked between exchanges; an abandoned read applies nothing. Models that read in one go ignore
    // both.
    virtual DeviceDetail::Details *fetchDetails(const std::atomic_bool *abort);
    // Milliseconds a reboot may take before the device counts as not coming back.
    Q_INVOKABLE virtual int expectedBootDelay() const = 0;
    virtual QString uniqueID() const;
    virtual quint16 vendorID() const;
    virtual QString hardwareLocationPath() const;
    // The USB product string and the serial number the hardware shows (empty when it shows none),
    // as discovery last reported them in the normal firmware; no I/O.
    virtual QString name() const;
    virtual QString serialNumber() const;
    virtual bool applySerialNumber();
    virtual void setConnectionState(Infrastructure::ConnectionState state);
    // Takes a new enumeration of the device; reads nothing of it (whoever shows its details reads
    // them, on a thread of its own).
    virtual void updateDescriptor(DeviceDescriptor descriptor);
    // The descriptor's; no I/O and no lock, on any thread.
    virtual quint16 productID() const;
    virtual bool canBeUpdatedByImage() const;
    virtual bool canUseMultipleEDIDModes() const;
    virtual bool clearUARTBuffer();
    virtual bool writeUARTCommand(QString *text);
    virtual QString readUARTCommand() const;
    // Clears the UART, writes the command and collects the reply into *reply, up to the chunk that
    // ends with "ACK\r\n" (a "NACK\r\n" too); true when the reply's last line is "ACK". The whole
    // sequence holds the transaction lock; false, the reply untouched, when it fails, runs out of
    // time or the lease is being revoked (checked between the reply's reads, so a deletion waits for
    // one read at most).
    virtual bool readWriteUARTCommand(QString *command, QString *reply, unsigned int reads);
    // As above, but false as soon as *abort is set (null: never), checked with the lease between the
    // reply's reads.
    bool readWriteUARTCommand(QString *command, QString *reply, unsigned int reads,
                              const std::atomic_bool *abort);

    // The deadline of one readWriteUARTCommand, REPLY_TIME_LIMIT_MS unless set.
    void setReplyTimeLimit(int milliseconds);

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
    // Raw update reports. Hold transactionLock() across a write and the read of its reply. A read
    // gives up once the device's lease is being revoked, or once abort() is true (empty: never),
    // asked between the slices of its wait.
    QByteArray *read(int length, const std::function<bool()> &abort = {});
    bool write(const QByteArray report);
    QString readAllUARTCommand(unsigned int reads) const;
    void setHIDDeviceInterruptTransfertFlag(bool interrupt);

    // Held for one logical exchange with the device (a text command, a query, an update report with
    // its reply), never for a whole details read. Recursive, so the operations nest.
    QRecursiveMutex &transactionLock() const;
    // For threads that use the device while its owner may delete it; the owner revokes it first.
    QSharedPointer<DeviceLease> lease() const;

    // Deletes a device once no thread holds it: the lease is revoked while the whole object still
    // stands. Owners delete through this (or revoke the lease themselves) rather than a plain delete.
    struct CORVANE_EXPORT Deleter
    {
        void operator()(PeltraxDevice *device) const;
    };

    int getUSBControllerRegister(DeviceRegisters reg) const;
    int getUSBRegisterValue(long reg) const;
    bool setUSBControllerRegister(DeviceRegisters reg, qint8 value);
    int getVideoProcessorRegister(DeviceRegisters reg, FPGARegisterControlByte control, short length) const;
    bool setVideoProcessorRegister(DeviceRegisters reg, quint8 value);
    int getSDIRxRegister(DeviceRegisters reg, short length) const;
    bool setSDIRxRegister(DeviceRegisters reg, quint8 value);
    int getI2CRegister(I2CAdress address, DeviceRegisters reg, short length) const;
    bool setI2CRegister(I2CAdress address, DeviceRegisters reg, unsigned char *data, int length);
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
    const QSharedPointer<DeviceDescriptor> &descriptor() const;
    // Whether a step is to end: *abort is set (null: never), or the lease is being revoked.
    bool isAbandoned(const std::atomic_bool *abort) const;
    Protocol::IDeviceBridge *bridge() const;

private:
    void startRebootTimer(const QString &uniqueID);
    void stopRebootTimer();
    QString readAllUARTCommand(unsigned int reads, const std::atomic_bool *abort) const;

    QString m_type;
    QSharedPointer<DeviceDescriptor> m_descriptor;
    QScopedPointer<Protocol::IDeviceBridge> m_bridge;
    // Read by worker threads while the device's thread changes them.
    std::atomic<Infrastructure::ConnectionState> m_state{};
    std::atomic_bool m_onBootloaderMode;
    std::atomic_bool m_onPeltraxBootloaderMode;
    std::atomic_int m_replyTimeLimitMs{REPLY_TIME_LIMIT_MS};
    std::atomic<quint16> m_productID;
    // What the device last said of itself, for the threads that ask while discovery changes it.
    mutable std::mutex m_identityMutex;
    QString m_knownName;
    QString m_knownSerialNumber;
    QScopedPointer<QTimer> m_rebootTimer;
    DeviceDetail::Details *m_details;
    mutable QRecursiveMutex m_transactionLock;
    QSharedPointer<DeviceLease> m_lease;
};

} // namespace Peltrax::Devices
