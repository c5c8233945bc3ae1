#include "JuniperController.h"

#include "DeviceExchanges.h"

namespace {

// Report ID, update report marker, the reboot command, target 0: the normal firmware.
const QByteArray kRebootToFirmwareReport("\x00\xBB\x08\x02\x02\x00", 6);

} // namespace

JuniperController::JuniperController(QObject *parent) : QObject(parent)
{}

Peltrax::Devices::PeltraxDevice *JuniperController::device() const
{
    return m_device;
}

void JuniperController::setDevice(Peltrax::Devices::PeltraxDevice *device)
{
    m_device = device;
}

void JuniperController::reboot()
{
    if (m_device)
        DeviceExchanges::of(m_device)->write(kRebootToFirmwareReport);
}
