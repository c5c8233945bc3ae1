/*
 * Test doubles for device discovery: a connection-events source that the test drives by hand, and
 * room switchers plugged onto the process-wide emulated bus together with the descriptors
 * discovery would report for them. The descriptor that add() returns carries the same serial and
 * hidPath as the identity of the emulated device it plugged, so a test can hand it to
 * FakeConnectionEvents and reach that emulator through the same path. The bus is shared state:
 * destroying EmulatedRoomSwitchers clears it.
 */
#pragma once

#include "DeviceDescriptor.h"
#include "DeviceFactory.h"
#include "DeviceWarehouse.h"
#include "EmulatedBus.h"
#include "IOperatingSystemConnectionEvents.h"
#include "JuniperEmulator.h"

#include <QMap>

#include <memory>

// Connection messages made by the test instead of the operating system.
class FakeConnectionEvents : public Peltrax::Infrastructure::IOperatingSystemConnectionEvents
{
public:
    // Returns whatever the test put in present, at the time it is asked.
    QList<Peltrax::Devices::DeviceDescriptor> enumerateAlreadyConnectedDevices() override { return present; }
    void plugIn(const Peltrax::Devices::DeviceDescriptor &descriptor)
    {
        // The first value is 0 for an arrival and 1 for a removal, as plugOut shows; the
        // descriptor should match one that add() produced if the device is to be found on the bus.
        emit deviceConnectionChanged({0, descriptor});
    }
    void plugOut(const Peltrax::Devices::DeviceDescriptor &descriptor)
    {
        emit deviceConnectionChanged({1, descriptor});
    }

    QList<Peltrax::Devices::DeviceDescriptor> present;
};

// Room switchers emulated on the bus, and the descriptors discovery would report for them.
struct EmulatedRoomSwitchers
{
    // Clears the whole singleton bus, not just the devices this object added, so two live fixtures
    // in one test would empty each other's bus.
    ~EmulatedRoomSwitchers() { KelvaraRig::EmulatedBus::instance().clear(); }

    Peltrax::Devices::DeviceDescriptor add(const QString &serial, quint16 productId = 0x21,
                                           bool inMakersBootloader = false)
    {
        // The path ties the emulated device to the descriptor's hidPath; for serial "A1" both are
        // "/dev/hidraw-A1".
        const QString path = QStringLiteral("/dev/hidraw-%1").arg(serial);
        KelvaraRig::HidIdentity identity;
        identity.path = path;
        identity.vendorId = 0x2F8A;
        identity.productId = productId;
        identity.serialNumber = serial;
        identity.product = QStringLiteral("Juniper Room Switcher");
        identity.manufacturer = QStringLiteral("Peltrax");
        auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        // Adding the same serial again replaces both map entries for it.
        devices[serial] = KelvaraRig::EmulatedBus::instance().plug(identity, emulator);
        emulators[serial] = emulator;
        return descriptor(serial, productId, inMakersBootloader);
    }

    // Static so a test can build the descriptor of a device it never plugged in; for serial "A1"
    // the location path is "PCIROOT(0)#USB(A1)".
    static Peltrax::Devices::DeviceDescriptor descriptor(const QString &serial, quint16 productId = 0x21,
                                                         bool inMakersBootloader = false)
    {
        Peltrax::Devices::DeviceDescriptor d;
        d.hardwareLocationPath = QStringLiteral("PCIROOT(0)#USB(%1)").arg(serial);
        d.vendorID = 0x2F8A;
        d.productID = productId;
        d.productName = QStringLiteral("Juniper Room Switcher");
        d.serialNumber = serial;
        d.hidPath = QStringLiteral("/dev/hidraw-%1").arg(serial);
        d.isOnPeltraxBootloaderMode = inMakersBootloader;
        return d;
    }

    QMap<QString, std::shared_ptr<KelvaraRig::JuniperEmulator>> emulators;
    QMap<QString, std::shared_ptr<KelvaraRig::EmulatedHidDevice>> devices;
};
