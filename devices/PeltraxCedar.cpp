/*
 * Registers the Cedar model for product ID 0x10; fetchDetails returns the Details as they are, and
 * the boot delay comes from BOOT_DELAY_MS.
 */
#include "PeltraxCedar.h"

#include "DeviceRegistrar.h"

namespace Peltrax::Devices {

namespace {

const DeviceRegistrar<PeltraxCedar> registrar(PeltraxPID(0x10));

} // namespace

PeltraxCedar::PeltraxCedar(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                           QObject *parent)
    : PeltraxDevice(QStringLiteral("Cedar"), std::move(descriptor), bridge, parent)
{}

DeviceDetail::Details *PeltraxCedar::fetchDetails()
{
    return getDetails();
}

int PeltraxCedar::expectedBootDelay() const
{
    // The base class waits this long on its reboot timer before it reports that reconnection
    // failed.
    return BOOT_DELAY_MS;
}

} // namespace Peltrax::Devices
