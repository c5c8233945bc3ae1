#pragma once

#include "CaptureEmulator.h"
#include "EmulatedHidDevice.h"
#include "PeltraxDevice.h"

#include <QString>
#include <QStringList>

#include <memory>

// One emulated capture device on the bus and the device object the factory makes for it, over the
// real HID bridge and the substitute hidapi. Unplugged again when the fixture goes.
class CaptureFixture
{
public:
    static constexpr quint16 VENDOR_ID = 0x2B77;

    CaptureFixture(KelvaraRig::CaptureEmulator::Model model, quint16 productId, bool bootloaderMode = false,
                   const QString &hidSerialNumber = QStringLiteral("HID0001"));
    ~CaptureFixture();

    KelvaraRig::CaptureEmulator &emulator() const;
    KelvaraRig::EmulatedHidDevice &hid() const;
    Peltrax::Devices::PeltraxDevice *device() const;

    // Which ports the emulator shows: USB register 24, a bit for each enabled input, and register
    // 11, non-zero while an output is present.
    void setPortsPresent(int enabledInputs, int output);

    // The register reads since the last clear, as "U<register>" (USB controller) and
    // "V<control>:<register>" (video processor).
    QStringList traffic() const;
    void clearTraffic();

    // Names of a run of USB-controller reads, first to last, for expected traffic.
    static QStringList usb(int first, int last);
    static QString vp(int control, int reg);

private:
    std::shared_ptr<KelvaraRig::CaptureEmulator> m_emulator;
    std::shared_ptr<KelvaraRig::EmulatedHidDevice> m_hid;
    std::unique_ptr<Peltrax::Devices::PeltraxDevice> m_device;
    QString m_path;
};
