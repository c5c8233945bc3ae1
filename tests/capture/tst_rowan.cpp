/*
 * Qt Test suite for the Rowan capture device, driven through CaptureFixture against the emulated
 * bus. It checks four things: the register reads one details fetch performs, the product and
 * firmware values, how port presence and register 160 become the two port texts, and that a second
 * fetch reuses the same port objects. Each test builds its own fixture, so register values set in
 * one test never reach another.
 */
#include "CaptureFixture.h"
#include "PeltraxRowan.h"

#include <QtTest>

using KelvaraRig::CaptureEmulator;
using Peltrax::DeviceDetail::IOVideo;

namespace {

// Product ID used to plug the emulated Rowan, and also the value whose stored form the product ID
// check compares against.
constexpr quint16 rowanId = 0x1E;

} // namespace

// QtTest runs the private slots in declaration order, and feeds each row of ports_data into ports.
class TestRowan : public QObject
{
    Q_OBJECT

private slots:
    void traffic();
    void productAndFirmware();
    void ports_data();
    void ports();
    void twoReadingsKeepThePorts();
};

void TestRowan::traffic()
{
    CaptureFixture fixture(CaptureEmulator::Model::Rowan, rowanId);
    QVERIFY(qobject_cast<Peltrax::Devices::PeltraxRowan *>(fixture.device()));
    fixture.device()->fetchDetails();

    // The list is compared in order, so the sequence of register reads is checked, not just the
    // set of them; register 160 appears both inside a range and again on its own.
    const QStringList expected = QStringList{"U0", "U1"} + CaptureFixture::usb(148, 153) +
                                 CaptureFixture::usb(144, 147) + QStringList{"U24"} +
                                 CaptureFixture::usb(156, 160) + QStringList{"U160", "U11"} +
                                 CaptureFixture::usb(5, 10);
    QCOMPARE(fixture.traffic(), expected);
    // Pins the list at 26 names: the five single names plus the four ranges must total this.
    QCOMPARE(expected.size(), 26);
    // The serial number is the HID interface's string, not a report.
    QCOMPARE(fixture.hid().receivedCount(), 26);
    // Each of the 26 register reads is one report received and one interrupt read, so no input
    // report is ever requested.
    QCOMPARE(fixture.hid().interruptReadCount(), 26);
    QCOMPARE(fixture.hid().inputReportRequestCount(), 0);
}

void TestRowan::productAndFirmware()
{
    // The last argument is the HID serial string the product must report unchanged.
    CaptureFixture fixture(CaptureEmulator::Model::Rowan, rowanId, false, QStringLiteral("RWN-000042"));
    auto *details = fixture.device()->fetchDetails();
    auto *product = details->product();
    QCOMPARE(product->type(), QStringLiteral("Rowan"));
    QCOMPARE(product->serialNumber(), QStringLiteral("RWN-000042"));
    QCOMPARE(product->getMACAddress(), QStringLiteral("0C:1D:2E:3F:4A:5B"));
    QCOMPARE(product->getIPAddress(), QStringLiteral("10.0.0.7"));
    Peltrax::DeviceDetail::Product reference;
    reference.setProductID(rowanId);
    // Compared through a reference Product, so the check holds whatever form setProductID stores
    // the ID in.
    QCOMPARE(product->productID(), reference.productID());

    auto *firmware = details->firmware();
    QCOMPARE(firmware->USBControllerVersion(), QStringLiteral("4.2"));
    // Only the version is read: the speed keeps its initial value.
    QCOMPARE(firmware->USBSpeed(), QStringLiteral("USB 0.0"));
    // Like the speed, the EDID version keeps its initial 0.
    QCOMPARE(firmware->EDIDVersion(), 0);
}

void TestRowan::ports_data()
{
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("reg160");
    QTest::addColumn<QStringList>("texts");

    // reg160 packs the frame rate above the low two bits: (25 << 2) | 3 = 103 gives NV12 at 25 Hz.
    QTest::newRow("both") << 0x01 << 1 << ((25 << 2) | 3)
                          << QStringList{"1280x720p NV12 @25.00HZ", "1920x1080p @50.00HZ"};
    QTest::newRow("rate 63, codec YUY2")
        << 0x01 << 1 << 0xFC << QStringList{"1280x720p YUY2 @63.00HZ", "1920x1080p @50.00HZ"};
    // 0xFE leaves bit 0 clear, so the input text is empty although every other bit is set.
    QTest::newRow("input disabled (only bit 0 counts)")
        << 0xFE << 1 << ((25 << 2) | 3) << QStringList{"", "1920x1080p @50.00HZ"};
    // (30 << 2) | 1 = 121 gives MJPEG at 30 Hz; output 0 empties the second text, while the
    // output's 1920x1080p @50 line elsewhere does not depend on reg160.
    QTest::newRow("no output") << 0x01 << 0 << ((30 << 2) | 1) << QStringList{"1280x720p MJPEG @30.00HZ", ""};
}

void TestRowan::ports()
{
    QFETCH(int, enabled);
    QFETCH(int, output);
    QFETCH(int, reg160);
    QFETCH(QStringList, texts);
    CaptureFixture fixture(CaptureEmulator::Model::Rowan, rowanId);
    fixture.setPortsPresent(enabled, output);
    // Set before fetchDetails, so the fetch reads this value.
    fixture.emulator().setUsbControllerRegister(160, quint8(reg160));
    auto *ports = fixture.device()->fetchDetails()->getIOVideoDetails();
    // Both ports exist whatever is present; absence shows only as an empty text.
    QCOMPARE(ports->inputsCount(), 2);
    QCOMPARE(ports->input(0)->toString(), texts.at(0));
    QCOMPARE(ports->input(1)->toString(), texts.at(1));
    QCOMPARE(ports->input(0)->direction(), IOVideo::INPUT);
    QCOMPARE(ports->input(1)->direction(), IOVideo::OUTPUT);
}

void TestRowan::twoReadingsKeepThePorts()
{
    CaptureFixture fixture(CaptureEmulator::Model::Rowan, rowanId);
    // The port list from the first fetch is kept and checked after the second one.
    auto *ports = fixture.device()->fetchDetails()->getIOVideoDetails();
    const IOVideo *input = ports->input(0);
    const IOVideo *output = ports->input(1);
    // With register 11 at 0, the output's text is empty on the next read.
    fixture.emulator().setUsbControllerRegister(11, 0);
    fixture.device()->fetchDetails();
    QCOMPARE(ports->inputsCount(), 2);
    // Pointer equality: the second fetch updates the existing IOVideo objects instead of replacing
    // them, so pointers held by callers stay valid.
    QCOMPARE(ports->input(0), input);
    QCOMPARE(ports->input(1), output);
    QCOMPARE(output->toString(), QString());
}

QTEST_GUILESS_MAIN(TestRowan)
#include "tst_rowan.moc"
