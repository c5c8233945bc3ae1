/*
 * Checks the Larch capture model, whose replies come from the interrupt endpoint rather than from
 * input reports. Tests pin the exact register-read sequence, which depends on the enable bits in
 * USB register 24 and the output flag in register 11. They also check the product, firmware and
 * per-port text derived from those reads. Further tests show that a failed read counts as all bits
 * set, and that repeated fetches update the same four port objects. They also show that a fetch on
 * another thread still creates ports on the device's thread, and that overlapping fetches each
 * keep the device for a whole run of 49 exchanges.
 */
#include "CaptureFixture.h"
#include "PeltraxLarch.h"

#include <QThread>
#include <QtTest>

#include <atomic>

using KelvaraRig::CaptureEmulator;
using Peltrax::DeviceDetail::IOVideo;

namespace {

constexpr quint16 larchId = 0x20;

// Collects each port's text in index order. The list holds the three inputs and the output alike.
QStringList portTexts(Peltrax::DeviceDetail::IOVideoDetails *ports)
{
    QStringList texts;
    for (qsizetype i = 0; i < ports->inputsCount(); ++i) {
        texts.append(ports->input(i)->toString());
    }
    return texts;
}

} // namespace

class TestLarch : public QObject
{
    Q_OBJECT

private slots:
    void traffic_data();
    void traffic();
    void productAndFirmware();
    void ports_data();
    void ports();
    void failedReads_data();
    void failedReads();
    void twoReadingsKeepThePorts();
    void firstReadOnAnotherThread();
    void overlappingReadsDoNotInterleave();
};

void TestLarch::traffic_data()
{
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("output");
    QTest::addColumn<QStringList>("ports");

    // Each USB-input run ends with its last register, 160 or 165, read a second time.
    const QStringList usb1 = CaptureFixture::usb(156, 160) + QStringList{"U160"};
    const QStringList usb2 = CaptureFixture::usb(161, 165) + QStringList{"U165"};
    const QStringList hdmi = CaptureFixture::usb(166, 169);
    const QStringList out = QStringList{"U11"} + CaptureFixture::usb(5, 10);
    QTest::newRow("everything present")
        << 0x07 << 1
        << QStringList{"U24"} + usb1 + QStringList{"U24"} + usb2 + QStringList{"U24"} + hdmi + out;
    // With nothing enabled only the gate reads remain: three of register 24 and one of register
    // 11.
    QTest::newRow("nothing present") << 0x00 << 0 << QStringList{"U24", "U24", "U24", "U11"};
    QTest::newRow("only USB input 2")
        << 0x02 << 0 << QStringList{"U24", "U24"} + usb2 + QStringList{"U24", "U11"};
}

void TestLarch::traffic()
{
    QFETCH(int, enabled);
    QFETCH(int, output);
    QFETCH(QStringList, ports);
    CaptureFixture fixture(CaptureEmulator::Model::Larch, larchId);
    QVERIFY(qobject_cast<Peltrax::Devices::PeltraxLarch *>(fixture.device()));
    fixture.setPortsPresent(enabled, output);
    fixture.device()->fetchDetails();

    const QStringList expected = CaptureFixture::usb(207, 216) + CaptureFixture::usb(148, 153) +
                                 CaptureFixture::usb(144, 147) + QStringList{"U13", "U0", "U1"} + ports;
    QCOMPARE(fixture.traffic(), expected);
    if (enabled == 0x07) {
        QCOMPARE(expected.size(), 49);
    }
    // One request per register, every reply read from the interrupt endpoint.
    QCOMPARE(fixture.hid().receivedCount(), expected.size());
    QCOMPARE(fixture.hid().interruptReadCount(), expected.size());
    QCOMPARE(fixture.hid().inputReportRequestCount(), 0);
}

void TestLarch::productAndFirmware()
{
    CaptureFixture fixture(CaptureEmulator::Model::Larch, larchId);
    auto *details = fixture.device()->fetchDetails();
    auto *product = details->product();
    QCOMPARE(product->type(), QStringLiteral("Larch"));
    QCOMPARE(product->serialNumber(), QStringLiteral("LRC2400077"));
    QCOMPARE(product->getMACAddress(), QStringLiteral("00:1A:2B:3C:4D:5E"));
    QCOMPARE(product->getIPAddress(), QStringLiteral("192.168.1.50"));
    Peltrax::DeviceDetail::Product reference;
    reference.setProductID(larchId);
    QCOMPARE(product->productID(), reference.productID());

    auto *firmware = details->firmware();
    QCOMPARE(firmware->USBSpeed(), QStringLiteral("USB 2.0"));
    QCOMPARE(firmware->USBControllerVersion(), QStringLiteral("1.9"));
    // Not read by this model.
    QCOMPARE(firmware->videoProcessorVersion(), QStringLiteral("0.0"));
    QCOMPARE(firmware->USBResolution(), QString());
    QCOMPARE(firmware->USBControllerSerialNumber(), QString());
    QCOMPARE(firmware->generationVersion(), QString());
    // The default registers enable every port, so this fetch makes the full 49 reads.
    QCOMPARE(fixture.emulator().registerReads().size(), 49);
}

void TestLarch::ports_data()
{
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("output");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("all") << 0x07 << 1
                         << QStringList{"1920x1080p MJPEG @30.00HZ", "1280x720p YUY2 @60.00HZ", "3840x2160p",
                                        "1920x1080p @59.94HZ"};
    QTest::newRow("USB input 2 disabled")
        << 0x05 << 1 << QStringList{"1920x1080p MJPEG @30.00HZ", "", "3840x2160p", "1920x1080p @59.94HZ"};
    QTest::newRow("only USB input 1, no output")
        << 0x01 << 0 << QStringList{"1920x1080p MJPEG @30.00HZ", "", "", ""};
    // The low three bits of 0xF8 are all zero, so no input is enabled, and output 0 leaves the
    // output empty too.
    QTest::newRow("bits above the masks ignored") << 0xF8 << 0 << QStringList{"", "", "", ""};
}

void TestLarch::ports()
{
    QFETCH(int, enabled);
    QFETCH(int, output);
    QFETCH(QStringList, texts);
    CaptureFixture fixture(CaptureEmulator::Model::Larch, larchId);
    fixture.setPortsPresent(enabled, output);
    auto *ports = fixture.device()->fetchDetails()->getIOVideoDetails();
    QCOMPARE(portTexts(ports), texts);
    const IOVideo::VideoDirection directions[] = {IOVideo::INPUT, IOVideo::INPUT, IOVideo::INPUT,
                                                  IOVideo::OUTPUT};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(ports->input(i)->direction(), directions[i]);
    }
    // The HDMI input carries no codec and no rate; the USB inputs carry both.
    QCOMPARE(ports->input(2)->codec().code, qint16(-1));
    QCOMPARE(ports->input(2)->framerate(), 0.0f);
}

void TestLarch::failedReads_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("output");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QStringList>("texts");

    // A failed read is -1: every bit set.
    QTest::newRow("enable register") << 24 << 0x00 << 1 << "00:1A:2B:3C:4D:5E"
                                     << QStringList{"1920x1080p MJPEG @30.00HZ", "1280x720p YUY2 @60.00HZ",
                                                    "3840x2160p", "1920x1080p @59.94HZ"};
    // Register 11 failing reads as non-zero, so the output counts as present.
    QTest::newRow("output register") << 11 << 0x00 << 0 << "00:1A:2B:3C:4D:5E"
                                     << QStringList{"", "", "", "1920x1080p @59.94HZ"};
    // Register 150 is the third MAC byte, so FF appears in the third position.
    QTest::newRow("MAC byte") << 150 << 0x00 << 0 << "00:1A:FF:3C:4D:5E" << QStringList{"", "", "", ""};
}

void TestLarch::failedReads()
{
    QFETCH(int, reg);
    QFETCH(int, enabled);
    QFETCH(int, output);
    QFETCH(QString, mac);
    QFETCH(QStringList, texts);
    CaptureFixture fixture(CaptureEmulator::Model::Larch, larchId);
    fixture.setPortsPresent(enabled, output);
    fixture.emulator().failUsbControllerRegister(quint8(reg));
    auto *details = fixture.device()->fetchDetails();
    QCOMPARE(details->product()->getMACAddress(), mac);
    QCOMPARE(portTexts(details->getIOVideoDetails()), texts);
}

void TestLarch::twoReadingsKeepThePorts()
{
    CaptureFixture fixture(CaptureEmulator::Model::Larch, larchId);
    auto *ports = fixture.device()->fetchDetails()->getIOVideoDetails();
    QCOMPARE(ports->inputsCount(), 4);
    QList<const IOVideo *> first;
    for (int i = 0; i < 4; ++i) {
        first.append(ports->input(i));
        QCOMPARE(first.at(i)->parent(), fixture.device());
    }

    // New formats on every port for the second reading.
    fixture.emulator().setUsbControllerRegisters(156, QByteArray::fromHex("050002d0"));
    // The low two bits are the codec and the bits above are the rate. (25 << 2) | 3 gives NV12 at
    // 25 Hz, and (50 << 2) | 2 gives H264 at 50 Hz.
    fixture.emulator().setUsbControllerRegister(160, (25 << 2) | 3);
    fixture.emulator().setUsbControllerRegister(165, (50 << 2) | 2);
    fixture.emulator().setUsbControllerRegisters(166, QByteArray::fromHex("07800438"));
    // Output registers 5 to 10 hold width 0x0f00 = 3840, height 0x0870 = 2160 and rate 0x1770 =
    // 6000 hundredths, which is 60 Hz. Larch stores width before height.
    fixture.emulator().setUsbControllerRegisters(5, QByteArray::fromHex("0f0008701770"));
    QSignalSpy changed(first.at(3), &IOVideo::videoInputChanged);
    fixture.device()->fetchDetails();

    QCOMPARE(ports->inputsCount(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(ports->input(i), first.at(i));
    }
    QCOMPARE(portTexts(ports), (QStringList{"1280x720p NV12 @25.00HZ", "1280x720p H264 @50.00HZ",
                                            "1920x1080p", "3840x2160p @60.00HZ"}));
    // Only the output port is watched, and its change signal fires once for the second fetch.
    QCOMPARE(changed.size(), 1);
}

void TestLarch::firstReadOnAnotherThread()
{
    CaptureFixture fixture(CaptureEmulator::Model::Larch, larchId);
    auto *device = fixture.device();
    auto *ports = device->getDetails()->getIOVideoDetails();
    // The device stays on the test thread, and only fetchDetails runs on the worker.
    std::unique_ptr<QThread> worker(QThread::create([device] { device->fetchDetails(); }));
    worker->start();
    QVERIFY(worker->wait(10000));

    // The registers were read on the worker; the ports appear on the device's thread.
    QCOMPARE(fixture.emulator().registerReads().size(), 49);
    // The ports are created on the device's thread only after the worker ends, so the count is
    // polled while events run.
    QTRY_COMPARE(ports->inputsCount(), qsizetype(4));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(ports->input(i)->parent(), device);
        QCOMPARE(ports->input(i)->thread(), device->thread());
    }
    QCOMPARE(ports->input(0)->toString(), QStringLiteral("1920x1080p MJPEG @30.00HZ"));
    QCOMPARE(device->getDetails()->product()->serialNumber(), QStringLiteral("LRC2400077"));
}

void TestLarch::overlappingReadsDoNotInterleave()
{
    CaptureFixture fixture(CaptureEmulator::Model::Larch, larchId);
    auto *device = fixture.device();
    // Each reader stays alive until both have read: a thread that has ended may pass its handle on
    // to the next one, and the log tells the readers apart by handle.
    std::atomic_int readers{0};
    const auto read = [device, &readers] {
        device->fetchDetails();
        ++readers;
        while (readers < 2)
            QThread::yieldCurrentThread();
    };
    std::unique_ptr<QThread> first(QThread::create(read));
    std::unique_ptr<QThread> second(QThread::create(read));
    first->start();
    second->start();
    QVERIFY(first->wait(10000));
    QVERIFY(second->wait(10000));

    // Each details read holds the device for all of its exchanges: the reports of the two threads
    // form two runs of 49.
    QList<Qt::HANDLE> writers;
    for (const auto &entry : fixture.hid().log()) {
        if (entry.direction == KelvaraRig::EmulatedHidDevice::Direction::Received) {
            writers.append(entry.thread);
        }
    }
    // Two fetches of 49 reports each.
    QCOMPARE(writers.size(), 98);
    QVERIFY(writers.first() != writers.last());
    QCOMPARE(writers.count(writers.first()), 49);
    // The second thread's first report sits at index 49. The only other writer therefore fills
    // indices 0 to 48, so its 49 reports all come before.
    QCOMPARE(writers.indexOf(writers.last()), 49);
    // Waits for the ports to appear on the device's thread after both fetches.
    QTRY_COMPARE(device->getDetails()->getIOVideoDetails()->inputsCount(), qsizetype(4));
}

QTEST_GUILESS_MAIN(TestLarch)
#include "tst_larch.moc"
