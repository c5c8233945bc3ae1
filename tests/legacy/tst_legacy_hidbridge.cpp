/*
 * Drives a HIDDeviceBridge against a LegacyBusDevice whose emulated HID end counts opens, closes,
 * sent reports and input-report requests, and can have faults injected. init() gives each test a
 * fresh rig and a bridge built on a pointer to the rig's descriptor. cleanup() tears them down in
 * the reverse order. The tests check several behaviours. A UART command must fit in one report,
 * and an overlong or null command is refused before any I/O. The reply status decides the result,
 * and a failure closes the device until the next exchange. The file also covers register reads,
 * input reports asked of a closed bridge, and string reads of a device that cannot be reached.
 */
#include "HIDDeviceBridge.h"
#include "JuniperEmulator.h"
#include "LegacyBusDevice.h"

#include <QTest>

#include <memory>

using KelvaraRig::Fault;
using Peltrax::HIDProtocol::HIDDeviceBridge;

class TestLegacyHidBridge : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LegacyBusDevice> rig;
    std::unique_ptr<HIDDeviceBridge> bridge;

private slots:
    void init()
    {
        // The serial given here is what getSerialNumber must return in
        // stringsOfAnUnreachableDevice. registerExchange relies on the personality being a
        // JuniperEmulator when it casts it back.
        rig = std::make_unique<LegacyBusDevice>(std::make_shared<KelvaraRig::JuniperEmulator>(), 0x21,
                                                QStringLiteral("JU0042"));
        bridge = std::make_unique<HIDDeviceBridge>(&rig->descriptor);
        bridge->setInterruptFlag(true);
    }
    void cleanup()
    {
        // The bridge holds a pointer into the rig's descriptor, so it goes first and never
        // outlives the rig.
        bridge.reset();
        rig.reset();
    }

    // The rows cover commands of 10, 0 and 44 bytes, each expected as one report whose header
    // bytes change with the length. A command with an embedded NUL is expected to be cut at the
    // NUL, so only "OPMODE 1" reaches the wire.
    void uartCommandIsOneReport_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("10 bytes") << "STATUS\r\n12" << reportBytes("0A0E00000000", "STATUS\r\n12");
        QTest::newRow("empty") << QString() << reportBytes("0A0400000000");
        const QString full(44, QLatin1Char('X'));
        QTest::newRow("44 bytes") << full << reportBytes("0A3000000000", full.toLatin1());
        QTest::newRow("NUL inside") << QStringLiteral("OPMODE 1") + QChar(0) + QStringLiteral("junk")
                                    << reportBytes("0A0C00000000", "OPMODE 1");
    }
    void uartCommandIsOneReport()
    {
        QFETCH(QString, command);
        // Both sending methods get the same command, so the rig must have recorded exactly two
        // identical reports.
        QVERIFY(bridge->sendUARTCommand(&command));
        QVERIFY(bridge->UARTWrite(&command));
        QFETCH(QByteArray, expected);
        QCOMPARE(rig->commands(), (QList<QByteArray>{expected, expected}));
        QCOMPARE(quint8(rig->hid->receivedReports().last().at(1)), quint8(1));
    }

    void overlongCommandSendsNothing()
    {
        // This is one byte past the 44-byte row above. It is refused with a warning, and a null
        // command is refused too; neither may open the device or send anything.
        QString command(45, QLatin1Char('Y'));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UART command of 45 bytes refused"));
        QVERIFY(!bridge->sendUARTCommand(&command));
        QVERIFY(!bridge->sendUARTCommand(nullptr));
        QCOMPARE(rig->hid->receivedCount(), 0);
        QCOMPARE(rig->hid->openCount(), 0);
    }

    void statusDecidesTheResult()
    {
        QString command = QStringLiteral("REBOOT");
        // An error status reply makes the send fail and closes the device once.
        rig->hid->injectFault(Fault::ErrorStatus, 1, 3);
        QVERIFY(!bridge->sendUARTCommand(&command));
        // A failed exchange closes the device; the next opens it again.
        QCOMPARE(rig->hid->closeCount(), 1);
        // With a Busy fault the next send still succeeds. It reopens the device, which makes two
        // opens in all, and by then the emulator has received four reports.
        rig->hid->injectFault(Fault::Busy, 2);
        QVERIFY(bridge->sendUARTCommand(&command));
        QCOMPARE(rig->hid->receivedCount(), 4);
        QCOMPARE(rig->hid->openCount(), 2);
    }

    void registerExchange()
    {
        auto emulator = std::static_pointer_cast<KelvaraRig::JuniperEmulator>(rig->hid->personality());
        // The value set in the emulator's register must come back through getFX3Register. The last
        // recorded command is the read request for that register.
        emulator->setUsbControllerRegister(0x30, 0x5A);
        QCOMPARE(bridge->getFX3Register(Peltrax::Devices::DeviceRegisters(0x30)), 0x5A);
        QCOMPARE(rig->commands().last(), reportBytes("09013000"));
        rig->hid->injectFault(Fault::NoReply);
        // When no reply comes, the read reports -1 rather than a value.
        QCOMPARE(bridge->getFX3Register(Peltrax::Devices::DeviceRegisters(0x30)), -1);
    }

    void inputReportOfAClosedBridgeAsksNothing_data()
    {
        // One row is a bridge never opened; the other is one left closed by a failed register
        // read.
        QTest::addColumn<bool>("failedBefore");
        QTest::newRow("fresh") << false;
        QTest::newRow("closed by a failed exchange") << true;
    }
    void inputReportOfAClosedBridgeAsksNothing()
    {
        QFETCH(bool, failedBefore);
        if (failedBefore) {
            // The failing read returns -1 and closes the device, which gives the second starting
            // state.
            rig->hid->injectFault(Fault::ErrorStatus, 1, 2);
            QCOMPARE(bridge->getFX3Register(Peltrax::Devices::DeviceRegisters(5)), -1);
        }
        // These snapshots let the checks below prove that getInputReport opened nothing, requested
        // nothing and made no call on a null handle.
        const int opens = rig->hid->openCount();
        const QStringList nullCalls = KelvaraRig::EmulatedBus::instance().nullHandleCalls();
        // Byte 1 is preset to 0xAA so that any write into the buffer by the refused call would
        // show.
        unsigned char report[64] = {0x00, 0xAA};
        QTest::ignoreMessage(QtWarningMsg, "Input report asked of a device that is not open");
        QCOMPARE(bridge->getInputReport(report, 64), -1);
        QCOMPARE(report[1], 0xAA);
        QVERIFY(!bridge->isOpen());
        QCOMPARE(rig->hid->openCount(), opens);
        QCOMPARE(rig->hid->inputReportRequestCount(), 0);
        QCOMPARE(KelvaraRig::EmulatedBus::instance().nullHandleCalls(), nullCalls);

        // Once something has opened the device, the same call fetches its report.
        QVERIFY(bridge->write(QByteArray::fromHex("000709010500").leftJustified(64, '\0')));
        // After the write has opened the device, the same call fills all 64 bytes. Byte 1 matches
        // byte 1 of the report written above, and exactly one input report has been requested.
        QCOMPARE(bridge->getInputReport(report, 64), 64);
        QCOMPARE(report[1], 0x07);
        QCOMPARE(rig->hid->inputReportRequestCount(), 1);
    }

    void stringsOfAnUnreachableDevice()
    {
        // The rig's strings are read from the reachable device.
        QCOMPARE(bridge->getManufacturerName(), "Peltrax");
        QCOMPARE(bridge->getSerialNumber(), "JU0042");
        Peltrax::Infrastructure::DeviceDescriptor missing;
        missing.hidPath = QStringLiteral("/dev/hidraw-nowhere");
        // This descriptor's HID path leads to no device, so every string comes back empty and the
        // bridge stays closed.
        HIDDeviceBridge unreachable(&missing);
        QCOMPARE(unreachable.getManufacturerName(), QString());
        QCOMPARE(unreachable.getProductName(), QString());
        QCOMPARE(unreachable.getSerialNumber(), QString());
        QVERIFY(!unreachable.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestLegacyHidBridge)
#include "tst_legacy_hidbridge.moc"
