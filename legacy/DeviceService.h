#pragma once

#include "PeltraxDevice.h"
#include "WendrixExport.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Peltrax::Devices {

// A selected device and the list of connected devices, offered to a user interface. Nothing sets
// the selection yet, and the look-ups answer empty. It never owns the selected device.
class WENDRIX_EXPORT DeviceService : public QObject
{
    Q_OBJECT

public:
    explicit DeviceService(QObject *parent = nullptr);
    ~DeviceService() override;

    // The held selection, whatever the ID.
    virtual PeltraxDevice *select(QString uniqueID);
    virtual PeltraxDevice *getDeviceByName(QString name);
    virtual QList<PeltraxDevice *> connectedDevices();
    virtual void releaseSelectedDevice();

signals:
    void deviceDisconnected(QString uniqueID);
    void deviceConnected(QString uniqueID, QString name);

private:
    PeltraxDevice *m_selectedDevice = nullptr;
};

} // namespace Peltrax::Devices
