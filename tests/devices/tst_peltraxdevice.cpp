/*
 * Drives PeltraxDevice through a JuniperFixture whose emulated HID node counts opens, closes and
 * reports, so each test checks both what the device answers and what reached the node. Before
 * every test function and data row, init builds a fresh fixture and a ProbeDevice on it, and
 * cleanup destroys the device before the fixture it was built on. The tests cover refusal in chip
 * bootloader mode, identity, the initialized bit, connection-state signals and the reconnection
 * timer, descriptor updates, the bounded UART reply loop with its single deadline, and
 * DeviceFactory's creators and their registration.
 */
#include "DeviceFactory.h"
#include "HIDDeviceBridge.h"
#include "JuniperFixture.h"
#include "PeltraxJuniper.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Peltrax;
using Devices::PeltraxDevice;
using KelvaraRig::Fault;

namespace {

// The base class with a short boot delay and a counted details read.
class ProbeDevice : public PeltraxDevice
{
public:
    // Passes "Probe" as the type name, which the identity test expects back from type().
    ProbeDevice(QSharedPointer<Devices::DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge)
        : PeltraxDevice(QStringLiteral("Probe"), descriptor, bridge)
    {
        setHIDDeviceInterruptTransfertFlag(true);
    }
    // Counts its calls and returns the details already held without asking the node, so the
    // descriptor tests can prove through fetches that no reading took place.
    DeviceDetail::Details *fetchDetails() override
    {
        ++fetches;
        return getDetails();
    }
    // 150 ms, well inside the 2000 ms that rebootTimerReportsTheLastDisconnectOnce waits for the
    // reconnection-failure signal.
    int expectedBootDelay() const override { return 150; }
    int fetches = 0;
};

// Builds a ConnectionState from a plain number. In these tests 1 leaves the device disconnected
// and 0 connects it again, as the checks that follow each call show.
Infrastructure::ConnectionState state(int value)
{
    return Infrastructure::ConnectionState(value);
}

} // namespace

class TestPeltraxDevice : public QObject
{
    Q_OBJECT

private:
    // Declared before device, so the default destruction order also takes the device down first;
    // cleanup resets both explicitly in that order.
    std::unique_ptr<JuniperFixture> rig;
    std::unique_ptr<ProbeDevice> device;

    // Rebuilds the device from the fixture's current descriptor, so a test can edit the descriptor
    // first. Reassigning the unique_ptr destroys the previous device.
    void makeDevice(bool bootloader = false)
    {
        rig->descriptor.isOnBootloaderMode = bootloader;
        auto shared = rig->shared();
        device = std::make_unique<ProbeDevice>(shared, new HIDProtocol::HIDDeviceBridge(shared));
    }

private slots:
    // Runs before each test function and each data row, so no emulator state or fault carries over
    // between rows.
    void init()
    {
        rig = std::make_unique<JuniperFixture>();
        makeDevice();
    }
    void cleanup()
    {
        device.reset();
        rig.reset();
    }

    void bootloaderModeTouchesNothing()
    {
        rig->descriptor.productName = QStringLiteral("Chip bootloader");
        rig->descriptor.serialNumber = QStringLiteral("BOOT1");
        makeDevice(true);
        // The unique ID is not the serial set above, so in chip bootloader mode it is taken from
        // elsewhere in the fixture's descriptor, not from the serial.
        QCOMPARE(device->uniqueID(), QStringLiteral("PCIROOT(0)#USB(1)"));
        QCOMPARE(device->name(), QStringLiteral("Chip bootloader"));
        QCOMPARE(device->serialNumber(), QStringLiteral("BOOT1"));
        // From here on, every register, UART, raw and EEPROM access returns its empty result (0,
        // false, empty or null) instead of reaching the node.
        QCOMPARE(device->getUSBControllerRegister(Devices::DeviceRegisters(0)), 0);
        QCOMPARE(device->getUSBRegisterValue(5), 0);
        QCOMPARE(device->getVideoProcessorRegister(Devices::DeviceRegisters(0),
                                                   Devices::FPGARegisterControlByte(3), 1),
                 0);
        QString command = QStringLiteral("STATUS\r\n");
        QString reply = QStringLiteral("untouched");
        // A refused exchange leaves the caller's reply string exactly as it was.
        QVERIFY(!device->readWriteUARTCommand(&command, &reply, 50));
        QCOMPARE(reply, QStringLiteral("untouched"));
        QVERIFY(!device->writeUARTCommand(&command));
        QVERIFY(!device->clearUARTBuffer());
        QVERIFY(device->readUARTCommand().isEmpty());
        QVERIFY(!device->write(QByteArray(64, '\0')));
        QVERIFY(device->read(50) == nullptr);
        QVERIFY(device->readFromEeprom(Devices::EepromAddress(0), 16) == nullptr);
        QVERIFY(!device->isInitialized());
        device->reboot();
        // No open and no report, not even from reboot: bootloader mode keeps the device off the
        // node entirely.
        QCOMPARE(rig->device->openCount(), 0);
        QCOMPARE(rig->device->receivedCount(), 0);
    }

    void identity()
    {
        QCOMPARE(device->name(), QStringLiteral("Juniper Room Switcher"));
        QCOMPARE(device->serialNumber(), QStringLiteral("JNP00042"));
        QCOMPARE(device->uniqueID(), QStringLiteral("JNP00042"));
        // From the serial "JNP00042" the device derives the short serial "JNP" and the special
        // identifier 'P'. The updateDescriptor test relies on that 'P' to show the serial is kept.
        QCOMPARE(device->shortSerialNumber(), QStringLiteral("JNP"));
        QCOMPARE(device->specialIdentifier(), QChar('P'));
        QCOMPARE(device->productID(), quint16(0x21));
        QCOMPARE(device->vendorID(), quint16(0x2F8A));
        QCOMPARE(device->type(), QStringLiteral("Probe"));
        QVERIFY(device->isConnected());
        QVERIFY(device->getDetails() != nullptr);
    }

    // Only bit 1 of register 4 decides. 0x02 sets just that bit and gives true, while 0xFD sets
    // every bit except it and gives false.
    void isInitialized_data()
    {
        QTest::addColumn<int>("register4");
        QTest::addColumn<bool>("failRead");
        QTest::addColumn<bool>("initialized");
        QTest::newRow("bit set") << 0x02 << false << true;
        QTest::newRow("bit clear") << 0xFD << false << false;
        QTest::newRow("read fails") << 0xFF << true << false;
    }
    void isInitialized()
    {
        QFETCH(int, register4);
        QFETCH(bool, failRead);
        QFETCH(bool, initialized);
        rig->emulator->setUsbControllerRegister(4, quint8(register4));
        if (failRead) {
            // Makes the register read fail. A failed read counts as not initialized, even with
            // 0xFF, where the bit is set.
            rig->device->injectFault(Fault::ErrorStatus, 1, 5);
        }
        QCOMPARE(device->isInitialized(), initialized);
    }

    void rebootTimerReportsTheLastDisconnectOnce()
    {
        QSignalSpy disconnected(device.get(), &PeltraxDevice::deviceDisconnected);
        QSignalSpy failed(device.get(), &PeltraxDevice::deviceReconnectionFailed);
        // The first disconnect starts the reconnection timer. isConnected turns false at once.
        device->setConnectionState(state(1));
        QVERIFY(!device->isConnected());
        // Between the two disconnects the node starts reporting another serial, as if another
        // device had taken its place on the same node.
        rig->device->setIdentity([&] {
            auto identity = rig->device->identity();
            identity.serialNumber = QStringLiteral("SECOND");
            return identity;
        }());
        device->setConnectionState(state(1));
        // Each disconnect emits deviceDisconnected, even when the device was already disconnected.
        QCOMPARE(disconnected.count(), 2);
        QVERIFY(failed.wait(2000));
        // An extra 300 ms after the first failure signal, so that a second one from the earlier
        // disconnect would have shown up.
        QTest::qWait(300);
        QCOMPARE(failed.count(), 1);
        // The identity the device keeps: its node may show another device's string by now.
        QCOMPARE(failed.first().first().toString(), QStringLiteral("JNP00042"));
        // The last disconnect signal also carries the kept serial, not the node's new "SECOND".
        QCOMPARE(disconnected.last().first().toString(), QStringLiteral("JNP00042"));
    }

    void reconnectStopsTheTimer()
    {
        QSignalSpy connected(device.get(), &PeltraxDevice::deviceConnected);
        QSignalSpy failed(device.get(), &PeltraxDevice::deviceReconnectionFailed);
        device->setConnectionState(state(1));
        // Reconnecting before the timer fires emits deviceConnected with the kept serial. No
        // failure signal follows within the 400 ms below.
        device->setConnectionState(state(0));
        QCOMPARE(connected.count(), 1);
        QCOMPARE(connected.first().first().toString(), QStringLiteral("JNP00042"));
        QTest::qWait(400);
        QCOMPARE(failed.count(), 0);
    }

    void disconnectClosesTheTransport()
    {
        // The clear opens the transport first, so the disconnect has something to close.
        // closeCount 1 shows that it closed it once.
        QVERIFY(device->clearUARTBuffer());
        device->setConnectionState(state(1));
        QCOMPARE(rig->device->closeCount(), 1);
    }

    // A return reads nothing of the device: whoever shows its details reads them on a thread of its
    // own. Back in its firmware, its details are announced again.
    void updateDescriptor_data()
    {
        QTest::addColumn<bool>("peltraxBootloader");
        QTest::addColumn<int>("announced");
        QTest::newRow("firmware") << false << 1;
        QTest::newRow("maker's bootloader") << true << 0;
    }
    void updateDescriptor()
    {
        QFETCH(bool, peltraxBootloader);
        QFETCH(int, announced);
        QSignalSpy changed(device.get(), &PeltraxDevice::detailsChanged);
        // Copies the fixture's descriptor and changes path, product ID, bootloader flag, serial
        // and location, to see which of them updateDescriptor takes.
        Devices::DeviceDescriptor fresh = rig->descriptor;
        fresh.hidPath = QStringLiteral("/dev/hidraw-juniper9");
        fresh.productID = peltraxBootloader ? 0xFE : 0x21;
        fresh.isOnPeltraxBootloaderMode = peltraxBootloader;
        fresh.serialNumber = QStringLiteral("OTHER");
        fresh.hardwareLocationPath = QStringLiteral("elsewhere");
        device->updateDescriptor(fresh);
        // Neither a details fetch nor any report: the update only stores what it is given,
        // whatever the mode.
        QCOMPARE(device->fetches, 0);
        QCOMPARE(rig->device->receivedCount(), 0);
        // detailsChanged fires once when the fresh descriptor is in firmware. It does not fire for
        // the maker's bootloader.
        QCOMPARE(changed.count(), announced);
        QCOMPARE(device->isOnPeltraxBootloaderMode(), peltraxBootloader);
        QCOMPARE(device->productID(), quint16(fresh.productID));
        // The serial number stays as first reported; the location is where it is now.
        QCOMPARE(device->specialIdentifier(), QChar('P'));
        QCOMPARE(device->hardwareLocationPath(), QStringLiteral("elsewhere"));
        // The bridge opens the new path.
        QVERIFY(!device->clearUARTBuffer());
        QVERIFY(KelvaraRig::EmulatedBus::instance().unknownOpenAttempts().contains(fresh.hidPath));
    }

    void updateDescriptorInChipBootloaderTakesOnlyTheLocation()
    {
        // A default descriptor in chip bootloader mode carries only its location over. The device
        // keeps its mode and its old path, so the clear below still succeeds.
        Devices::DeviceDescriptor fresh;
        fresh.isOnBootloaderMode = true;
        fresh.hardwareLocationPath = QStringLiteral("moved");
        fresh.hidPath = QStringLiteral("/dev/elsewhere");
        device->updateDescriptor(fresh);
        QCOMPARE(device->hardwareLocationPath(), QStringLiteral("moved"));
        QVERIFY(!device->isOnBootloaderMode());
        QCOMPARE(device->fetches, 0);
        QVERIFY(device->clearUARTBuffer());
    }

    void silentUartReadsFiftyTimes()
    {
        // A muted emulator never answers, so every read comes back empty.
        rig->emulator->setMuted(true);
        QElapsedTimer timer;
        timer.start();
        // With argument 50 the read polls 50 times, as the 0x0B count shows, and the 500 ms bound
        // means the polls are at least 10 ms apart on average.
        QCOMPARE(device->readAllUARTCommand(50), QString());
        QVERIFY(timer.elapsed() >= 500);
        QCOMPARE(rig->device->receivedCount(0x0B), 50);

        QString command = QStringLiteral("STATUS\r\n");
        QString reply = QStringLiteral("untouched");
        // After the silent reads, an exchange fails and leaves the reply untouched.
        QVERIFY(!device->readWriteUARTCommand(&command, &reply, 50));
        QCOMPARE(reply, QStringLiteral("untouched"));
    }

    // The reply is 21 characters. {11, 5, 5} gives "EDID=6\r\nHDC", then "P=1\r\n", then
    // "ACK\r\n", so three reads. {8, 13} gives "EDID=6\r\n", then "HDCP=1\r\nACK\r\n" in one
    // piece.
    void replyChunksJoinOnLineEnds_data()
    {
        QTest::addColumn<QList<int>>("boundaries");
        QTest::addColumn<int>("reads");
        // "EDID=6\r\n" (8) "HDCP=1\r\n" (8) "ACK\r\n" (5)
        QTest::newRow("line and a half, rest, ACK alone") << QList<int>{11, 5, 5} << 3;
        QTest::newRow("all in one read") << QList<int>{21} << 1;
        QTest::newRow("ACK with the last line") << QList<int>{8, 13} << 2;
    }
    void replyChunksJoinOnLineEnds()
    {
        QFETCH(QList<int>, boundaries);
        QFETCH(int, reads);
        rig->emulator->setStatusReplyOverride(QStringLiteral("EDID=6\r\nHDCP=1\r\nACK\r\n"));
        // Cuts the next scripted reply into reads of exactly these sizes.
        rig->emulator->scriptNextReplyBoundaries(boundaries);
        QString command = QStringLiteral("STATUS\r\n");
        QString reply;
        // Complete whenever the collected text ends with the ACK, also when it came with a value line.
        QVERIFY(device->readWriteUARTCommand(&command, &reply, 50));
        QCOMPARE(reply, QStringLiteral("EDID=6\r\nHDCP=1\r\nACK\r\n"));
        // Reads stop as soon as the text ends with the ACK, so the 0x0B count equals the row's
        // number of pieces.
        QCOMPARE(rig->device->receivedCount(0x0B), reads);
        const auto sent = rig->commands();
        // The first report sent starts with 0x15, the byte the Juniper tests count once per text
        // command.
        QCOMPARE(quint8(sent.at(0).at(0)), quint8(0x15));
    }

    void replyLoopIsBounded()
    {
        QString endless;
        // Eighty value lines and no ACK, so the reply never completes.
        for (int i = 0; i < 80; ++i) {
            endless += QStringLiteral("K%1=1\r\n").arg(i);
        }
        rig->emulator->setStatusReplyOverride(endless);
        QString command = QStringLiteral("STATUS\r\n");
        QString reply = QStringLiteral("untouched");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No complete reply"));
        QVERIFY(!device->readWriteUARTCommand(&command, &reply, 50));
        QCOMPARE(reply, QStringLiteral("untouched"));
        // The loop gives up after REPLY_CHUNK_LIMIT reads, well before the 80 lines run out, warns
        // and leaves the reply untouched.
        QCOMPARE(rig->device->receivedCount(0x0B), PeltraxDevice::REPLY_CHUNK_LIMIT);
    }

    void replyEndsAtTheChunkEndingWithAck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("reads");
        // The emulator hands out one line per read.
        QTest::newRow("NACK alone") << "NACK\r\n" << false << 1;
        QTest::newRow("error line and NACK") << "ERR=2\r\nNACK\r\n" << false << 2;
        QTest::newRow("value and ACK") << "EDID=6\r\nACK\r\n" << true << 2;
    }
    void replyEndsAtTheChunkEndingWithAck()
    {
        QFETCH(QString, text);
        QFETCH(bool, result);
        QFETCH(int, reads);
        rig->emulator->setStatusReplyOverride(text);
        QString command = QStringLiteral("STATUS\r\n");
        QString reply;
        QCOMPARE(device->readWriteUARTCommand(&command, &reply, 50), result);
        QCOMPARE(reply, text);
        QCOMPARE(rig->device->receivedCount(0x0B), reads);
    }

    // One deadline covers the clear, the command, every read and every busy resend.
    void exchangeEndsAtItsDeadline_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("limit");
        QTest::newRow("reads never answered") << int(Fault::NoReply) << 0x0B << 700;
        QTest::newRow("reads busy for ever") << int(Fault::Busy) << 0x0B << 700;
        QTest::newRow("clear busy for ever") << int(Fault::Busy) << 0x15 << 700;
        QTest::newRow("reads never answered, default bound") << int(Fault::NoReply) << 0x0B << 0;
    }
    void exchangeEndsAtItsDeadline()
    {
        QFETCH(int, fault);
        QFETCH(int, command);
        QFETCH(int, limit);
        // A limit of 0 keeps the device's default REPLY_TIME_LIMIT_MS and measures the exchange
        // against it.
        if (limit > 0) {
            device->setReplyTimeLimit(limit);
        } else {
            limit = PeltraxDevice::REPLY_TIME_LIMIT_MS;
        }
        QString text = QStringLiteral("STATUS\r\n");
        QString reply;
        // An exchange that ignores its deadline overruns it on every try; a machine busy elsewhere
        // can only add time, so the upper bound gets up to three tries.
        qint64 elapsed = 0;
        // Another try is made only while the last one overran limit + 400 ms, three at most. With
        // 700 ms, a try of 1200 ms is repeated, and one of 900 ms ends the loop.
        for (int tries = 0; tries < 3 && (tries == 0 || elapsed > limit + 400); ++tries) {
            // A busy device is asked again at once: one try logs hundreds of thousands
            // of reports.
            rig->device->clearLog();
            // The large count keeps the fault in force for the whole exchange, on reports carrying
            // the row's command byte.
            rig->device->injectFault(Fault(fault), 1 << 30, 0, command);
            reply = QStringLiteral("untouched");
            QElapsedTimer timer;
            timer.start();
            QVERIFY(!device->readWriteUARTCommand(&text, &reply, 50));
            elapsed = timer.elapsed();
            QCOMPARE(reply, QStringLiteral("untouched"));
            // Each try takes at least the limit, less 50 ms of slack, so the exchange does wait
            // out its deadline.
            QVERIFY2(elapsed >= limit - 50, qPrintable(QString::number(elapsed)));
        }
        QVERIFY2(elapsed <= limit + 400, qPrintable(QString::number(elapsed)));

        // The device is asked again with a fresh deadline.
        rig->device->clearFaults();
        // Once the faults are gone, the same exchange succeeds, so the expired deadline is not
        // carried into it.
        QVERIFY(device->readWriteUARTCommand(&text, &reply, 50));
    }

    void factoryCreatesTheRoomSwitcher_data()
    {
        QTest::addColumn<int>("productID");
        QTest::addColumn<bool>("juniper");
        // Both 0x21 and 0xFE make a PeltraxJuniper. Any other product ID, like 0x33, makes
        // nothing.
        QTest::newRow("0x21") << 0x21 << true;
        QTest::newRow("0xFE") << 0xFE << true;
        QTest::newRow("0x33") << 0x33 << false;
    }
    void factoryCreatesTheRoomSwitcher()
    {
        QFETCH(int, productID);
        QFETCH(bool, juniper);
        Devices::DeviceFactory factory;
        Devices::DeviceDescriptor descriptor = rig->descriptor;
        descriptor.productID = quint16(productID);
        QObject parent;
        PeltraxDevice *created = factory.create(descriptor, &parent);
        QCOMPARE(qobject_cast<Devices::PeltraxJuniper *>(created) != nullptr, juniper);
        QCOMPARE(created != nullptr, juniper);
        if (created) {
            // The created device takes the given parent, type "Juniper" and a 60000 ms boot delay.
            QCOMPARE(created->parent(), &parent);
            QCOMPARE(created->type(), QStringLiteral("Juniper"));
            QCOMPARE(created->expectedBootDelay(), 60000);
        }
        // Creating a device sends nothing to the node.
        QCOMPARE(rig->device->receivedCount(), 0);
    }

    void registrationReplacesAnEarlierCreator()
    {
        Devices::DeviceFactory factory;
        int made = 0;
        factory.registerFactory(Devices::PeltraxPID(0x77),
                                [&](auto descriptor, auto bridge, QObject *parent) {
                                    ++made;
                                    auto *probe = new ProbeDevice(descriptor, bridge);
                                    probe->setParent(parent);
                                    return probe;
                                });
        // A second registration for the same PID replaces the first creator.
        factory.registerFactory(Devices::PeltraxPID(0x77),
                                [&](auto descriptor, auto bridge, QObject *parent) {
                                    made += 10;
                                    auto *probe = new ProbeDevice(descriptor, bridge);
                                    probe->setParent(parent);
                                    return probe;
                                });
        QObject parent;
        // Created through another DeviceFactory instance, so registrations made on one factory are
        // seen by another. Only the later creator runs: made ends at 10, not 11.
        QVERIFY(Devices::DeviceFactory().create(Devices::PeltraxPID(0x77), rig->descriptor, &parent));
        QCOMPARE(made, 10);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, whose event loop the signal spies
// and timed waits need.
QTEST_GUILESS_MAIN(TestPeltraxDevice)
#include "tst_peltraxdevice.moc"
