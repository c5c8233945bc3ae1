/*
 * Checks that a freshly built DeviceService with no devices answers nothing, for both an empty
 * text and an ID-like one: selecting and looking up return null, the connected list stays empty,
 * releasing without a selection changes nothing, and no connection signal fires.
 */
#include "DeviceService.h"

#include <QSignalSpy>
#include <QTest>

using Peltrax::Devices::DeviceService;

class TestLegacyDeviceService : public QObject
{
    Q_OBJECT

private slots:
    void answersEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("an ID") << "JU0001";
    }
    void answersEmpty()
    {
        QFETCH(QString, text);
        QObject owner;
        auto *service = new DeviceService(&owner);
        // The stack owner deletes the service at scope end, so nothing leaks per row.
        QCOMPARE(service->parent(), &owner);
        QSignalSpy connected(service, &DeviceService::deviceConnected);
        QSignalSpy disconnected(service, &DeviceService::deviceDisconnected);
        QCOMPARE(service->select(text), nullptr);
        QCOMPARE(service->getDeviceByName(text), nullptr);
        QVERIFY(service->connectedDevices().isEmpty());
        // Released with nothing selected; the select after it must still return null.
        service->releaseSelectedDevice();
        QCOMPARE(service->select(text), nullptr);
        // Summed so any emission of either signal fails the row.
        QCOMPARE(connected.size() + disconnected.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLegacyDeviceService)
#include "tst_legacy_deviceservice.moc"
