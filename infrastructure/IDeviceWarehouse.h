#pragma once

#include "HarluneExport.h"
#include "PeltraxDevice.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Peltrax::Infrastructure {

// The table of the device objects of the running system. It owns them; a host borrows them. A
// device is deleted by deleteDevice, by the warehouse's destruction, and when another device comes
// under its identity (its serial number, or the port of one without): a connected device is first
// reported disconnected, one that is away goes without any signal of the warehouse. A host that
// keeps a device, also one that is away, learns of its deletion from its QObject::destroyed (a
// QPointer reads null by then).
//
// destroyed comes after the device's own destructor: too late for a thread that is inside the
// device. A host's thread reaches a device only through its lease (PeltraxDevice::lease), with a
// DeviceLease::Hold around each use. The warehouse revokes the lease before every deletion, and the
// revoke waits until no hold is left; the device's waits end once it begins, so the deletion waits
// at most for the exchange in progress. A hold taken after that is empty.
class HARLUNE_EXPORT IDeviceWarehouse : public QObject
{
    Q_OBJECT

public:
    ~IDeviceWarehouse() override = default;

    virtual Peltrax::Devices::PeltraxDevice *getDeviceByID(QString uniqueID) = 0;
    virtual Peltrax::Devices::PeltraxDevice *getDeviceByName(QString name) = 0;
    virtual Peltrax::Devices::PeltraxDevice *getToolByID(QString uniqueID) = 0;
    virtual Peltrax::Devices::PeltraxDevice *getToolByName(QString name) = 0;
    virtual QList<Peltrax::Devices::PeltraxDevice *> connectedTools() = 0;
    virtual QList<Peltrax::Devices::PeltraxDevice *> connectedDevices() = 0;
    Q_INVOKABLE virtual void deleteDevice(QString uniqueID) = 0;
    Q_INVOKABLE virtual void applySerialNumber(const QString &uniqueID, const QString &value) = 0;

signals:
    void connectedDevicesChanged();
    void deviceConnected(Peltrax::Devices::PeltraxDevice *device);
    void deviceDisconnected(Peltrax::Devices::PeltraxDevice *device);
    void toolConnected(Peltrax::Devices::PeltraxDevice *device);

protected:
    explicit IDeviceWarehouse(QObject *parent) : QObject(parent) {}
};

} // namespace Peltrax::Infrastructure
