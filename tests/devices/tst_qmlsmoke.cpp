/*
 * Builds a device from the fixture's descriptor through the factory and loads its details, then
 * creates the QML component at SMOKE_QML with that device as its "device" property and compares
 * what the view exposes. It then changes two status values on the fixture's emulator, fetches
 * again and checks that the bound properties follow.
 */
#include "DeviceFactory.h"
#include "JuniperFixture.h"
#include "PeltraxJuniper.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

using namespace Peltrax;

// QML reads the device's details through their property names, from the real objects.
class TestQmlSmoke : public QObject
{
    Q_OBJECT

private slots:
    void qmlReadsTheDetails()
    {
        JuniperFixture rig;
        Devices::DeviceFactory factory;
        // Declared before the engine and view, so the device is destroyed after them and the
        // bindings never read a deleted object.
        std::unique_ptr<Devices::PeltraxDevice> device(factory.create(rig.descriptor, nullptr));
        device->fetchDetails();

        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(SMOKE_QML)));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The device is set as an initial property, so the view's bindings see it when they are
        // first evaluated, not as null.
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{QStringLiteral("device"), QVariant::fromValue<QObject *>(device.get())}}));
        QVERIFY2(view, qPrintable(component.errorString()));

        QCOMPARE(view->property("productType").toString(), QStringLiteral("Juniper"));
        QCOMPARE(view->property("productId").toString(), QStringLiteral("0X21"));
        QCOMPARE(view->property("ipAddress").toString(), QStringLiteral("192.168.1.20"));
        QCOMPARE(view->property("operationModeValue").toInt(), 0);
        QCOMPARE(view->property("operationMode").toString(), QStringLiteral("RoomPC with BYOD"));
        QCOMPARE(view->property("firmwareVersion").toString(), QStringLiteral("1.4"));
        QCOMPARE(view->property("usbControllerVersion").toString(), QStringLiteral("3.12"));
        QCOMPARE(view->property("inputCount").toInt(), 3);
        QCOMPARE(view->property("firstInputVideo").toString(), QStringLiteral("3840x2160p @60.00HZ"));
        QCOMPARE(view->property("roomPcEdid").toString(), QStringLiteral("1080P60 EDID"));
        QCOMPARE(view->property("outputHdcp").toString(), QStringLiteral("None"));
        QCOMPARE(view->property("firstInputWidth").toInt(), 3840);
        QCOMPARE(view->property("firstInputRate").toDouble(), 60.0);
        QCOMPARE(view->property("firstInputPortType").toString(), QStringLiteral("USB2"));
        QCOMPARE(view->property("hidPath").toString(), QString());
        QCOMPARE(view->property("voutLevel").toInt(), 2);
        QCOMPARE(view->property("shareVideo").toString(), QStringLiteral("1280x720p @50.00HZ"));

        // Bindings follow the change signals.
        rig.emulator->setStatusValue(QStringLiteral("OPMODE"), QStringLiteral("1"));
        rig.emulator->setStatusValue(QStringLiteral("MAJOR"), QStringLiteral("2"));
        // Changing the emulator alone leaves the device's values as they were; only this second
        // fetch brings them into the device.
        device->fetchDetails();
        QCOMPARE(view->property("operationMode").toString(), QStringLiteral("BYOM"));
        // Only MAJOR changed, so the minor part stays 4: 1.4 becomes 2.4.
        QCOMPARE(view->property("firmwareVersion").toString(), QStringLiteral("2.4"));
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestQmlSmoke)
#include "tst_qmlsmoke.moc"
