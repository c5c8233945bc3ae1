/*
 * Registers the Birch model for product ID 0x18; fetchDetails returns the Details as they are, and
 * the boot delay comes from BOOT_DELAY_MS.
 */
#include "PeltraxBirch.h"

#include "DeviceRegistrar.h"

namespace Peltrax::Devices {

namespace {

const DeviceRegistrar<PeltraxBirch> registrar(PeltraxPID(0x18));

} // namespace

PeltraxBirch::PeltraxBirch(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                           QObject *parent)
    : PeltraxDevice(QStringLiteral("Birch"), std::move(descriptor), bridge, parent)
{}

DeviceDetail::Details *PeltraxBirch::fetchDetails()
{
    return getDetails();
}

int PeltraxBirch::expectedBootDelay() const
{
    // The base class waits this long on its reboot timer before it reports that reconnection
    // failed.
    return BOOT_DELAY_MS;
}

} // namespace Peltrax::Devices
