/*
 * Plugs one emulated device into the shared emulated bus and builds the device object that talks
 * to it. It also keeps the object's connection state in step with the emulator, so the device
 * object sees the reboots. The constructor wires the emulator's leftBus and returned signals to a
 * disconnect and a reconnect. The static writePackage and image need no rig and make package files
 * and image bytes.
 */
#include "UpdateRig.h"

#include "ZipMaker.h"

#include "DeviceFactory.h"
#include "EmulatedBus.h"
#include "JuniperEmulator.h"

using KelvaraRig::BootloaderEmulator;
using Peltrax::Devices::DeviceDescriptor;
using Peltrax::Infrastructure::ConnectionState;

UpdateRig::UpdateRig(bool inBootloader)
{
    // The same product id goes into the emulated identity and into the first descriptor, so the
    // two agree on which mode the device starts in.
    const quint16 productId =
        inBootloader ? BootloaderEmulator::bootloaderProductId : BootloaderEmulator::normalProductId;
    bootloader =
        std::make_shared<BootloaderEmulator>(std::make_shared<KelvaraRig::JuniperEmulator>(), inBootloader);
    KelvaraRig::HidIdentity identity;
    identity.path = QString::fromLatin1(hidPath);
    identity.vendorId = 0x2B89;
    identity.productId = productId;
    identity.serialNumber = QStringLiteral("JNP123456");
    identity.product = QStringLiteral("Juniper");
    hid = KelvaraRig::EmulatedBus::instance().plug(identity, bootloader);
    bootloader->attach(hid);
    bootloader->setReturnDelay(10);

    device.reset(Peltrax::Devices::DeviceFactory().create(descriptor(productId), nullptr));

    connect(bootloader.get(), &BootloaderEmulator::leftBus, this,
            [this] { device->setConnectionState(ConnectionState(1)); });
    // The descriptor is replaced before the state change, with the product id the emulator came
    // back under, so the object reconnects already knowing which mode the device is in.
    connect(bootloader.get(), &BootloaderEmulator::returned, this, [this](quint16 productId) {
        device->updateDescriptor(descriptor(productId));
        device->setConnectionState(ConnectionState(0));
    });
}

UpdateRig::~UpdateRig()
{
    // The device object goes before the emulated device it was made for leaves the bus.
    device.reset();
    KelvaraRig::EmulatedBus::instance().unplug(QString::fromLatin1(hidPath));
}

DeviceDescriptor UpdateRig::descriptor(quint16 productId) const
{
    DeviceDescriptor descriptor;
    descriptor.hardwareLocationPath = QStringLiteral("pci-0000:00:14.0-usb-0:2:1.0");
    descriptor.vendorID = 0x2B89;
    descriptor.productID = productId;
    descriptor.productName = QStringLiteral("Juniper");
    descriptor.serialNumber = QStringLiteral("JNP123456");
    descriptor.hidPath = QString::fromLatin1(hidPath);
    descriptor.isOnPeltraxBootloaderMode = productId == BootloaderEmulator::bootloaderProductId;
    return descriptor;
}

QList<QByteArray> UpdateRig::updateReports() const
{
    QList<QByteArray> reports;
    for (const QByteArray &report : hid->receivedReports()) {
        // The size check keeps a one-byte report from being indexed past its end.
        if (report.size() > 1 && quint8(report[1]) == 0xBB)
            reports << report;
    }
    return reports;
}

QFileInfo UpdateRig::writePackage(const QString &dir, const QByteArray &image, const QString &name)
{
    const QString path = dir + QLatin1Char('/') + name;
    ZipMaker::write(path, ZipMaker::package(image));
    return QFileInfo(path);
}

QByteArray UpdateRig::image(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    // Seeding with the size makes each size give its own bytes, and two calls with the same size
    // give the same image, so a test can compare what the emulator installed.
    quint32 x = 0x12345678u ^ quint32(size);
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        // Only the top byte of each step is kept; for size 0 the loop never runs and the image is
        // empty.
        data[i] = char(x >> 24);
    }
    return data;
}
