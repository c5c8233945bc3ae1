/*
 * Puts one emulated room switcher on the rig's bus, behind a BootloaderEmulator that wraps its
 * normal-mode JuniperEmulator and starts in either mode. The bootloader's leftBus and returned
 * signals become plugOut and plugIn calls on the fake connection events. Those calls use
 * descriptors built from the serial and the product id the switcher comes back with, so code under
 * test sees a reboot the way discovery would report it. descriptor() reads the current mode from
 * the bootloader, and the bus path follows from it.
 */
#pragma once

#include "BootloaderEmulator.h"
#include "ControllerFixture.h"
#include "EmulatedBus.h"
#include "JuniperEmulator.h"

#include <memory>

// A room switcher with the maker's bootloader on the emulated bus, whose departures and returns on
// a reboot reach the warehouse as discovery reports them.
struct DiscoveredSwitcher
{
    // normal is declared before bootloader, so it is built first and can be handed to it;
    // reordering those fields would pass it an empty pointer.
    DiscoveredSwitcher(FakeConnectionEvents &events, const QString &serial, bool inBootloader)
        : serial(serial), normal(std::make_shared<KelvaraRig::JuniperEmulator>()),
          bootloader(std::make_shared<KelvaraRig::BootloaderEmulator>(normal, inBootloader))
    {
        const Peltrax::Devices::DeviceDescriptor d = descriptor();
        KelvaraRig::HidIdentity identity;
        identity.path = d.hidPath;
        identity.vendorId = d.vendorID;
        identity.productId = d.productID;
        identity.serialNumber = serial;
        identity.product = d.productName;
        identity.manufacturer = QStringLiteral("Peltrax");
        // The bus device is plugged under the path of the descriptor for the starting mode, with
        // the bootloader as its personality.
        hid = KelvaraRig::EmulatedBus::instance().plug(identity, bootloader);
        // The bootloader gets its bus device only after the plug returns it.
        bootloader->attach(hid);
        bootloader->setReturnDelay(10);
        // events is captured by reference, so it must outlive the switcher. The connections are
        // tied to the bootloader and end with it.
        QObject::connect(bootloader.get(), &KelvaraRig::BootloaderEmulator::leftBus, bootloader.get(),
                         [&events, serial] { events.plugOut(EmulatedRoomSwitchers::descriptor(serial)); });
        QObject::connect(
            bootloader.get(), &KelvaraRig::BootloaderEmulator::returned, bootloader.get(),
            [&events, serial](quint16 productId) {
                // The product id it returns with decides whether the report says bootloader mode.
                events.plugIn(EmulatedRoomSwitchers::descriptor(
                    serial, productId, productId == KelvaraRig::BootloaderEmulator::bootloaderProductId));
            });
    }
    // This unplugs under the path of the descriptor for the mode the switcher is in now, not the
    // one it started in.
    ~DiscoveredSwitcher() { KelvaraRig::EmulatedBus::instance().unplug(descriptor().hidPath); }
    DiscoveredSwitcher(const DiscoveredSwitcher &) = delete;
    DiscoveredSwitcher &operator=(const DiscoveredSwitcher &) = delete;

    // What discovery reports for the switcher as it is now.
    Peltrax::Devices::DeviceDescriptor descriptor() const
    {
        const bool inBootloader = bootloader->inBootloader();
        return EmulatedRoomSwitchers::descriptor(serial,
                                                 inBootloader
                                                     ? KelvaraRig::BootloaderEmulator::bootloaderProductId
                                                     : KelvaraRig::BootloaderEmulator::normalProductId,
                                                 inBootloader);
    }

    const QString serial;
    const std::shared_ptr<KelvaraRig::JuniperEmulator> normal;
    const std::shared_ptr<KelvaraRig::BootloaderEmulator> bootloader;
    std::shared_ptr<KelvaraRig::EmulatedHidDevice> hid;
};
