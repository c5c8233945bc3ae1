/*
 * Plugs one JuniperEmulator onto the EmulatedBus singleton under a HID identity, and fills a
 * DeviceDescriptor with the same path, IDs and serial, so that a factory or bridge built from the
 * descriptor opens this emulated device. The destructor clears the whole bus, dropping every
 * device plugged so far, not only this one, so device objects that talk over the bus must be
 * destroyed first. commands() drops the first two bytes of each logged report, and commandBytes
 * builds matching expectations.
 */
#pragma once

#include "DeviceDescriptor.h"
#include "EmulatedBus.h"
#include "JuniperEmulator.h"

#include <QSharedPointer>

// One emulated room switcher on the bus and the descriptor the discovery library would report.
struct JuniperFixture
{
    explicit JuniperFixture(const QString &path = QStringLiteral("/dev/hidraw-juniper0"),
                            const QString &serial = QStringLiteral("JNP00042"))
        : emulator(std::make_shared<KelvaraRig::JuniperEmulator>())
    {
        KelvaraRig::HidIdentity identity;
        identity.path = path;
        identity.vendorId = 0x2F8A;
        identity.productId = 0x21;
        identity.serialNumber = serial;
        identity.product = QStringLiteral("Juniper Room Switcher");
        identity.manufacturer = QStringLiteral("Peltrax");
        // The plugged device is kept for its log of received reports.
        device = KelvaraRig::EmulatedBus::instance().plug(identity, emulator);
        descriptor.hardwareLocationPath = QStringLiteral("PCIROOT(0)#USB(1)");
        descriptor.vendorID = identity.vendorId;
        descriptor.productID = identity.productId;
        descriptor.productName = identity.product;
        descriptor.serialNumber = serial;
        descriptor.hidPath = path;
    }
    ~JuniperFixture() { KelvaraRig::EmulatedBus::instance().clear(); }

    QSharedPointer<Peltrax::Devices::DeviceDescriptor> shared() const
    {
        // Each call makes a separate copy; later changes to descriptor do not reach it.
        return QSharedPointer<Peltrax::Devices::DeviceDescriptor>::create(descriptor);
    }

    // Command bytes (from byte 2) of every report the device received.
    QList<QByteArray> commands() const
    {
        QList<QByteArray> result;
        for (const QByteArray &report : device->receivedReports()) {
            result.append(report.mid(2));
        }
        return result;
    }

    std::shared_ptr<KelvaraRig::JuniperEmulator> emulator;
    std::shared_ptr<KelvaraRig::EmulatedHidDevice> device;
    Peltrax::Devices::DeviceDescriptor descriptor;
};

// Command bytes written as hexadecimal text, padded with zeros to length.
inline QByteArray commandBytes(const char *hex, int length = 62)
{
    QByteArray bytes = QByteArray::fromHex(hex);
    // Pads with zeros when shorter, and cuts when longer than length.
    bytes.resize(length, '\0');
    return bytes;
}
