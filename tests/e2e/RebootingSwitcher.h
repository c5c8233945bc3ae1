#pragma once

#include "BootloaderEmulator.h"
#include "JuniperEmulator.h"
#include "RigTestbed.h"
#include "UsbTestbed.h"

#include <QObject>
#include <QString>

#include <memory>

// A switcher that reboots on the rig: behind a hub of its own (where the rig's plugs never reach),
// in its normal firmware or in the maker's bootloader, with the firmware given. Its reboots take it
// off the bus and bring it back as udev reports them; with holdReturn, its return waits for
// returnNow, and with holdFirmwareReturn, a return in its normal firmware does.
struct RebootingSwitcher
{
    RebootingSwitcher(Kelvara::Testbed::UsbTestbed &testbed, Kelvara::Testbed::RigTestbed &rig,
                      const Kelvara::Testbed::EmulatedUsbDevice &base, const char *serial, int hub,
                      bool inBootloader,
                      std::shared_ptr<KelvaraRig::JuniperEmulator> firmware =
                          std::make_shared<KelvaraRig::JuniperEmulator>())
        : testbed(testbed), rig(rig),
          bootloader(std::make_shared<KelvaraRig::BootloaderEmulator>(std::move(firmware), inBootloader))
    {
        usb = base;
        usb.serialNumber = QString::fromLatin1(serial);
        usb.productName = QStringLiteral("Juniper %1").arg(usb.serialNumber);
        usb.port = QStringLiteral("1-9.%1").arg(hub);
        usb.hidrawNumber = 160 + hub;
        if (inBootloader)
            usb.productId = KelvaraRig::BootloaderEmulator::bootloaderProductId;
        plugged = rig.plug(usb, bootloader);
        bootloader->attach(plugged.hid);
        bootloader->setReturnDelay(10);
        QObject::connect(bootloader.get(), &KelvaraRig::BootloaderEmulator::leftBus, bootloader.get(),
                         [this] {
                             this->testbed.unplug(plugged.usb);
                             listed = false;
                         });
        QObject::connect(bootloader.get(), &KelvaraRig::BootloaderEmulator::returned, bootloader.get(),
                         [this](quint16 productId) {
                             returnedAs = productId;
                             const bool held =
                                 holdReturn || (holdFirmwareReturn &&
                                                productId == KelvaraRig::BootloaderEmulator::normalProductId);
                             if (!held)
                                 returnNow();
                         });
    }
    ~RebootingSwitcher()
    {
        QObject::disconnect(bootloader.get(), nullptr, nullptr, nullptr);
        if (listed)
            rig.unplug(plugged);
    }
    void returnNow()
    {
        Kelvara::Testbed::EmulatedUsbDevice back = usb;
        back.productId = returnedAs;
        plugged.usb = testbed.add(back);
        listed = true;
    }
    void unplug()
    {
        rig.unplug(plugged);
        listed = false;
    }

    Kelvara::Testbed::UsbTestbed &testbed;
    Kelvara::Testbed::RigTestbed &rig;
    std::shared_ptr<KelvaraRig::BootloaderEmulator> bootloader;
    Kelvara::Testbed::EmulatedUsbDevice usb;
    Kelvara::Testbed::RigTestbed::Device plugged;
    bool listed = true;
    bool holdReturn = false;
    bool holdFirmwareReturn = false;
    quint16 returnedAs = 0;
};
