// What discovery found, as each library's own descriptor and HID record types: every value lands in
// the field of its name, whatever order the type declares its fields in.
#include "DeviceLookup.h"

#include <QtTest>

namespace Lookup = Kelvara::DeviceLogic::DeviceLookup;

namespace {

// A descriptor's fields in another order, with fields of the same type trading places, so that a
// fill by position would still compile.
struct ReorderedDescriptor
{
    QString serialNumber;
    quint16 productID = 0;
    quint16 vendorID = 0;
    QString hidPath;
    QString hardwareLocationPath;
    QString productName;
    bool isOnPeltraxBootloaderMode = false;
    bool isOnBootloaderMode = false;
};

struct ReorderedHidInfo
{
    QString serialNumber;
    QString productString;
    QString path;
};

} // namespace

class TestDeviceLookup : public QObject
{
    Q_OBJECT

private slots:
    void descriptorFieldsByName()
    {
        Lookup::FoundDevice found;
        found.hardwareLocationPath = QStringLiteral("pci-0000:00:14.0-usb-0:2");
        found.vendorID = 0x2F8A;
        found.productID = 0xFE;
        found.productName = QStringLiteral("Juniper");
        found.serialNumber = QStringLiteral("JU0001");
        found.hidPath = QStringLiteral("/dev/hidraw3");
        found.isOnBootloaderMode = false;
        found.isOnPeltraxBootloaderMode = true;

        const auto descriptor = Lookup::toDescriptor<ReorderedDescriptor>(found);
        QCOMPARE(descriptor.hardwareLocationPath, found.hardwareLocationPath);
        QCOMPARE(descriptor.vendorID, found.vendorID);
        QCOMPARE(descriptor.productID, found.productID);
        QCOMPARE(descriptor.productName, found.productName);
        QCOMPARE(descriptor.serialNumber, found.serialNumber);
        QCOMPARE(descriptor.hidPath, found.hidPath);
        QCOMPARE(descriptor.isOnBootloaderMode, false);
        QCOMPARE(descriptor.isOnPeltraxBootloaderMode, true);
    }

    void hidInfoFieldsByName()
    {
        const Lookup::HidInterface found{QStringLiteral("Juniper"), QStringLiteral("/dev/hidraw3"),
                                         QStringLiteral("JU0001")};
        const auto info = Lookup::toHidInfo<ReorderedHidInfo>(found);
        QCOMPARE(info.productString, found.productString);
        QCOMPARE(info.path, found.path);
        QCOMPARE(info.serialNumber, found.serialNumber);
    }
};

QTEST_GUILESS_MAIN(TestDeviceLookup)
#include "tst_devicelookup.moc"
