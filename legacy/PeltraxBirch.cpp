/*
 * Device object for product ID 0x18 that reads nothing: getDetails returns the Details it was
 * built with, unchanged.
 */
#include "PeltraxBirch.h"

#include "DeviceRegistrar.h"

namespace Peltrax::Devices {

namespace {

const DeviceRegistrar<PeltraxBirch> registrar(PeltraxPID(0x18));

} // namespace

PeltraxBirch::PeltraxBirch(Infrastructure::DeviceDescriptor descriptor, QObject *parent)
    : PeltraxDevice(QStringLiteral("Birch"), std::move(descriptor), parent),
      m_details(new DeviceDetail::Details(this))
{}

DeviceDetail::Details *PeltraxBirch::getDetails()
{
    return m_details;
}

// The reboot timer's interval for this model.
int PeltraxBirch::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

} // namespace Peltrax::Devices
