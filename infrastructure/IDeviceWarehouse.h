#pragma once

#include "HarluneGlobal.h"
#include "PeltraxDevice.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Peltrax::Infrastructure {

// The table of the device objects of the running system.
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
