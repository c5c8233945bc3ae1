/*
 * Tests the HID bridge against an emulated device: init builds a fresh JuniperFixture and a bridge
 * on its shared handle, and each test drives register, UART, SPI, I2C, GPIO or raw report calls,
 * then checks the return values against what the fixture's device recorded (reports received,
 * opens, closes, commands). Faults injected into the emulated device drive the bridge through busy
 * resends, exchanges that fail and close it, later calls that reopen it, and a node taken over by
 * another device on the emulated bus. The bridge is reset before the fixture it was built on, both
 * in cleanup and where a test rebuilds the fixture.
 */
#include "HIDDeviceBridge.h"
#include "JuniperFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Peltrax;
using KelvaraRig::Fault;

class TestHIDDeviceBridge : public QObject
{
    Q_OBJECT

private:
    // Fixture holding the emulated device, its emulator and descriptor; rebuilt for every test in
    // init.
    std::unique_ptr<JuniperFixture> rig;
    // Bridge under test, built on the fixture's shared handle, so it is reset before the fixture.
    std::unique_ptr<HIDProtocol::HIDDeviceBridge> bridge;

    // Replaces the bridge; interrupt picks the reply path (interrupt read when true, input report
    // when false, as the rows of bothReplyPaths name them).
    void makeBridge(bool interrupt = true)
    {
        bridge = std::make_unique<HIDProtocol::HIDDeviceBridge>(rig->shared());
        bridge->setInterruptFlag(interrupt);
    }

private slots:
    void init()
    {
        rig = std::make_unique<JuniperFixture>();
        // Every test starts on the interrupt-read path unless it calls makeBridge again.
        makeBridge();
    }
    void cleanup()
    {
        bridge.reset();
        rig.reset();
    }

    // 257 requests wrap the one-byte sequence once: request 256 carries sequence 0 again, since
    // 256 % 256 is 0.
    void sequenceNumbersWrapAfter255()
    {
        for (int i = 0; i < 257; ++i) {
            // Register 5 of the fresh emulator reads 2, a value several tests rely on.
            QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), 2);
        }
        const auto reports = rig->device->receivedReports();
        QCOMPARE(reports.size(), 257);
        for (int i = 0; i < 257; ++i) {
            // Byte 1 of each report is its sequence number, counting from 0 on a fresh bridge.
            QCOMPARE(quint8(reports.at(i).at(1)), quint8(i % 256));
        }
        // Every report is a full 64 bytes, with a zero report ID at index 0 and the command from
        // index 2.
        QCOMPARE(reports.at(0).size(), 64);
        QCOMPARE(reports.at(0).at(0), '\0');
        QCOMPARE(reports.at(0).mid(2), commandBytes("09010500"));
    }

    void bothReplyPaths_data()
    {
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("interrupt read") << true;
        QTest::newRow("input report") << false;
    }
    // Run once per reply path, so the reads and the write below must give the same results whether
    // the reply comes by interrupt read or by input report.
    void bothReplyPaths()
    {
        QFETCH(bool, interrupt);
        makeBridge(interrupt);
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(0)), 3);
        // SDI register 7 is set in the emulator so the two-byte read below has a known value to
        // return.
        rig->emulator->setSdiRegister(7, 0x1234);
        QCOMPARE(bridge->getSDIRXRegister(Devices::DeviceRegisters(7), 2), 0x1234);
        QVERIFY(bridge->setFX3Register(Devices::DeviceRegisters(0x30), 0x5A));
        QCOMPARE(rig->emulator->usbControllerRegister(0x30), quint8(0x5A));
        QCOMPARE(bridge->getFPGARegister(Devices::DeviceRegisters(9), Devices::FPGARegisterControlByte(3), 1),
                 0);
    }

    void busyReplyResendsTheIdenticalReport()
    {
        // Two busy replies, then a normal one: three reports reach the device, all checked as
        // identical.
        rig->device->injectFault(Fault::Busy, 2);
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), 2);
        const auto reports = rig->device->receivedReports();
        QCOMPARE(reports.size(), 3);
        // A resend repeats the report byte for byte, sequence number included, so the device can
        // match it to the request it was busy with.
        QCOMPARE(reports.at(1), reports.at(0));
        QCOMPARE(reports.at(2), reports.at(0));
        // Busy replies are not failures, so the bridge stays open.
        QVERIFY(bridge->isOpen());
        // The next request moves on to the next sequence number.
        bridge->getFX3Register(Devices::DeviceRegisters(5));
        QCOMPARE(quint8(rig->device->receivedReports().last().at(1)), quint8(1));
    }

    void aDeviceThatStaysBusyIsGivenUp()
    {
        // 1 << 30 busy replies outlast the bridge's resend limit, so it gives up with a "stayed
        // busy" warning.
        rig->device->injectFault(Fault::Busy, 1 << 30);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stayed busy"));
        // Giving up returns -1 and closes the bridge, as a failed exchange does.
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), -1);
        QVERIFY(!bridge->isOpen());
    }

    // A device busy with one request keeps no other thread's exchange behind its resends: they let
    // go of the bridge between two sends, so the other exchange has its turn at once.
    void busyResendsLetOtherExchangesThrough()
    {
        // Only the set-register command is kept busy (the fault's last argument), so the register
        // read from this thread is answered at once.
        constexpr quint8 setRegister = 0x08;
        rig->device->injectFault(Fault::Busy, 1 << 30, 0, setRegister);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stayed busy"));
        QScopedPointer<QThread> busy(
            QThread::create([this] { bridge->setFX3Register(Devices::DeviceRegisters(0x30), 1); }));
        busy->start();
        // Waiting for more than ten resends makes sure the busy exchange is under way before the
        // read starts.
        QTRY_VERIFY_WITH_TIMEOUT(rig->device->receivedCount(setRegister) > 10, 10000);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), 2);
        const qint64 elapsed = clock.elapsed();
        QVERIFY(busy->wait(10000));
        // Half the resend limit is the bound: a read that had to wait for the busy exchange to
        // give up would take about the whole limit.
        QVERIFY2(elapsed < HIDProtocol::HIDDeviceBridge::BUSY_RESEND_LIMIT_MS / 2,
                 qPrintable(QString::number(elapsed)));
    }

    // Each row names a fault, a reply path and the warning the failed exchange logs.
    void failedExchangesCloseAndTheNextReopens_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("interrupt");
        QTest::addColumn<QString>("warning");
        const QString validation = QStringLiteral("HID Device message id validation issue");
        QTest::newRow("bad echo") << int(Fault::BadEcho) << true << validation;
        QTest::newRow("zero length") << int(Fault::ZeroLength) << true << validation;
        QTest::newRow("bad echo, input report") << int(Fault::BadEcho) << false << validation;
        QTest::newRow("no reply") << int(Fault::NoReply) << true
                                  << QStringLiteral(" HID Device message Read timeout issue");
        QTest::newRow("no input report")
            << int(Fault::NoReply) << false << QStringLiteral("HID Device message Input Repport Issue");
    }
    void failedExchangesCloseAndTheNextReopens()
    {
        QFETCH(int, fault);
        QFETCH(bool, interrupt);
        QFETCH(QString, warning);
        makeBridge(interrupt);
        // One fault: the first exchange fails and the next one finds the device answering again.
        rig->device->injectFault(Fault(fault));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), -1);
        QVERIFY(!bridge->isOpen());
        // The failed exchange closes the handle exactly once.
        QCOMPARE(rig->device->closeCount(), 1);
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), 2);
        // Two opens: the one for the first exchange and the reopen for the second, which then
        // reads the register's 2.
        QCOMPARE(rig->device->openCount(), 2);
    }

    // Linux gives the node to the next device once the handle on it has closed, before the removal
    // of the device that had it is handled: whether it is opened the first time or again after a
    // failure, the node must show the device's IDs and its serial number, or none for a device whose
    // hardware shows none (also when one was entered for it). This bus knows no ports, so two units
    // of one model without a serial number are one to it.
    void onlyTheDevicesOwnNodeIsOpened_data()
    {
        // Rows cover both opens, a node that shows the device back, another serial, no serial,
        // other IDs, and a serial entered for a device whose hardware shows none.
        QTest::addColumn<bool>("openedBefore");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<QString>("serialOnTheNode");
        QTest::addColumn<int>("vendorOnTheNode");
        QTest::addColumn<int>("productOnTheNode");
        QTest::addColumn<bool>("reached");
        const QString serial = QStringLiteral("JNP00042");
        for (const bool openedBefore : {false, true}) {
            const char *open = openedBefore ? "again after a failure" : "first open";
            QTest::addRow("%s, another device", open)
                << openedBefore << serial << false << "JNP00099" << 0x2F8A << 0x21 << false;
            QTest::addRow("%s, the device back", open)
                << openedBefore << serial << false << serial << 0x2F8A << 0x21 << true;
            QTest::addRow("%s, no serial number", open)
                << openedBefore << serial << false << "" << 0x2F8A << 0x21 << false;
            QTest::addRow("%s, the device's serial number with another vendor's IDs", open)
                << openedBefore << serial << false << serial << 0x16C0 << 0x21 << false;
            QTest::addRow("%s, a device without one, none", open)
                << openedBefore << "" << false << "" << 0x2F8A << 0x21 << true;
            QTest::addRow("%s, a device without one, another model without one", open)
                << openedBefore << "" << false << "" << 0x2F8A << 0x04 << false;
            QTest::addRow("%s, a device without one, another vendor's without one", open)
                << openedBefore << "" << false << "" << 0x16C0 << 0x21 << false;
            QTest::addRow("%s, a serial number entered, none", open)
                << openedBefore << serial << true << "" << 0x2F8A << 0x21 << true;
            QTest::addRow("%s, a serial number entered, another device", open)
                << openedBefore << serial << true << "JNP00099" << 0x2F8A << 0x21 << false;
        }
    }
    void onlyTheDevicesOwnNodeIsOpened()
    {
        QFETCH(bool, openedBefore);
        QFETCH(QString, serial);
        QFETCH(bool, entered);
        QFETCH(QString, serialOnTheNode);
        QFETCH(int, vendorOnTheNode);
        QFETCH(int, productOnTheNode);
        QFETCH(bool, reached);
        bridge.reset();
        rig.reset();
        // The node path is fixed so the warnings below can name it; an entered serial is kept from
        // the emulated hardware, which then shows none.
        rig = std::make_unique<JuniperFixture>(QStringLiteral("/dev/hidraw-juniper0"),
                                               entered ? QString() : serial);
        rig->descriptor.serialNumber = serial;
        rig->descriptor.serialNumberEntered = entered;
        makeBridge();
        // For a second open, an exchange first opens the old device, whose handle the next step
        // leaves behind.
        if (openedBefore)
            QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), 2);
        auto &bus = KelvaraRig::EmulatedBus::instance();
        KelvaraRig::HidIdentity identity = rig->device->identity();
        // Unplugging and plugging again with changed IDs puts another device on the same node, as
        // in the comment above.
        bus.unplug(identity.path);
        identity.serialNumber = serialOnTheNode;
        identity.vendorId = quint16(vendorOnTheNode);
        identity.productId = quint16(productOnTheNode);
        auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        // Register 5 of the newcomer reads 7 against the old device's 2, so a reply of 7 shows the
        // newcomer was reached.
        emulator->setUsbControllerRegister(5, 7);
        const auto newcomer = bus.plug(identity, emulator);
        if (openedBefore) {
            QTest::ignoreMessage(QtWarningMsg, "HID Device message writting error");
            // The old handle's write fails once its device is gone, closing the bridge; the next
            // call is a reopen of the node.
            QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), -1);
        }
        if (!reached) {
            QTest::ignoreMessage(QtWarningMsg,
                                 "HID node /dev/hidraw-juniper0 belongs to another device now: not opened");
            // Once for the node, however often it is asked.
            QTest::ignoreMessage(QtWarningMsg, "Device not accessible by HID interface");
        }
        // Two requests: when the node is refused, both return -1, yet the "not accessible" warning
        // comes only once.
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), reached ? 7 : -1);
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), reached ? 7 : -1);
        // A refused node receives nothing; an accepted one receives both requests.
        QCOMPARE(newcomer->receivedCount(), reached ? 2 : 0);
        QCOMPARE(bridge->isOpen(), reached);
    }

    void errorStatusIsReturnedAndCloses()
    {
        // Two exchanges in a row get an error status back.
        rig->device->injectFault(Fault::ErrorStatus, 2, 2);
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), -1);
        QVERIFY(!bridge->setFX3Register(Devices::DeviceRegisters(5), 1));
        // Each failed exchange closes the handle, so two failures give two closes.
        QCOMPARE(rig->device->closeCount(), 2);
        // Register 5 keeps its 2: the set that got an error status did not reach the emulator.
        QCOMPARE(rig->emulator->usbControllerRegister(5), quint8(2));
    }

    // A device that cannot be opened is said to be out of reach once, whatever is asked of it
    // (every exchange of a read or an update would say it again), and again once it has been
    // reached in between.
    void deviceThatCannotBeOpened()
    {
        // Any "not accessible" warning that is not expected by an ignoreMessage below fails the
        // test, which is what holds it to once.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("not accessible")));
        // 100 failed opens outlast every call below, each of which tries to open the device.
        rig->device->injectFault(Fault::OpenFailure, 100);
        QTest::ignoreMessage(QtWarningMsg, "Device not accessible by HID interface");
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), -1);
        QString text = QStringLiteral("STATUS\r\n");
        QVERIFY(!bridge->UARTWrite(&text));
        QVERIFY(bridge->getSerialNumber().isEmpty());
        QVERIFY(!bridge->write(QByteArray(64, '\0')));
        std::unique_ptr<QByteArray> read(bridge->read(64));
        QVERIFY(read->isEmpty());
        // Nothing reaches the device when it cannot be opened, whatever the call.
        QCOMPARE(rig->device->receivedCount(), 0);

        rig->device->clearFaults();
        // A successful exchange in between is what lets the warning come once more.
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), 2);
        // Closing by hand leaves the next call to open again, and that open fails.
        bridge->close();
        rig->device->injectFault(Fault::OpenFailure, 100);
        QTest::ignoreMessage(QtWarningMsg, "Device not accessible by HID interface");
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), -1);
        // Second call after the failure: silent, as the failOnWarning above checks.
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), -1);
    }

    void stringDescriptors()
    {
        // Values the fixture gives the emulated device's descriptor.
        QCOMPARE(bridge->getSerialNumber(), QStringLiteral("JNP00042"));
        QCOMPARE(bridge->getProductName(), QStringLiteral("Juniper Room Switcher"));
        QCOMPARE(bridge->getManufacturerName(), QStringLiteral("Peltrax"));
        QCOMPARE(bridge->getProductID(), quint16(0x21));
    }

    void uartTextGoesOutIn44ByteChunks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("chunks");
        // Empty text sends nothing at all, yet UARTWrite still succeeds.
        QTest::newRow("empty") << QString() << QList<int>{};
        // Non-empty text ends with a zero-length chunk; 45 bytes take 44, then 1, then the closing
        // 0.
        QTest::newRow("8 bytes") << QStringLiteral("STATUS\r\n") << QList<int>{8, 0};
        QTest::newRow("44 bytes") << QString(44, 'a') << QList<int>{44, 0};
        QTest::newRow("45 bytes") << QString(45, 'b') << QList<int>{44, 1, 0};
        QTest::newRow("88 bytes") << QString(88, 'c') << QList<int>{44, 44, 0};
    }
    void uartTextGoesOutIn44ByteChunks()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, chunks);
        QVERIFY(bridge->UARTWrite(&text));
        const auto sent = rig->commands();
        QCOMPARE(sent.size(), chunks.size());
        QByteArray joined;
        for (int i = 0; i < chunks.size(); ++i) {
            // Each chunk is 0x0A, its length, four zero bytes, then up to 44 bytes of text from
            // index 6.
            QCOMPARE(quint8(sent.at(i).at(0)), quint8(0x0A));
            QCOMPARE(int(quint8(sent.at(i).at(1))), chunks.at(i));
            QCOMPARE(sent.at(i).mid(2, 4), QByteArray(4, '\0'));
            joined += sent.at(i).mid(6, chunks.at(i));
        }
        // The chunks joined give the text back as Latin-1.
        QCOMPARE(joined, text.toLatin1());
    }

    void statusCommandBytes()
    {
        QString text = QStringLiteral("STATUS\r\n");
        QVERIFY(bridge->sendUARTCommand(&text));
        QCOMPARE(rig->commands(), (QList<QByteArray>{commandBytes("0A08000000005354415455530D0A"),
                                                     commandBytes("0A0000000000")}));
        QCOMPARE(rig->emulator->receivedCommands(), QStringList{text});
        // A null text is refused.
        QVERIFY(!bridge->sendUARTCommand(nullptr));
    }

    void uartWriteStopsAtTheFirstFailedChunk()
    {
        // The first exchange gets an error status.
        rig->device->injectFault(Fault::ErrorStatus, 1, 3);
        QString text(100, 'x');
        QVERIFY(!bridge->UARTWrite(&text));
        // 100 bytes would take chunks of 44, 44 and 12 plus the closing chunk, yet only the first,
        // failed one was sent.
        QCOMPARE(rig->device->receivedCount(), 1);
    }

    void uartReadDecodesUpToTheFirstZero()
    {
        QString command = QStringLiteral("VOUT 1\r\n");
        // The emulator answers this command with "ACK\r\n", which the read below returns.
        QVERIFY(bridge->UARTWrite(&command));
        // The text is cut at the first zero byte of the reply.
        QCOMPARE(bridge->readUARTResponse(), QStringLiteral("ACK\r\n"));
        QCOMPARE(rig->commands().last(), commandBytes("0B0500000000320000"));
        // After one read the buffer is empty, so a second read gives an empty string.
        QCOMPARE(bridge->readUARTResponse(), QString());
        QVERIFY(bridge->clearUARTBuffer());
        QCOMPARE(rig->commands().last(), commandBytes("150500000000"));
    }

    void uartReadBufferIsPerThread()
    {
        QString command = QStringLiteral("EDID 0\r\n");
        QVERIFY(bridge->UARTWrite(&command));
        // The pointer is to the calling thread's buffer, read back below after another thread has
        // read.
        unsigned char *mine = bridge->UARTRead();
        QVERIFY(mine);
        const QByteArray before(reinterpret_cast<const char *>(mine), 50);
        QScopedPointer<QThread> other(QThread::create([this] {
            QString again = QStringLiteral("HDCPCTL 1\r\n");
            bridge->UARTWrite(&again);
            bridge->UARTRead();
        }));
        other->start();
        QVERIFY(other->wait(5000));
        // The other thread's read left this thread's 50 bytes as they were, so each thread reads
        // into a buffer of its own.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(mine), 50), before);
        QVERIFY(before.startsWith("EDID=6\r\n"));
    }

    void spiWriteWithHeader()
    {
        // Bytes 0 to 99, so a misplaced byte would show in the comparisons.
        QByteArray data(100, '\0');
        for (int i = 0; i < data.size(); ++i) {
            data[i] = char(i);
        }
        QVERIFY(bridge->SPIWrite(Devices::EepromAddress(0x2000), data, true));
        const auto sent = rig->commands();
        // Three reports: a header, then 100 data bytes split 56 and 44 as chunks of six header
        // bytes plus data.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0), commandBytes("020900002000640000009C"));
        QCOMPARE(sent.at(1), QByteArray::fromHex("023C00002100") + data.left(56));
        QCOMPARE(sent.at(2).left(50), QByteArray::fromHex("023000002138") + data.mid(56));
        // The last chunk carries 6 + 44 = 50 bytes and is padded to the same 62 bytes as the
        // others.
        QCOMPARE(sent.at(2).size(), 62);
        // With the header, the data lands 0x100 past the address given, at 0x2100.
        QCOMPARE(rig->emulator->flash(0x2100, 100), data);

        std::unique_ptr<QByteArray> back(bridge->SPIRead(Devices::EepromAddress(0x2100), 100));
        QVERIFY(back);
        QCOMPARE(*back, data);
    }

    void spiWriteEdges()
    {
        // Empty data without a header sends nothing and succeeds.
        QVERIFY(bridge->SPIWrite(Devices::EepromAddress(0), QByteArray(), false));
        QCOMPARE(rig->device->receivedCount(), 0);
        // With a header, the header alone is sent even for empty data.
        QVERIFY(bridge->SPIWrite(Devices::EepromAddress(0), QByteArray(), true));
        QCOMPARE(rig->device->receivedCount(), 1);
        rig->device->injectFault(Fault::ErrorStatus, 1, 2);
        // The header fails, so none of the 10 data bytes follow; the count rises by one to 2.
        QVERIFY(!bridge->SPIWrite(Devices::EepromAddress(0), QByteArray(10, 'x'), true));
        QCOMPARE(rig->device->receivedCount(), 2);
    }

    void spiEraseSectorByStep()
    {
        QVERIFY(bridge->SPIErase(5, 2));
        // Each sector takes two commands, one after the other, before the next sector starts.
        QCOMPARE(rig->commands(), (QList<QByteArray>{commandBytes("04020005"), commandBytes("10020005"),
                                                     commandBytes("04020006"), commandBytes("10020006")}));
        QCOMPARE(rig->emulator->erasedSectors(), (QList<int>{5, 6}));
        // A count of zero sends nothing and succeeds, so the count stays at 4.
        QVERIFY(bridge->SPIErase(9, 0));
        QCOMPARE(rig->device->receivedCount(), 4);
    }

    void spiEraseStopsWhenTheFirstStepFails()
    {
        // Only the first command of an erase step (0x04, the fault's last argument) gets an error
        // status.
        rig->device->injectFault(Fault::ErrorStatus, 1, 2, 0x04);
        QVERIFY(!bridge->SPIErase(5, 2));
        // The failed first step stops the erase before the second command or the next sector.
        QCOMPARE(rig->device->receivedCount(), 1);
    }

    void lengthsBeyondTheReportAreRefused_data()
    {
        QTest::addColumn<int>("operation");
        // Each length is more than its report can carry: 17 and 65 are one past the register and
        // raw read limits.
        QTest::newRow("I2C write of 46") << 0;
        QTest::newRow("video-processor read of 17") << 1;
        QTest::newRow("I2C read of 17") << 2;
        QTest::newRow("SDI read of 57") << 3;
        QTest::newRow("raw read of 65") << 4;
    }
    void lengthsBeyondTheReportAreRefused()
    {
        QFETCH(int, operation);
        // Large enough for the 46-byte I2C write.
        unsigned char data[46] = {};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
        switch (operation) {
        case 0:
            QVERIFY(!bridge->I2CWrite(Devices::I2CAdress(0x50), Devices::DeviceRegisters(0), data, 46));
            break;
        case 1:
            QCOMPARE(
                bridge->getFPGARegister(Devices::DeviceRegisters(0), Devices::FPGARegisterControlByte(1), 17),
                -1);
            break;
        case 2:
            QCOMPARE(bridge->I2CRead(Devices::I2CAdress(0x50), Devices::DeviceRegisters(0), 17), -1);
            break;
        case 3:
            QCOMPARE(bridge->getSDIRXRegister(Devices::DeviceRegisters(0), 57), -1);
            break;
        case 4: {
            std::unique_ptr<QByteArray> bytes(bridge->read(65));
            QVERIFY(bytes && bytes->isEmpty());
            break;
        }
        }
        // Refused requests are turned down before anything is sent.
        QCOMPARE(rig->device->receivedCount(), 0);
    }

    void i2cAndGpio()
    {
        unsigned char data[] = {0x11, 0x22};
        QVERIFY(bridge->I2CWrite(Devices::I2CAdress(0x50), Devices::DeviceRegisters(0x10), data, 2));
        // The command carries the address, the register and then the data bytes.
        QCOMPARE(rig->commands().last(), commandBytes("000450101122"));
        // Register 0x11 reads the second byte written, 0x22: the bytes went to consecutive
        // registers from 0x10.
        QCOMPARE(bridge->I2CRead(Devices::I2CAdress(0x50), Devices::DeviceRegisters(0x11), 1), 0x22);
        QVERIFY(bridge->setGpio(3, true));
        bool level = false;
        QVERIFY(bridge->getGpio(3, &level));
        QVERIFY(level);
        // A null level pointer is accepted; the read still succeeds.
        QVERIFY(bridge->getGpio(3, nullptr));
    }

    void rawWriteAndRead()
    {
        // A zero report ID, then the command padded to 63 bytes: 64 bytes in all.
        const QByteArray report = QByteArray(1, '\0') + commandBytes("0709010500", 63);
        QVERIFY(bridge->write(report));
        // The raw write reaches the device as given.
        QCOMPARE(rig->device->receivedReports().last(), report);
        std::unique_ptr<QByteArray> reply(bridge->read(50));
        QVERIFY(reply);
        QCOMPARE(reply->size(), 50);
        // Without the report ID: the sequence echo comes first and the status is at index 3.
        QCOMPARE(reply->at(0), char(0x07));
        QCOMPARE(reply->at(1), char(0x09));
        QCOMPARE(reply->at(3), char(0));
        QCOMPARE(reply->at(4), char(2));
        QTest::ignoreMessage(QtWarningMsg, "data while trying to write is NULL");
        // An empty write is refused with a warning.
        QVERIFY(!bridge->write(QByteArray()));
    }

    void inputReportOfAClosedBridgeAsksNothing_data()
    {
        // A bridge never opened, or one closed by a failed exchange.
        QTest::addColumn<bool>("failedBefore");
        QTest::newRow("fresh") << false;
        QTest::newRow("closed by a failed exchange") << true;
    }
    void inputReportOfAClosedBridgeAsksNothing()
    {
        QFETCH(bool, failedBefore);
        if (failedBefore) {
            // One error status closes the bridge before the input report is asked for.
            rig->device->injectFault(Fault::ErrorStatus, 1, 2);
            QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), -1);
        }
        const int opens = rig->device->openCount();
        // Calls with no handle on the bus so far, compared after the request to show none were
        // added.
        const QStringList nullCalls = KelvaraRig::EmulatedBus::instance().nullHandleCalls();
        // 0xAA marks the buffer so that any write to it would show.
        unsigned char report[64] = {0x00, 0xAA};
        QTest::ignoreMessage(QtWarningMsg, "Input report asked of a device that is not open");
        QCOMPARE(bridge->getInputReport(report, 64), -1);
        // The buffer is left as it was when the bridge is not open.
        QCOMPARE(report[1], 0xAA);
        QVERIFY(!bridge->isOpen());
        // Asking for an input report does not open the device.
        QCOMPARE(rig->device->openCount(), opens);
        QCOMPARE(rig->device->inputReportRequestCount(), 0);
        QCOMPARE(KelvaraRig::EmulatedBus::instance().nullHandleCalls(), nullCalls);

        // Once something has opened the device, the same call fetches its report.
        QVERIFY(bridge->write(QByteArray(1, '\0') + commandBytes("0709010500", 63)));
        QCOMPARE(bridge->getInputReport(report, 64), 64);
        // Index 1 of the report holds the first reply byte, 0x07, the value of the request's first
        // byte written above.
        QCOMPARE(report[1], 0x07);
        QCOMPARE(rig->device->inputReportRequestCount(), 1);
    }

    void rawReadOfAnUnpluggedDeviceIsEmpty()
    {
        // The write opens the device before it is unplugged.
        QVERIFY(bridge->write(QByteArray(64, '\0')));
        KelvaraRig::EmulatedBus::instance().unplug(rig->descriptor.hidPath);
        std::unique_ptr<QByteArray> reply(bridge->read(50));
        // The read of an unplugged device returns an empty array rather than null.
        QVERIFY(reply && reply->isEmpty());
    }

    void unplugAfterReportsFailsTheNextExchange()
    {
        // The device unplugs itself after two reports.
        rig->device->injectFault(Fault::UnplugAfter, 2);
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), 2);
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), 2);
        QTest::ignoreMessage(QtWarningMsg, "HID Device message writting error");
        QCOMPARE(bridge->getFX3Register(Devices::DeviceRegisters(5)), -1);
        // The third exchange's write fails because the device is gone.
        QVERIFY(!rig->device->isPlugged());
    }
};

// A console test program with no GUI.
QTEST_GUILESS_MAIN(TestHIDDeviceBridge)
#include "tst_hiddevicebridge.moc"
