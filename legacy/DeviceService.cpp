/*
 * Keeps a pointer to a selected device but never owns it. select returns that pointer, the
 * look-ups return null or empty, and releasing only clears the pointer.
 */
#include "DeviceService.h"

namespace Peltrax::Devices {

DeviceService::DeviceService(QObject *parent) : QObject(parent)
{}

DeviceService::~DeviceService()
{
    m_selectedDevice = nullptr;
}

PeltraxDevice *DeviceService::select(QString uniqueID)
{
    Q_UNUSED(uniqueID)
    return m_selectedDevice;
}

PeltraxDevice *DeviceService::getDeviceByName(QString name)
{
    Q_UNUSED(name)
    return nullptr;
}

QList<PeltraxDevice *> DeviceService::connectedDevices()
{
    return {};
}

void DeviceService::releaseSelectedDevice()
{
    m_selectedDevice = nullptr;
}

} // namespace Peltrax::Devices
