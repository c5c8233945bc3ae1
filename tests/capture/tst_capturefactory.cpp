/*
 * Checks which device class the factory builds for each capture product id, and the type and
 * expected boot delay that each class reports. It also checks that building a device never opens
 * or writes to its HID device. An unknown product id gives no device and no open attempt on the
 * bus. The Birch and Cedar classes return the same empty details on every fetch without any HID
 * traffic.
 */
#include "CaptureFixture.h"
#include "DeviceFactory.h"
#include "EmulatedBus.h"

#include <QtTest>

using KelvaraRig::CaptureEmulator;

class TestCaptureFactory : public QObject
{
    Q_OBJECT

private slots:
    void everyProductId_data();
    void everyProductId();
    void unknownProductIdMakesNothing();
    void birchAndCedarReadNothing_data();
    void birchAndCedarReadNothing();
};

void TestCaptureFactory::everyProductId_data()
{
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("bootDelay");

    QTest::newRow("0x04") << 0x04 << "Peltrax::Devices::PeltraxAspen"
                          << "Aspen" << 10000;
    QTest::newRow("0x10") << 0x10 << "Peltrax::Devices::PeltraxCedar"
                          << "Cedar" << 10000;
    QTest::newRow("0x18") << 0x18 << "Peltrax::Devices::PeltraxBirch"
                          << "Birch" << 10000;
    QTest::newRow("0x1E") << 0x1E << "Peltrax::Devices::PeltraxRowan"
                          << "Rowan" << 40000;
    QTest::newRow("0x20") << 0x20 << "Peltrax::Devices::PeltraxLarch"
                          << "Larch" << 45000;
    QTest::newRow("0x21") << 0x21 << "Peltrax::Devices::PeltraxJuniper"
                          << "Juniper" << 60000;
    // 0x21 and 0xFE both make a Juniper.
    QTest::newRow("0xFE") << 0xFE << "Peltrax::Devices::PeltraxJuniper"
                          << "Juniper" << 60000;
}

void TestCaptureFactory::everyProductId()
{
    QFETCH(int, productId);
    QFETCH(QString, className);
    QFETCH(QString, type);
    QFETCH(int, bootDelay);
    // The emulator model is Aspen for every row, so only the descriptor's product id decides the
    // class.
    CaptureFixture fixture(CaptureEmulator::Model::Aspen, quint16(productId));
    QVERIFY(fixture.device());
    QCOMPARE(QString::fromLatin1(fixture.device()->metaObject()->className()), className);
    QCOMPARE(fixture.device()->type(), type);
    QCOMPARE(fixture.device()->expectedBootDelay(), bootDelay);
    // Creating a device does not touch it.
    QCOMPARE(fixture.hid().openCount(), 0);
    QCOMPARE(fixture.hid().receivedCount(), 0);
}

void TestCaptureFactory::unknownProductIdMakesNothing()
{
    CaptureFixture fixture(CaptureEmulator::Model::Aspen, 0x33);
    QVERIFY(!fixture.device());
    QCOMPARE(fixture.hid().openCount(), 0);

    Peltrax::Devices::DeviceDescriptor descriptor;
    descriptor.productID = 0x04;
    descriptor.hidPath = QStringLiteral("/dev/hidraw-not-there");
    // With 0x33 passed explicitly, nothing is made even though the descriptor says 0x04. The
    // nonexistent path is never opened.
    QVERIFY(
        !Peltrax::Devices::DeviceFactory().create(Peltrax::Devices::PeltraxPID(0x33), descriptor, nullptr));
    QVERIFY(KelvaraRig::EmulatedBus::instance().unknownOpenAttempts().isEmpty());
}

void TestCaptureFactory::birchAndCedarReadNothing_data()
{
    QTest::addColumn<int>("productId");
    QTest::newRow("Birch") << 0x18;
    QTest::newRow("Cedar") << 0x10;
}

void TestCaptureFactory::birchAndCedarReadNothing()
{
    QFETCH(int, productId);
    CaptureFixture fixture(CaptureEmulator::Model::Aspen, quint16(productId));
    auto *details = fixture.device()->getDetails();
    // Repeated fetches hand back the object getDetails returned, still at its defaults.
    QCOMPARE(fixture.device()->fetchDetails(), details);
    QCOMPARE(fixture.device()->fetchDetails(), details);
    QCOMPARE(details->product()->type(), QString());
    QCOMPARE(details->product()->serialNumber(), QString());
    // Compared with a freshly built Product, so the expectation is whatever default id that class
    // holds.
    QCOMPARE(details->product()->productID(), Peltrax::DeviceDetail::Product().productID());
    QCOMPARE(details->getIOVideoDetails()->inputsCount(), 0);
    QCOMPARE(fixture.hid().openCount(), 0);
    QCOMPARE(fixture.hid().receivedCount(), 0);
}

QTEST_GUILESS_MAIN(TestCaptureFactory)
#include "tst_capturefactory.moc"
