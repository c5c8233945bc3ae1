#pragma once

#include "HarluneExport.h"
#include "IDeviceWarehouse.h"
#include "IOperatingSystemConnectionEvents.h"
#include "OrderedTable.h"
#include "PeltraxUsbIds.h"

#include "ConnectionState.h"
#include "DeviceDescriptor.h"
#include "IDeviceFactory.h"
#include "PeltraxDevice.h"
#include "PeltraxPID.h"

#include <QHash>
#include <QMap>
#include <QMutex>

#include <deque>

namespace Peltrax::Infrastructure {

// Creates a device object for every supported device that is plugged in, finds it again when it
// comes back (also through a bootloader), marks it disconnected when it is unplugged, holds
// devices that arrive in a chip vendor's bootloader until their serial number is entered, and
// deletes a device when asked. It owns the device objects.
class HARLUNE_EXPORT DeviceWarehouse : public IDeviceWarehouse
{
    Q_OBJECT
    Q_PROPERTY(QList<Peltrax::Devices::PeltraxDevice *> connectedDevices READ connectedDevices NOTIFY
                   connectedDevicesChanged)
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
    // The product ID of each model by the first two characters of its serial number.
    static const QMap<QString, Peltrax::Devices::PeltraxPID> serialPrefixProductIds;

    DeviceWarehouse(IOperatingSystemConnectionEvents *events, Peltrax::Devices::IDeviceFactory *factory,
                    bool toolDetection, QObject *parent = nullptr);
    ~DeviceWarehouse() override;

    // By name, a connected device comes before one that is away (which can do nothing), in table
    // order among equals.
    Peltrax::Devices::PeltraxDevice *getDeviceByID(QString uniqueID) override;
    Peltrax::Devices::PeltraxDevice *getDeviceByName(QString name) override;
    Peltrax::Devices::PeltraxDevice *getToolByID(QString uniqueID) override;
    Peltrax::Devices::PeltraxDevice *getToolByName(QString name) override;
    QList<Peltrax::Devices::PeltraxDevice *> connectedTools() override;
    QList<Peltrax::Devices::PeltraxDevice *> connectedDevices() override;
    Q_INVOKABLE void deleteDevice(QString uniqueID) override;
    Q_INVOKABLE void applySerialNumber(const QString &uniqueID, const QString &value) override;

    QString bootloaderDeviceId() const { return m_bootloaderDeviceId; }
    void setBootloaderDeviceId(const QString &id);
    bool serialNumberNotSupported() const { return m_serialNumberNotSupported; }
    void setSerialNumberNotSupported(bool notSupported);
    bool isInIdleState() const;

    // The product ID for a serial number's prefix, upper-cased; 0 when the prefix is not known.
    static Peltrax::Devices::PeltraxPID retrieveProductIdFromSerialNumber(const QString &serialNumber);

signals:
    void serialNumberValidationFailed();
    void idleStateChanged();
    void bootloaderDeviceIdChanged();

private slots:
    void
    handleDeviceConnectionEventMessageChanges(Peltrax::Infrastructure::DeviceConnectionEventMessage message);

private:
    using Device = Peltrax::Devices::PeltraxDevice;
    using Descriptor = Peltrax::Devices::DeviceDescriptor;

    void enumerateConnectedDevices();
    void handleDevicePluggedIn(const Descriptor &descriptor);
    void handleDevicePluggedOut(const Descriptor &descriptor);
    // True when the arrival names a known device, which is then reconnected and reported.
    bool reconnectKnownDevice(const Descriptor &descriptor);
    void proceedWithDeviceCreation(const Descriptor &descriptor);
    Device *createDevice(const Descriptor &descriptor);
    Device *createTool(const Descriptor &descriptor);
    bool storeUnder(Device *device, const QString &key);
    void displace(Device *device);
    void discard(Device *device);
    void reportConnected(Device *device);
    // When the device was last seen arriving where it is.
    quint64 lastSeen(const Device *device) const;
    void noteSeen(const Device *device);
    static bool isTool(const Descriptor &descriptor);

    IOperatingSystemConnectionEvents *m_events;
    Peltrax::Devices::IDeviceFactory *m_factory;
    // Guards the device and tool tables: taken by the look-ups and for every change of a table, never
    // while a device or a signal runs a receiver's code. The tables change only on this object's
    // thread, so it reads them there without the lock.
    QMutex m_mutex;
    // Connection messages that arrived while one was being handled, and whether one is.
    std::deque<DeviceConnectionEventMessage> m_waitingMessages;
    bool m_handlingMessage = false;
    OrderedTable<Device *> m_devices;
    OrderedTable<Device *> m_tools;
    OrderedTable<Descriptor> m_pendingBootloaderDevices;
    // By identity, the order in which devices were last seen arriving where they are.
    QHash<QString, quint64> m_lastSeen;
    quint64 m_sightings = 0;
    QString m_bootloaderDeviceId;
    bool m_toolDetection;
    bool m_serialNumberNotSupported = false;
};

} // namespace Peltrax::Infrastructure
