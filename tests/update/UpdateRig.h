#pragma once

#include "BootloaderEmulator.h"
#include "EmulatedHidDevice.h"
#include "PeltraxDevice.h"

#include <QByteArray>
#include <QFileInfo>
#include <QObject>

#include <memory>

// An emulated room switcher with the maker's bootloader on the emulated bus, and its device object.
// The rig plays the discovery library's part: when the emulated device leaves the bus the device
// object is disconnected, and when it comes back the object takes the new descriptor and reconnects.
class UpdateRig : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *hidPath = "/dev/hidraw-update";

    explicit UpdateRig(bool inBootloader = false);
    ~UpdateRig() override;

    Peltrax::Devices::DeviceDescriptor descriptor(quint16 productId) const;
    // The update reports (byte 1 0xBB) the device received, in order.
    QList<QByteArray> updateReports() const;

    // A package holding image, written as dir/name.
    static QFileInfo writePackage(const QString &dir, const QByteArray &image,
                                  const QString &name = QStringLiteral("update.zip"));
    static QByteArray image(int size);

    std::shared_ptr<KelvaraRig::BootloaderEmulator> bootloader;
    std::shared_ptr<KelvaraRig::EmulatedHidDevice> hid;
    std::unique_ptr<Peltrax::Devices::PeltraxDevice, Peltrax::Devices::PeltraxDevice::Deleter> device;
};
