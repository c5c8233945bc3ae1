#pragma once

#include "PeltraxDevice.h"
#include "WendrixExport.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace Peltrax::Devices {

// The table of connected devices and tools. It owns them; a host borrows them. A device is deleted
// by deleteDevice, by the warehouse's destruction, and when another device comes under its identity
// (its serial number, or the port of one without): a connected device is first reported
// disconnected, one that is away goes without any signal of the warehouse. One device is not: a
// serial-less switcher that stands for another's chip bootloader through its mark stays while that
// bootloader is there, beside a newcomer at its old port (and takes no other chip bootloader meanwhile);
// while both share the identity, getDeviceByID gives the newcomer, connectedDevices lists both, and
// deleteDevice deletes the one that is away, or, while both are connected, the newcomer (the one
// getDeviceByID gives). A host that keeps a device, also one that is away, learns of its deletion
// from its QObject::destroyed (a QPointer reads null by then).
//
// destroyed comes after the device's own destructor: too late for a thread that is inside the
// device, and a device here has no lease that a deletion would wait for. What comes before every
// deletion the host does not ask for itself is the device's own deviceDisconnected (on the device's
// thread): a device is deleted on its own only once it is away, or right after it was reported
// disconnected. So a host's thread uses a device only while it is connected: the host stops and
// joins that thread on deviceDisconnected, and before it calls deleteDevice or destroys the
// warehouse. A read in progress there (readAllUARTCommand) ends within one read or wait once the
// device is away.
//
// The thread that handles the connection events (the host's GUI thread) may itself be inside a
// device when these signals come: readAllUARTCommand waits in an event loop between its reads, where
// the handling of a removal or an arrival runs, and once on a device that is away before it returns,
// so that a host that reads in a loop until the device answers sees it come back (or its
// deviceReconnectionFailed). No lock is held while a signal runs a receiver's
// code: a receiver of deviceDisconnected (the warehouse's or the device's) may look devices up, talk
// to them and delete them, also the device that this thread is reading, and the warehouse deletes
// that one itself when a newcomer takes its identity. The read then returns the empty text of a gone
// device and touches nothing of it; the host's code that called it holds the device by a QPointer and
// checks it before it touches the device again.
class WENDRIX_EXPORT IDeviceWarehouse : public QObject
{
    Q_OBJECT

public:
    IDeviceWarehouse();
    ~IDeviceWarehouse() override;

    virtual PeltraxDevice *getDeviceByID(QString uniqueID) = 0;
    virtual PeltraxDevice *getDeviceByName(QString name) = 0;
    virtual PeltraxDevice *getToolByID(QString uniqueID) = 0;
    virtual PeltraxDevice *getToolByName(QString name) = 0;
    Q_INVOKABLE virtual QSharedPointer<QList<PeltraxDevice *>> connectedTools() = 0;
    Q_INVOKABLE virtual QList<PeltraxDevice *> connectedDevices() = 0;
    Q_INVOKABLE virtual void deleteDevice(QString uniqueID) = 0;
    Q_INVOKABLE virtual void applySerialNumber(const QString &uniqueID, const QString &value) = 0;

signals:
    void deviceConnected(Peltrax::Devices::PeltraxDevice *device);
    void deviceDisconnected(Peltrax::Devices::PeltraxDevice *device);
    void toolConnected(Peltrax::Devices::PeltraxDevice *device);
};

} // namespace Peltrax::Devices
