/*
 * Checks the legacy device models that DeviceFactory builds from descriptors, each talking through
 * LegacyBusDevice to an emulated HID device on the rig's bus. Each test creates a device, drives
 * it through register, UART, GPIO, descriptor and connection-state calls, then counts what the
 * emulated device saw (reports by command byte, opens, closes, reads) to tell which path the model
 * took. QuickRebootDevice stands in for a concrete model with a 50 ms boot delay, so reconnection
 * waits end within a test, and it exposes member addresses and the bridge's open state. The
 * worker-thread test bounds how long a read of a silent device that goes away can block.
 */
#include "CaptureEmulator.h"
#include "DeviceFactory.h"
#include "JuniperEmulator.h"
#include "LegacyBusDevice.h"
#include "PeltraxAspen.h"
#include "PeltraxJuniper.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Peltrax::Devices;
using Peltrax::DeviceDetail::IOVideo;
using Peltrax::Infrastructure::ConnectionState;
using Peltrax::Infrastructure::DeviceDescriptor;

namespace {

// setConnectionState with 0 raises deviceConnected and with 1 deviceDisconnected, as
// connectionState checks.
constexpr auto connected = ConnectionState(0);
constexpr auto disconnected = ConnectionState(1);

// A device that waits 50 ms for a reboot, and shows where its members lie.
class QuickRebootDevice : public PeltraxDevice
{
public:
    explicit QuickRebootDevice(DeviceDescriptor descriptor)
        : PeltraxDevice(QStringLiteral("Quick"), std::move(descriptor))
    {}
    Peltrax::DeviceDetail::Details *getDetails() override { return &m_details; }
    // 50 ms instead of a real model's tens of seconds (45000 for Larch), so the reconnection wait
    // in connectionState runs out well inside the test's 1000 ms.
    int expectedBootDelay() const override { return 50; }
    // These are addresses only, compared by bridgeIsDestroyedBeforeTheDescriptorItReads to check
    // member order.
    const void *descriptorAddress() const { return &descriptor(); }
    const void *bridgeAddress() const { return &bridge(); }
    bool isOpen() const { return bridge().isOpen(); }

private:
    Peltrax::DeviceDetail::Details m_details;
};

// Builds with no parent and takes ownership. The result is null for product IDs the factory has no
// model for, as the factory test expects for 0xFE and 0x99.
std::unique_ptr<PeltraxDevice> create(const DeviceDescriptor &descriptor)
{
    DeviceFactory factory;
    return std::unique_ptr<PeltraxDevice>(factory.create(descriptor, nullptr));
}

// Without reading the device again, which getDetails() does.
QStringList videoTexts(Peltrax::DeviceDetail::Details *details)
{
    // Walks inputs 0 to inputsCount()-1 and collects each port's formatted text, keeping empty
    // texts in place.
    QStringList texts;
    auto *ports = details->getIOVideoDetails();
    for (qsizetype i = 0; i < ports->inputsCount(); ++i) {
        texts.append(ports->input(i)->videoInfo());
    }
    return texts;
}

} // namespace

class TestLegacyDeviceModels : public QObject
{
    Q_OBJECT

private slots:
    void factory_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("bootDelay");
        QTest::addColumn<bool>("interrupt");
        // Each row gives a product ID, the model type, its boot delay in ms, and whether replies
        // come by interrupt reads (true) or as fetched input reports (false).
        QTest::newRow("Larch") << 0x20 << "Larch" << 45000 << true;
        QTest::newRow("Aspen") << 0x04 << "Aspen" << 10000 << false;
        QTest::newRow("Birch") << 0x18 << "Birch" << 10000 << false;
        QTest::newRow("Cedar") << 0x10 << "Cedar" << 10000 << false;
        QTest::newRow("Rowan") << 0x1E << "Rowan" << 40000 << true;
        QTest::newRow("Juniper") << 0x21 << "Juniper" << 30000 << true;
        QTest::newRow("maker's bootloader") << 0xFE << QString() << 0 << false;
        QTest::newRow("unknown") << 0x99 << QString() << 0 << false;
    }
    void factory()
    {
        QFETCH(int, productId);
        QFETCH(QString, type);
        // A generic report-answering personality is enough here, since only the model type and the
        // reply path are checked.
        LegacyBusDevice rig(std::make_shared<KelvaraRig::ReportProtocolPersonality>(), quint16(productId),
                            QStringLiteral("SN1"));
        const auto device = create(rig.descriptor);
        if (type.isEmpty()) {
            QVERIFY(device == nullptr);
            return;
        }
        QVERIFY(device != nullptr);
        QCOMPARE(device->type(), type);
        QTEST(device->expectedBootDelay(), "bootDelay");
        QCOMPARE(device->parent(), nullptr);
        // The reply path the model chose: interrupt reads or fetched input reports.
        device->getUSBControllerRegister(DeviceRegisters(1));
        QFETCH(bool, interrupt);
        // Exactly one of the two counters moves, so a model uses one reply path and never mixes
        // the two for this read.
        QCOMPARE(rig.hid->interruptReadCount() > 0, interrupt);
        QCOMPARE(rig.hid->inputReportRequestCount() > 0, !interrupt);
    }

    void juniperReadsRegistersOnly()
    {
        auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        for (int i = 0; i < 6; ++i) {
            emulator->setUsbControllerRegister(quint8(148 + i), quint8(0xA0 + i));
        }
        const quint8 ip[] = {10, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            emulator->setUsbControllerRegister(quint8(144 + i), ip[i]);
        }
        // Register 13 at 0x03 comes back as "USB 3.0", and registers 0 and 1 as controller version
        // "5.8".
        emulator->setUsbControllerRegister(13, 0x03);
        emulator->setUsbControllerRegister(0, 5);
        emulator->setUsbControllerRegister(1, 8);
        LegacyBusDevice rig(emulator, 0x21, QStringLiteral("JU0042"));
        const auto device = create(rig.descriptor);
        QVERIFY(qobject_cast<PeltraxJuniper *>(device.get()));

        auto *details = device->property("details").value<Peltrax::DeviceDetail::Details *>();
        QVERIFY(details != nullptr);
        QCOMPARE(details->product()->type(), "Juniper");
        QCOMPARE(details->product()->serialNumber(), "JU0042");
        QCOMPARE(details->product()->productID(), "0X21");
        QCOMPARE(details->product()->getMACAddress(), "A0:A1:A2:A3:A4:A5");
        QCOMPARE(details->product()->getIPAddress(), "10.1.2.3");
        QCOMPARE(details->firmware()->USBSpeed(), "USB 3.0");
        QCOMPARE(details->firmware()->USBControllerVersion(), "5.8");
        QCOMPARE(details->getIOVideoDetails()->inputsCount(), 0);
        // Register reads only: no text command, no UART read.
        QCOMPARE(rig.hid->receivedCount(0x0A) + rig.hid->receivedCount(0x0B) + rig.hid->receivedCount(0x15),
                 0);
        // Thirteen register reads (command 0x09): six for the MAC, four for the IP, one for speed
        // and two for the version.
        QCOMPARE(rig.hid->receivedCount(0x09), 13);
    }

    void aspenDetailsAppendAPortEachRead()
    {
        auto emulator =
            std::make_shared<KelvaraRig::CaptureEmulator>(KelvaraRig::CaptureEmulator::Model::Aspen);
        LegacyBusDevice rig(emulator, 0x04, QStringLiteral("HID0001"));
        const auto device = create(rig.descriptor);
        auto *details = device->getDetails();
        QCOMPARE(details->product()->type(), "Aspen");
        // The serial comes from the emulator's register data, not from the descriptor's HID serial
        // HID0001.
        QCOMPARE(details->product()->serialNumber(), "ASP2412345");
        QCOMPARE(details->firmware()->USBControllerVersion(), "2.7");
        QCOMPARE(details->firmware()->videoProcessorVersion(), "3.1");
        QCOMPARE(details->firmware()->EDIDVersion(), 4);
        QCOMPARE(details->firmware()->USBControllerSerialNumber(), "1A2B3C4D");
        QCOMPARE(details->firmware()->USBSpeed(), "USB 3.0");
        QCOMPARE(details->firmware()->USBResolution(), "1920x1080 - YUY2");
        QCOMPARE(details->firmware()->generationVersion(), "3.0 (S7)");
        QCOMPARE(videoTexts(details), QStringList{"1920x1080p @60.00HZ"});
        // The same 31 register reads, in the same order, as the current Aspen.
        QCOMPARE(emulator->registerReads().size(), 31);

        // Each reading appends its port again, behind the first: kept as this library has it.
        device->getDetails();
        // On the second read the first port stays, and a new, distinct port object follows it with
        // the device as its Qt parent.
        QCOMPARE(videoTexts(details), (QStringList{"1920x1080p @60.00HZ", "1920x1080p @60.00HZ"}));
        QVERIFY(details->getIOVideoDetails()->input(0) != details->getIOVideoDetails()->input(1));
        QCOMPARE(details->getIOVideoDetails()->input(1)->parent(), device.get());
    }

    void aspenInterlacedInput()
    {
        auto emulator =
            std::make_shared<KelvaraRig::CaptureEmulator>(KelvaraRig::CaptureEmulator::Model::Aspen);
        // The height registers hold 0x021C = 540 lines. The model marks the input interlaced and
        // reports 1080, twice the register value.
        emulator->setVideoProcessorRegister(3, 10, 0x02); // height 540
        emulator->setVideoProcessorRegister(3, 11, 0x1C);
        LegacyBusDevice rig(emulator, 0x04, QStringLiteral("HID0001"));
        const auto device = create(rig.descriptor);
        auto *details = device->getDetails();
        const IOVideo *port = details->getIOVideoDetails()->input(0);
        QVERIFY(port->isInterlaced());
        QCOMPARE(port->height(), quint16(1080));
        QCOMPARE(videoTexts(details).first(), "1920x1080i @60.00HZ");
    }

    void larchFourPorts()
    {
        LegacyBusDevice rig(
            std::make_shared<KelvaraRig::CaptureEmulator>(KelvaraRig::CaptureEmulator::Model::Larch), 0x20,
            QStringLiteral("HID0002"));
        const auto device = create(rig.descriptor);
        auto *details = device->getDetails();
        QCOMPARE(details->product()->serialNumber(), "LRC2400077");
        QCOMPARE(details->product()->getMACAddress(), "00:1A:2B:3C:4D:5E");
        QCOMPARE(details->product()->getIPAddress(), "192.168.1.50");
        QCOMPARE(details->firmware()->USBSpeed(), "USB 2.0");
        QCOMPARE(details->firmware()->USBControllerVersion(), "1.9");
        // Four inputs. A port without a rate or codec shows only its size and scan, as
        // "3840x2160p" does.
        QCOMPARE(videoTexts(details), (QStringList{"1920x1080p MJPEG @30.00HZ", "1280x720p YUY2 @60.00HZ",
                                                   "3840x2160p", "1920x1080p @59.94HZ"}));
        // The last entry in the inputs list has the output direction.
        QCOMPARE(details->getIOVideoDetails()->input(3)->direction(), IOVideo::OUTPUT);
    }

    void bootloaderModes()
    {
        LegacyBusDevice rig(std::make_shared<KelvaraRig::ReportProtocolPersonality>(), 0x21,
                            QStringLiteral("HIDSN"));
        // In the maker's bootloader the device takes the descriptor's serial as given and never
        // opens the HID node.
        DeviceDescriptor maker = rig.descriptor;
        maker.serialNumber = QStringLiteral("JU0007");
        maker.isOnPeltraxBootloaderMode = true;
        const auto inMakers = create(maker);
        QCOMPARE(inMakers->serialNumber(), "JU0007");
        QCOMPARE(rig.hid->openCount(), 0);

        DeviceDescriptor chip = rig.descriptor;
        chip.isOnBootloaderMode = true;
        // In the chip's bootloader the unique ID is the hardware location, register reads return 0
        // and UART writes fail, with no report sent. Only GPIO (command 0x13) goes out.
        const auto inChips = create(chip);
        QCOMPARE(inChips->uniqueID(), chip.hardwareLocationPath);
        QCOMPARE(inChips->getUSBControllerRegister(DeviceRegisters(0)), 0);
        QString text = QStringLiteral("STATUS");
        QVERIFY(!inChips->writeUARTCommand(&text));
        QCOMPARE(rig.hid->receivedCount(), 0);
        // GPIO reaches the device in every mode.
        QVERIFY(inChips->setGpio(3, true));
        QCOMPARE(rig.hid->receivedCount(0x13), 1);
    }

    void connectionState()
    {
        LegacyBusDevice rig(std::make_shared<KelvaraRig::ReportProtocolPersonality>(), 0x21,
                            QStringLiteral("QK01"));
        QuickRebootDevice device(rig.descriptor);
        QSignalSpy up(&device, &PeltraxDevice::deviceConnected);
        QSignalSpy down(&device, &PeltraxDevice::deviceDisconnected);
        QSignalSpy failed(&device, &PeltraxDevice::deviceReconnectionFailed);

        device.setConnectionState(connected);
        // Connecting emits deviceConnected with the serial. No failure follows, since no
        // disconnection started a wait.
        QCOMPARE(up.size(), 1);
        QCOMPARE(up.first().first().toString(), "QK01");
        QVERIFY(!failed.wait(150));

        // Two disconnections in a row: one wait, from the second, with the identity the device keeps
        // (its node may show another device's string by now).
        device.getUSBControllerRegister(DeviceRegisters(0));
        device.setConnectionState(disconnected);
        // 30 ms into the first wait, the second disconnection starts the only wait that fires. The
        // failure therefore comes at least the 50 ms boot delay after it, checked with a few ms of
        // slack at 45.
        QTest::qWait(30);
        QElapsedTimer second;
        second.start();
        device.setConnectionState(disconnected);
        // The node's serial changes after the second disconnection, so a failure carrying QK01
        // proves the device reports the identity it kept.
        auto identity = rig.hid->identity();
        identity.serialNumber = QStringLiteral("QK02");
        rig.hid->setIdentity(identity);
        QVERIFY(failed.wait(1000));
        QVERIFY(second.elapsed() >= 45);
        QCOMPARE(failed.first().first().toString(), "QK01");
        QVERIFY(!failed.wait(150));
        // One failure for the two disconnections, while deviceDisconnected fired for each.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(down.size(), 2);
        QVERIFY(!device.isConnected());

        // Back before the wait runs out: no failure.
        device.setConnectionState(disconnected);
        // Reconnecting within the 50 ms cancels the pending wait, so no failure is emitted.
        device.setConnectionState(connected);
        QVERIFY(!failed.wait(150));
        QVERIFY(device.isConnected());
    }

    void disconnectionClosesTheDevice()
    {
        LegacyBusDevice rig(std::make_shared<KelvaraRig::ReportProtocolPersonality>(), 0x21,
                            QStringLiteral("QK03"));
        QuickRebootDevice device(rig.descriptor);
        device.getUSBControllerRegister(DeviceRegisters(0));
        // The first register read opens the node once. Disconnection must close it, leaving the
        // bridge closed.
        QCOMPARE(rig.hid->openCount(), 1);
        device.setConnectionState(disconnected);
        QCOMPARE(rig.hid->closeCount(), 1);
        QVERIFY(!device.isOpen());
    }

    void bridgeIsDestroyedBeforeTheDescriptorItReads()
    {
        // Members of one access section lie in declaration order and are destroyed in reverse.
        QuickRebootDevice device(DeviceDescriptor{});
        // A lower descriptor address means the descriptor was declared first, so it outlives the
        // bridge during destruction.
        QVERIFY(device.descriptorAddress() < device.bridgeAddress());
    }

    void updateDescriptor()
    {
        LegacyBusDevice rig(std::make_shared<KelvaraRig::JuniperEmulator>(), 0x21, QStringLiteral("JU0009"));
        const auto device = create(rig.descriptor);
        QSignalSpy changed(device.get(), &PeltraxDevice::detailsChanged);
        DeviceDescriptor update = rig.descriptor;
        update.hardwareLocationPath = QStringLiteral("PCIROOT(0)#USB(7)");
        update.hidPath = QStringLiteral("/dev/hidraw-other");

        // Marked, it keeps what it knows of itself and reads nothing, but talks through the new node
        // and is on its port.
        LegacyBusDevice moved(std::make_shared<KelvaraRig::JuniperEmulator>(), 0x21, QStringLiteral("JU0009"),
                              update.hidPath);
        // While marked, updateDescriptor takes the new location and node but keeps the serial,
        // emits no detailsChanged and sends nothing. The next register read goes only to the new
        // node.
        device->markDeviceForSpecialCaseReboot(true);
        device->updateDescriptor(update);
        QCOMPARE(device->hardwareLocationPath(), "PCIROOT(0)#USB(7)");
        QCOMPARE(device->uniqueID(), "JU0009");
        QCOMPARE(changed.size(), 0);
        QCOMPARE(moved.hid->receivedCount(), 0);
        QVERIFY(device->getUSBControllerRegister(DeviceRegisters(144)) >= 0);
        QCOMPARE(moved.hid->receivedCount(0x09), 1);
        QCOMPARE(rig.hid->receivedCount(), 0);

        // Once unmarked, the update is taken along with the maker's bootloader flag, while the
        // unique ID stays JU0009. The device is read again through the old node and emits
        // detailsChanged once.
        device->markDeviceForSpecialCaseReboot(false);
        update.hidPath = rig.descriptor.hidPath;
        update.hardwareLocationPath = rig.descriptor.hardwareLocationPath;
        update.serialNumber = QStringLiteral("OTHER");
        update.isOnPeltraxBootloaderMode = true;
        device->updateDescriptor(update);
        // The HID path, location, IDs and flags are taken, not the serial number; the device is read
        // again all the same.
        QCOMPARE(device->hardwareLocationPath(), rig.descriptor.hardwareLocationPath);
        QCOMPARE(device->uniqueID(), "JU0009");
        QVERIFY(device->isOnPeltraxBootloaderMode());
        QCOMPARE(changed.size(), 1);
        QVERIFY(rig.hid->receivedCount(0x09) > 0);

        // A descriptor carrying the chip bootloader flag changes only the location. The flag is
        // not taken and no detailsChanged follows.
        DeviceDescriptor chip = update;
        chip.isOnBootloaderMode = true;
        chip.hardwareLocationPath = QStringLiteral("PCIROOT(0)#USB(8)");
        device->updateDescriptor(chip);
        QCOMPARE(device->hardwareLocationPath(), "PCIROOT(0)#USB(8)");
        QVERIFY(!device->isOnBootloaderMode());
        QCOMPARE(changed.size(), 1);
    }

    void readAllUARTCommandOfASilentDevice_data()
    {
        QTest::addColumn<unsigned>("reads");
        QTest::addColumn<int>("expected");
        // Expected counts of UART reads (0x0B) for a device that stays silent for 1000 reads. A
        // requested count of 0 still stops at REPLY_READ_LIMIT.
        QTest::newRow("three") << 3u << 3;
        QTest::newRow("one") << 1u << 1;
        QTest::newRow("unbounded count, bounded all the same") << 0u << int(PeltraxDevice::REPLY_READ_LIMIT);
    }
    void readAllUARTCommandOfASilentDevice()
    {
        auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        emulator->setSilentReads(1000);
        LegacyBusDevice rig(emulator, 0x21, QStringLiteral("JU0010"));
        const auto device = create(rig.descriptor);
        QFETCH(unsigned, reads);
        QFETCH(int, expected);
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(device->readAllUARTCommand(reads), QString());
        QCOMPARE(rig.hid->receivedCount(0x0B), expected);
        // Each empty read waits EMPTY_READ_WAIT_MS, so three reads take at least three waits.
        QVERIFY(elapsed.elapsed() >= expected * PeltraxDevice::EMPTY_READ_WAIT_MS);
    }

    void workersReadOfAnAwayDeviceReturnsAtOnce_data()
    {
        QTest::addColumn<bool>("awayBefore");
        QTest::newRow("away when the read starts") << true;
        QTest::newRow("goes away during the read") << false;
    }

    // A worker reads a switcher that answers nothing. Away, the switcher has no node and each read
    // fails at once: the read returns within one read, so a host that joins the worker on
    // deviceDisconnected holds its thread that long, not for every read left.
    void workersReadOfAnAwayDeviceReturnsAtOnce()
    {
        QFETCH(bool, awayBefore);
        auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        // 1 << 20 silent reads outlast REPLY_READ_LIMIT, so no reply ever ends the read early.
        emulator->setSilentReads(1 << 20);
        LegacyBusDevice rig(emulator, 0x21, QStringLiteral("JU0011"));
        // A third of what the reads left would take; a machine busy elsewhere can only add time, so
        // the bound gets up to three tries.
        constexpr qint64 bound = PeltraxDevice::REPLY_READ_LIMIT * PeltraxDevice::EMPTY_READ_WAIT_MS / 3;
        qint64 waited = 0;
        // After the first try, the loop tries again only while the last try reached the bound, up
        // to three tries. It stops at the first try that finishes under it.
        for (int tries = 0; tries < 3 && (tries == 0 || waited >= bound); ++tries) {
            const auto device = create(rig.descriptor);
            if (awayBefore)
                device->setConnectionState(disconnected);
            const int readsBefore = rig.hid->receivedCount(0x0B);
            QString reply = QStringLiteral("not read");
            std::unique_ptr<QThread> worker(
                QThread::create([&device, &reply] { reply = device->readAllUARTCommand(0); }));
            QElapsedTimer timer;
            if (awayBefore) {
                timer.start();
                worker->start();
            } else {
                worker->start();
                // Waits until the worker has sent at least one read, so the timer covers only the
                // time after the device goes away.
                QTRY_VERIFY(rig.hid->receivedCount(0x0B) > readsBefore);
                timer.start();
                device->setConnectionState(disconnected);
            }
            // 30 s only guards against a hung worker; the bound below is the real check.
            QVERIFY(worker->wait(30000));
            waited = timer.elapsed();
            // A read that ends because the device left returns empty text, replacing the "not
            // read" marker.
            QCOMPARE(reply, QString());
            if (awayBefore)
                QCOMPARE(rig.hid->receivedCount(0x0B), readsBefore);
        }
        QVERIFY2(waited < bound, qPrintable(QStringLiteral("%1 ms").arg(waited)));
    }

    void webToken()
    {
        QuickRebootDevice device(DeviceDescriptor{});
        QVERIFY(device.getWebToken().isEmpty());
        // The explicit length keeps the embedded zero byte and 0xFF, and the token must come back
        // byte for byte.
        const QByteArray token("\x00\x01token\xff", 8);
        device.saveWebToken(token);
        QCOMPARE(device.getWebToken(), token);
    }

    void applySerialNumber_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("sent");
        // The serial is sent only when it has 1 to 32 ASCII characters and no line end. Any other
        // serial is refused with a warning, and nothing reaches the device.
        QTest::newRow("plain") << "JU12345678" << true;
        QTest::newRow("32 characters") << QString(32, QLatin1Char('J')) << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("33 characters") << QString(33, QLatin1Char('J')) << false;
        QTest::newRow("line end and a second command") << "JU1\r\nREBOOT" << false;
        QTest::newRow("not ASCII") << QStringLiteral("JU\u00e91") << false;
    }
    void applySerialNumber()
    {
        QFETCH(QString, serial);
        QFETCH(bool, sent);
        // Entered while the switcher waited in a chip vendor's bootloader: its node shows none yet.
        LegacyBusDevice rig(std::make_shared<KelvaraRig::JuniperEmulator>(), 0x21, QString());
        DeviceDescriptor descriptor = rig.descriptor;
        descriptor.serialNumber = serial;
        descriptor.serialNumberEntered = true;
        const auto device = create(descriptor);
        if (!sent) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Serial number refused"));
        }
        QCOMPARE(device->applySerialNumber(), sent);
        if (!sent) {
            QCOMPARE(rig.hid->receivedCount(), 0);
            return;
        }
        // The expected report is command 0x0A, a length byte of text size + 4, four zero bytes,
        // then "SERIALNUM <serial>" padded with zeros to 62 bytes. For "JU12345678" the text is 20
        // bytes, so the length byte is 24.
        const QByteArray text = "SERIALNUM " + serial.toLatin1();
        QByteArray header = QByteArray::fromHex("0A0000000000");
        header[1] = char(text.size() + 4);
        QCOMPARE(rig.commands(), QList<QByteArray>{reportBytes(header.toHex().constData(), text)});
    }
};

QTEST_GUILESS_MAIN(TestLegacyDeviceModels)
#include "tst_legacy_devicemodels.moc"
