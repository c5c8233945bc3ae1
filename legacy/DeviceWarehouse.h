#pragma once

#include "DeviceConnectionEventMessage.h"
#include "DeviceFactory.h"
#include "IDeviceWarehouse.h"
#include "PeltraxUsbIds.h"
#include "UsbEventFilter.h"
#include "WendrixExport.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>

#include <deque>

namespace Peltrax::Devices {

// Creates a device object for every supported device that is plugged in, finds it again when it
// comes back (also through a bootloader), marks it disconnected when it is unplugged, holds devices
// that arrive in a chip vendor's bootloader until their serial number is entered, and keeps tools
// (product names starting with "TOOL") apart. Its tables are ordered by key. The device and tool
// objects are its QObject children.
class WENDRIX_EXPORT DeviceWarehouse : public IDeviceWarehouse
{
    Q_OBJECT
    Q_PROPERTY(QString bootloaderDeviceId READ bootloaderDeviceId WRITE setBootloaderDeviceId NOTIFY
                   bootloaderDeviceIdChanged)
    Q_PROPERTY(bool serialNumberNotSupported READ serialNumberNotSupported WRITE setSerialNumberNotSupported
                   NOTIFY serialNumberValidationFailed)
    Q_PROPERTY(bool isInIdleState READ isInIdleState NOTIFY idleStateChanged)

public:
    // The vendor-defined HID usage pages of the maker's devices: general, and the room switcher's.
    static constexpr quint16 PELTRAX_GENERAL_USAGE_PAGE = Kelvara::DeviceLogic::PELTRAX_GENERAL_USAGE_PAGE;
    static constexpr quint16 PELTRAX_JUNIPER_USAGE_PAGE = Kelvara::DeviceLogic::PELTRAX_JUNIPER_USAGE_PAGE;
    // Longest serial number a user may enter.
    static constexpr int maxSerialNumberLength = 32;

    // parent and factory are not kept: the warehouse has no parent and its own factory (every
    // factory shares one registry). Lists the devices present before it returns.
    DeviceWarehouse(Infrastructure::UsbEventFilter *events, DeviceFactory &factory,
                    QObject *parent = nullptr);
    ~DeviceWarehouse() override;

    // By name, a connected device comes before one that is away (which can do nothing), in table
    // order among equals.
    PeltraxDevice *getDeviceByID(QString uniqueID) override;
    PeltraxDevice *getDeviceByName(QString name) override;
    PeltraxDevice *getToolByID(QString uniqueID) override;
    PeltraxDevice *getToolByName(QString name) override;
    Q_INVOKABLE QSharedPointer<QList<PeltraxDevice *>> connectedTools() override;
    Q_INVOKABLE QList<PeltraxDevice *> connectedDevices() override;
    // Of a marked device standing for a bootloader elsewhere and the newcomer that shares its
    // identity, deletes the one that is away; while both are connected, the newcomer (the one
    // getDeviceByID gives).
    Q_INVOKABLE void deleteDevice(QString uniqueID) override;
    Q_INVOKABLE void applySerialNumber(const QString &uniqueID, const QString &value) override;

    QString bootloaderDeviceId() const;
    void setBootloaderDeviceId(const QString &id);
    bool serialNumberNotSupported() const;
    void setSerialNumberNotSupported(bool notSupported);
    bool isInIdleState() const;

    // The product ID for a serial number's prefix, upper-cased; 0 when the prefix is not known.
    static PeltraxPID retrieveProductIdFromSerialNumber(const QString &serialNumber);

signals:
    void serialNumberValidationFailed();
    void idleStateChanged();
    void bootloaderDeviceIdChanged();

private slots:
    void
    handleDeviceConnectionEventMessageChanges(Peltrax::Infrastructure::DeviceConnectionEventMessage message);

private:
    using Descriptor = Infrastructure::DeviceDescriptor;

    void enumerateConnectedDevices();
    void handleDevicePluggedIn(const Descriptor &descriptor);
    void handleDevicePluggedOut(const Descriptor &descriptor);
    // True when the arrival names a known device, which is then reconnected and reported.
    bool reconnectKnownDevice(const Descriptor &descriptor);
    // Notes where a marked device that was away took a chip vendor's bootloader, keeping its own
    // location; and forgets every bootloader it took before, once it was away or arrives where it is.
    void noteBootloaderTaken(PeltraxDevice *device, const Descriptor &descriptor, bool wasAway);
    void proceedWithDeviceCreation(const Descriptor &descriptor);
    void proceedWithToolCreation(const Descriptor &descriptor);
    PeltraxDevice *createDevice(const Descriptor &descriptor);
    PeltraxDevice *createTool(const Descriptor &descriptor);
    bool storeUnder(PeltraxDevice *device, const QString &key);
    void displace(PeltraxDevice *device);
    void discard(PeltraxDevice *device);
    // Connected through a chip vendor's bootloader that it took by its mark.
    bool standsForBootloader(const PeltraxDevice *device) const;
    // A device that stood elsewhere while another came under its identity is back under it once that
    // is free, or goes as displace takes it once it is away.
    void settleDevicesStandingElsewhere();
    // The devices of the table in its order, then those standing elsewhere.
    QList<PeltraxDevice *> allDevices() const;
    // When the device was last seen arriving where it is.
    quint64 lastSeen(const PeltraxDevice *device) const;
    void noteSeen(const PeltraxDevice *device);
    static bool isTool(const Descriptor &descriptor);

    Infrastructure::UsbEventFilter *m_events;
    DeviceFactory m_factory;
    // Guards the device and tool tables: taken by the look-ups and for every change of a table, never
    // while a device or a signal runs a receiver's code. The tables change only on this object's
    // thread, so it reads them there without the lock.
    QMutex m_mutex;
    // Connection messages that arrived while one was being handled, and whether one is.
    std::deque<Infrastructure::DeviceConnectionEventMessage> m_waitingMessages;
    bool m_handlingMessage = false;
    QMap<QString, PeltraxDevice *> m_devices;
    QMap<QString, PeltraxDevice *> m_tools;
    QMap<QString, Descriptor> m_pendingBootloaderDevices;
    // The device that took the chip vendor's bootloader at each location by its mark, while it is
    // there: that bootloader's removal is the device's.
    QMap<QString, QPointer<PeltraxDevice>> m_bootloadersTakenByMark;
    // Devices that held such a bootloader when another device came under their identity at their own
    // port: they are not there, so they keep their object, out of the table until that identity is
    // theirs again.
    QList<PeltraxDevice *> m_devicesStandingElsewhere;
    // By identity, the order in which devices were last seen arriving where they are.
    QHash<QString, quint64> m_lastSeen;
    quint64 m_sightings = 0;
    QSharedPointer<QList<PeltraxDevice *>> m_toolList;
    QString m_bootloaderDeviceId;
    bool m_serialNumberNotSupported = false;
};

} // namespace Peltrax::Devices
