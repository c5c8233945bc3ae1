/*
 * Device object for product ID 0x10, tied in through the registrar, whose only own value is its 10
 * s boot delay.
 */
#include "PeltraxCedar.h"

#include "DeviceRegistrar.h"

namespace Peltrax::Devices {

namespace {

const DeviceRegistrar<PeltraxCedar> registrar(PeltraxPID(0x10));

} // namespace

PeltraxCedar::PeltraxCedar(Infrastructure::DeviceDescriptor descriptor, QObject *parent)
    : PeltraxDevice(QStringLiteral("Cedar"), std::move(descriptor), parent),
      m_details(new DeviceDetail::Details(this))
{}

// The same object on every call, with no lock taken.
DeviceDetail::Details *PeltraxCedar::getDetails()
{
    return m_details;
}

int PeltraxCedar::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

} // namespace Peltrax::Devices
