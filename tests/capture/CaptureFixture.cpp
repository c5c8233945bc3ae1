/*
 * Builds one emulated capture device. It plugs an emulator into the shared emulated HID bus under
 * a path unique to this fixture, then asks the device factory for the matching device object. That
 * object is null for a product id the factory does not know. The destructor undoes both steps. The
 * other members steer the emulator and turn its register-read log into short names that tests
 * compare with lists built by usb() and vp().
 */
#include "CaptureFixture.h"

#include "DeviceFactory.h"
#include "EmulatedBus.h"

#include <atomic>

using KelvaraRig::CaptureEmulator;

CaptureFixture::CaptureFixture(CaptureEmulator::Model model, quint16 productId, bool bootloaderMode,
                               const QString &hidSerialNumber)
    : m_emulator(std::make_shared<CaptureEmulator>(model))
{
    // A process-wide counter, atomic so that fixtures built on different threads still get
    // distinct paths and hardware locations.
    static std::atomic<int> next{0};
    const int index = next++;
    m_path = QStringLiteral("/dev/hidraw-capture-%1").arg(index);
    KelvaraRig::HidIdentity identity;
    identity.path = m_path;
    identity.vendorId = VENDOR_ID;
    identity.productId = productId;
    identity.serialNumber = hidSerialNumber;
    identity.product = QStringLiteral("Capture");
    identity.manufacturer = QStringLiteral("Peltrax");
    m_hid = KelvaraRig::EmulatedBus::instance().plug(identity, m_emulator);

    Peltrax::Devices::DeviceDescriptor descriptor;
    descriptor.hardwareLocationPath = QStringLiteral("pci-0000:00:14.0-usb-0:%1").arg(index);
    descriptor.vendorID = VENDOR_ID;
    descriptor.productID = productId;
    descriptor.productName = identity.product;
    descriptor.serialNumber = hidSerialNumber;
    descriptor.hidPath = m_path;
    descriptor.isOnBootloaderMode = bootloaderMode;
    // The parent is null because the fixture owns the device through the unique pointer.
    m_device.reset(Peltrax::Devices::DeviceFactory().create(descriptor, nullptr));
}

CaptureFixture::~CaptureFixture()
{
    // The device is deleted first, so it is gone before its HID path leaves the bus.
    m_device.reset();
    KelvaraRig::EmulatedBus::instance().unplug(m_path);
}

CaptureEmulator &CaptureFixture::emulator() const
{
    return *m_emulator;
}

KelvaraRig::EmulatedHidDevice &CaptureFixture::hid() const
{
    return *m_hid;
}

Peltrax::Devices::PeltraxDevice *CaptureFixture::device() const
{
    return m_device.get();
}

void CaptureFixture::setPortsPresent(int enabledInputs, int output)
{
    m_emulator->setUsbControllerRegister(24, quint8(enabledInputs));
    m_emulator->setUsbControllerRegister(11, quint8(output));
}

QStringList CaptureFixture::traffic() const
{
    QStringList names;
    // A USB-controller read of register 24 becomes U24, and a video-processor read of control 3,
    // register 0 becomes V3:0.
    for (const auto &read : m_emulator->registerReads()) {
        names.append(read.kind == CaptureEmulator::RegisterRead::UsbController
                         ? QStringLiteral("U%1").arg(read.reg)
                         : vp(read.control, read.reg));
    }
    return names;
}

void CaptureFixture::clearTraffic()
{
    m_emulator->clearRegisterReads();
    m_hid->clearLog();
}

QStringList CaptureFixture::usb(int first, int last)
{
    QStringList names;
    // Both ends are inclusive, so usb(207, 216) gives ten names. If first is above last, the list
    // is empty.
    for (int reg = first; reg <= last; ++reg) {
        names.append(QStringLiteral("U%1").arg(reg));
    }
    return names;
}

QString CaptureFixture::vp(int control, int reg)
{
    return QStringLiteral("V%1:%2").arg(control).arg(reg);
}
