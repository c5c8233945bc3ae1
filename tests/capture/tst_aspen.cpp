/*
 * Checks the Aspen capture model through a real device object over an emulated HID device. It pins
 * the exact order and count of register reads for one details fetch, and how raw register values
 * become firmware, product and HDMI-input text. Each test builds its own fixture, overrides
 * emulator registers, calls fetchDetails and compares the resulting details. Data-driven tests
 * pair register values with the expected strings. Further tests cover bootloader mode, which reads
 * nothing, and a second fetch that updates the existing port object in place.
 */
#include "CaptureFixture.h"
#include "PeltraxAspen.h"

#include <QtTest>

using KelvaraRig::CaptureEmulator;
using Peltrax::DeviceDetail::IOVideo;

namespace {

// Product id that makes the factory build a PeltraxAspen.
constexpr quint16 aspenId = 0x04;

} // namespace

class TestAspen : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryRegisterOnceInOrder();
    void firmwareAndProduct();
    void usbResolution_data();
    void usbResolution();
    void generation_data();
    void generation();
    void serialNumber_data();
    void serialNumber();
    void hdmiInput_data();
    void hdmiInput();
    void bootloaderModeReadsNothing();
    void secondReadReusesThePort();
};

void TestAspen::readsEveryRegisterOnceInOrder()
{
    CaptureFixture fixture(CaptureEmulator::Model::Aspen, aspenId);
    QVERIFY(qobject_cast<Peltrax::Devices::PeltraxAspen *>(fixture.device()));
    fixture.device()->fetchDetails();

    // Register 0 of control 3 is read twice in a row. The firmware test below relies on this to
    // take the major and minor parts from separate reads.
    const QString vpVersion = CaptureFixture::vp(3, 0);
    const QStringList expected = CaptureFixture::usb(207, 216) + CaptureFixture::usb(0, 1) +
                                 QStringList{vpVersion, vpVersion, "U12"} + CaptureFixture::usb(96, 99) +
                                 QStringList{"U13", "U38", "U39", "U2"} +
                                 QStringList{CaptureFixture::vp(3, 10), CaptureFixture::vp(3, 11),
                                             CaptureFixture::vp(3, 12), CaptureFixture::vp(3, 13)} +
                                 QStringList{"U9", "U10", CaptureFixture::vp(1, 7), "U2"};
    QCOMPARE(fixture.traffic(), expected);
    // The reads group as 10, 2, 3, 4, 4, 4 and 4, giving 31. USB register 2 appears twice.
    QCOMPARE(expected.size(), 31);
    // One request per register, every reply fetched as an input report.
    QCOMPARE(fixture.hid().receivedCount(), 31);
    QCOMPARE(fixture.hid().inputReportRequestCount(), 31);
    QCOMPARE(fixture.hid().interruptReadCount(), 0);
}

void TestAspen::firmwareAndProduct()
{
    CaptureFixture fixture(CaptureEmulator::Model::Aspen, aspenId);
    auto *details = fixture.device()->fetchDetails();
    // fetchDetails returns the same object that getDetails hands out, so the pointers kept below
    // see later fetches.
    QCOMPARE(details, fixture.device()->getDetails());

    auto *product = details->product();
    QCOMPARE(product->type(), QStringLiteral("Aspen"));
    QCOMPARE(product->serialNumber(), QStringLiteral("ASP2412345"));
    Peltrax::DeviceDetail::Product reference;
    reference.setProductID(aspenId);
    QCOMPARE(product->productID(), reference.productID());
    // Not read by this model.
    QCOMPARE(product->getMACAddress(), QString());
    QCOMPARE(product->getIPAddress(), QString());

    auto *firmware = details->firmware();
    QCOMPARE(firmware->USBControllerVersion(), QStringLiteral("2.7"));
    QCOMPARE(firmware->videoProcessorVersion(), QStringLiteral("3.1"));
    QCOMPARE(firmware->EDIDVersion(), 4);
    QCOMPARE(firmware->USBControllerSerialNumber(), QStringLiteral("1A2B3C4D"));
    QCOMPARE(firmware->USBSpeed(), QStringLiteral("USB 3.0"));
    QCOMPARE(firmware->USBResolution(), QStringLiteral("1920x1080 - YUY2"));
    QCOMPARE(firmware->generationVersion(), QStringLiteral("3.0 (S7)"));

    // The version nibbles come from two reads of one register: major from the first, minor from
    // the second. A register whose value changes in between shows that.
    fixture.emulator().setVideoProcessorRegister(3, 0, 0x5A);
    fixture.device()->fetchDetails();
    // Both reads now return 0x5A. The high nibble 5 comes from the first read and the low nibble
    // 0xA from the second, giving 5.10.
    QCOMPARE(firmware->videoProcessorVersion(), QStringLiteral("5.10"));

    // Speed keeps the two low bits; a failed read keeps -1 in the versions.
    fixture.emulator().setUsbControllerRegister(13, 0xFE);
    fixture.emulator().failUsbControllerRegister(0);
    fixture.emulator().failUsbControllerRegister(99);
    fixture.device()->fetchDetails();
    QCOMPARE(firmware->USBSpeed(), QStringLiteral("USB 2.0"));
    // 0xFE & 3 is 2, shown as USB 2.0. Register 0 failing turns the major part into -1 while the
    // minor 7 is unchanged. Register 99 failing shows as FF in the last byte of the serial read
    // from registers 96 to 99.
    QCOMPARE(firmware->USBControllerVersion(), QStringLiteral("-1.7"));
    QCOMPARE(firmware->USBControllerSerialNumber(), QStringLiteral("1A2B3CFF"));
}

void TestAspen::usbResolution_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QString>("text");

    QTest::newRow("1080 YUY2") << 1 << 2 << "1920x1080 - YUY2";
    QTest::newRow("code 4 reads I420 like 2") << 4 << 17 << "3840x2160 - I420";
    QTest::newRow("NV12, last resolution") << 3 << 19 << "2560x1440 - NV12";
    QTest::newRow("MJPG, first resolution") << 5 << 1 << "1280x720 - MJPG";
    // An out-of-range format 9 or resolution index 20 leaves its side of the " - " separator
    // empty, while the other side still resolves.
    QTest::newRow("unknown format") << 9 << 17 << "3840x2160 - ";
    QTest::newRow("unknown resolution") << 2 << 20 << " - I420";
    QTest::newRow("both zero") << 0 << 0 << " - ";
}

void TestAspen::usbResolution()
{
    QFETCH(int, format);
    QFETCH(int, resolution);
    QFETCH(QString, text);
    CaptureFixture fixture(CaptureEmulator::Model::Aspen, aspenId);
    fixture.emulator().setUsbControllerRegister(38, quint8(format));
    fixture.emulator().setUsbControllerRegister(39, quint8(resolution));
    QCOMPARE(fixture.device()->fetchDetails()->firmware()->USBResolution(), text);
}

void TestAspen::generation_data()
{
    QTest::addColumn<int>("reg2");
    QTest::addColumn<QString>("text");

    QTest::newRow("0x10") << 0x10 << "2.0";
    QTest::newRow("0x20") << 0x20 << "3.0 (S7)";
    // Any value other than 0x10 and 0x20, zero included, falls back to 1.0.
    QTest::newRow("0x30") << 0x30 << "1.0";
    QTest::newRow("0x00") << 0x00 << "1.0";
}

void TestAspen::generation()
{
    QFETCH(int, reg2);
    QFETCH(QString, text);
    CaptureFixture fixture(CaptureEmulator::Model::Aspen, aspenId);
    fixture.emulator().setUsbControllerRegister(2, quint8(reg2));
    QCOMPARE(fixture.device()->fetchDetails()->firmware()->generationVersion(), text);
}

void TestAspen::serialNumber_data()
{
    QTest::addColumn<QByteArray>("registers");
    QTest::addColumn<QString>("text");

    QTest::newRow("ten characters") << QByteArray("ASP2412345") << "ASP2412345";
    // Registers 207 to 216 hold up to ten bytes, and the first zero ends the text. Here the zero
    // is at offset 4, which is register 211. A zero in the first register gives an empty serial.
    QTest::newRow("zero in 211") << QByteArray("ASP2\0X2345", 10) << "ASP2";
    QTest::newRow("zero first") << QByteArray("\0SP2412345", 10) << "";
    // The bytes are decoded as UTF-8. Eight bytes of text are followed by two zeros, which are
    // dropped.
    QTest::newRow("UTF-8") << QByteArray("\xC3\xA9t\xC3\xA9-01\0\0", 10)
                           << QString::fromUtf8("\xC3\xA9t\xC3\xA9-01");
}

void TestAspen::serialNumber()
{
    QFETCH(QByteArray, registers);
    QFETCH(QString, text);
    CaptureFixture fixture(CaptureEmulator::Model::Aspen, aspenId);
    fixture.emulator().setUsbControllerRegisters(207, registers);
    QCOMPARE(fixture.device()->fetchDetails()->product()->serialNumber(), text);
}

void TestAspen::hdmiInput_data()
{
    // Video-processor registers 10 to 13 (control 3), USB registers 9 and 10, video-processor
    // register 7 (control 1), USB register 2.
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("generation");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QString>("text");

    // The rate is hundredths of a hertz, read big-endian from USB registers 9 and 10: 0x176a is
    // 5994, shown as 59.94HZ.
    const QByteArray rate5994 = QByteArray::fromHex("176a");
    // The four format bytes are height then width, big-endian. 0x021c is 540 lines and 0x0780 is
    // 1920, and 540 lines are reported as interlaced 1080.
    QTest::newRow("540 lines: interlaced 1080") << QByteArray::fromHex("021c0780") << rate5994 << 0x00 << 0x20
                                                << 1920 << 1080 << true << "1920x1080i @59.94HZ";
    QTest::newRow("half width, S7, below 1440: kept")
        << QByteArray::fromHex("021c0780") << rate5994 << 0x80 << 0x20 << 1920 << 1080 << true
        << "1920x1080i @59.94HZ";
    // Mode 0x80 marks half width. The width is doubled for generation 2.0. For S7 it is kept below
    // 1440 lines and doubled at 2160 lines.
    QTest::newRow("half width, 2.0: doubled") << QByteArray::fromHex("021c0780") << rate5994 << 0x80 << 0x10
                                              << 3840 << 1080 << true << "3840x1080i @59.94HZ";
    QTest::newRow("half width, S7, 2160 lines: doubled")
        << QByteArray::fromHex("08700780") << QByteArray::fromHex("0bb8") << 0x80 << 0x20 << 3840 << 2160
        << false << "3840x2160p @30.00HZ";
    QTest::newRow("240 lines") << QByteArray::fromHex("00f002d0") << QByteArray::fromHex("1770") << 0x00
                               << 0x20 << 720 << 480 << true << "720x480i @60.00HZ";
    QTest::newRow("288 lines") << QByteArray::fromHex("012002d0") << QByteArray::fromHex("1388") << 0x00
                               << 0x20 << 720 << 576 << true << "720x576i @50.00HZ";
    // 0x8438 with its top bit cleared is 0x0438, which is 1080 lines, progressive.
    QTest::newRow("top bit of the height masked")
        << QByteArray::fromHex("84380780") << QByteArray::fromHex("1770") << 0x00 << 0x20 << 1920 << 1080
        << false << "1920x1080p @60.00HZ";
    // All-zero format and rate give 0x0 and empty text.
    QTest::newRow("no signal") << QByteArray(4, '\0') << QByteArray(2, '\0') << 0x00 << 0x20 << 0 << 0
                               << false << "";
}

void TestAspen::hdmiInput()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, rate);
    QFETCH(int, mode);
    QFETCH(int, generation);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, interlaced);
    QFETCH(QString, text);

    CaptureFixture fixture(CaptureEmulator::Model::Aspen, aspenId);
    // Registers 10 to 13 of control 3 take the four format bytes in order.
    for (int i = 0; i < 4; ++i) {
        fixture.emulator().setVideoProcessorRegister(3, quint8(10 + i), quint8(format.at(i)));
    }
    fixture.emulator().setUsbControllerRegisters(9, rate);
    fixture.emulator().setVideoProcessorRegister(1, 7, quint8(mode));
    fixture.emulator().setUsbControllerRegister(2, quint8(generation));

    auto *ports = fixture.device()->fetchDetails()->getIOVideoDetails();
    QCOMPARE(ports->inputsCount(), 1);
    const IOVideo *port = ports->input(0);
    QCOMPARE(int(port->width()), width);
    QCOMPARE(int(port->height()), height);
    QCOMPARE(port->direction(), IOVideo::INPUT);
    // The codec code stays at -1 for the HDMI input.
    QCOMPARE(port->codec().code, qint16(-1));
    QCOMPARE(port->toString(), text);
    QCOMPARE(port->toString().contains(QLatin1Char('i')), interlaced);
}

void TestAspen::bootloaderModeReadsNothing()
{
    CaptureFixture fixture(CaptureEmulator::Model::Aspen, aspenId, true);
    auto *details = fixture.device()->fetchDetails();
    QCOMPARE(details->product()->type(), QStringLiteral("Aspen"));
    Peltrax::DeviceDetail::Product reference;
    reference.setProductID(aspenId);
    QCOMPARE(details->product()->productID(), reference.productID());
    QCOMPARE(details->product()->serialNumber(), QString());
    QCOMPARE(details->firmware()->USBResolution(), QString());
    QCOMPARE(details->firmware()->generationVersion(), QString());
    QCOMPARE(details->getIOVideoDetails()->inputsCount(), 0);
    // In bootloader mode only the type and product id are set, and the HID device is never even
    // opened.
    QCOMPARE(fixture.hid().receivedCount(), 0);
    QCOMPARE(fixture.hid().openCount(), 0);
}

void TestAspen::secondReadReusesThePort()
{
    CaptureFixture fixture(CaptureEmulator::Model::Aspen, aspenId);
    auto *ports = fixture.device()->fetchDetails()->getIOVideoDetails();
    const IOVideo *first = ports->input(0);
    // The port object is a child of the device.
    QCOMPARE(first->parent(), fixture.device());
    QCOMPARE(first->toString(), QStringLiteral("1920x1080p @60.00HZ"));

    fixture.emulator().setUsbControllerRegisters(9, QByteArray::fromHex("1388"));
    fixture.device()->fetchDetails();
    QCOMPARE(ports->inputsCount(), 1);
    // The second fetch updates the same port object in place. Only its rate changes, from 60 to 50
    // Hz, because 0x1388 is 5000.
    QCOMPARE(ports->input(0), first);
    QCOMPARE(first->toString(), QStringLiteral("1920x1080p @50.00HZ"));
}

QTEST_GUILESS_MAIN(TestAspen)
#include "tst_aspen.moc"
