#pragma once

#include "DeviceDescriptor.h"
#include "EmulatedBus.h"
#include "EmulatedHidDevice.h"

#include <QByteArray>
#include <QList>

#include <memory>

// One emulated device on the rig's bus and the descriptor the legacy event filter would report for
// it. Takes the bus device off again when it goes.
struct LegacyBusDevice
{
    LegacyBusDevice(std::shared_ptr<KelvaraRig::DevicePersonality> personality, quint16 productId,
                    const QString &serial, const QString &path = QStringLiteral("/dev/hidraw-legacy0"))
    {
        KelvaraRig::HidIdentity identity;
        identity.path = path;
        identity.vendorId = 0x2F8A;
        identity.productId = productId;
        identity.serialNumber = serial;
        identity.product = QStringLiteral("Peltrax %1").arg(productId, 2, 16, QLatin1Char('0'));
        identity.manufacturer = QStringLiteral("Peltrax");
        hid = KelvaraRig::EmulatedBus::instance().plug(identity, std::move(personality));
        descriptor.hardwareLocationPath = QStringLiteral("PCIROOT(0)#USB(%1)").arg(path.right(1));
        descriptor.vendorID = identity.vendorId;
        descriptor.productID = productId;
        descriptor.productName = identity.product;
        descriptor.serialNumber = serial;
        descriptor.hidPath = path;
    }
    ~LegacyBusDevice() { KelvaraRig::EmulatedBus::instance().unplug(descriptor.hidPath); }

    // Command bytes (from byte 2, after report ID and sequence) of every report received.
    QList<QByteArray> commands() const
    {
        QList<QByteArray> result;
        for (const QByteArray &report : hid->receivedReports()) {
            result.append(report.mid(2));
        }
        return result;
    }

    std::shared_ptr<KelvaraRig::EmulatedHidDevice> hid;
    Peltrax::Infrastructure::DeviceDescriptor descriptor;
};

// Command bytes written as hexadecimal text followed by text, padded with zeros to the 62 bytes
// after report ID and sequence.
inline QByteArray reportBytes(const char *hex, const QByteArray &text = {})
{
    QByteArray bytes = QByteArray::fromHex(hex) + text;
    bytes.resize(62, '\0');
    return bytes;
}
