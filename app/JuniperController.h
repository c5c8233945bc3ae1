#pragma once

#include <QObject>
#include <QPointer>

#include "PeltraxDevice.h"

// Reboots a room switcher that sits in the maker's bootloader into its normal firmware.
class JuniperController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Peltrax::Devices::PeltraxDevice *device READ device WRITE setDevice)

public:
    explicit JuniperController(QObject *parent = nullptr);

    Peltrax::Devices::PeltraxDevice *device() const;
    Q_INVOKABLE void setDevice(Peltrax::Devices::PeltraxDevice *device);
    // Hands the normal-mode reboot report to the device's exchange thread and returns at once; no
    // reply is read.
    Q_INVOKABLE void reboot();

private:
    // Not owned: the warehouse may delete the device while a page still holds this controller.
    QPointer<Peltrax::Devices::PeltraxDevice> m_device;
};
