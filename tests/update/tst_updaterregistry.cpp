#include "DeviceUpdaterFactory.h"
#include "IUpdater.h"

#include <QtTest>

#include <memory>

using Peltrax::Devices::PeltraxPID;

// The updaters register themselves from their own files, which the program never names. Neither
// does this test (it checks the class by its name), so the factory knows the room switcher's
// updater here only when the update library is linked whole.
class UpdaterRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void registeredWithoutReference_data()
    {
        QTest::addColumn<int>("productId");
        QTest::newRow("room switcher") << 0x21;
        QTest::newRow("room switcher in the bootloader") << 0xFE;
    }

    void registeredWithoutReference()
    {
        QFETCH(int, productId);
        const std::unique_ptr<IUpdater> updater(DeviceUpdaterFactory().createUpdater(PeltraxPID(productId)));
        QVERIFY(updater);
        QCOMPARE(updater->metaObject()->className(), "JuniperUpdater");
    }
};

QTEST_GUILESS_MAIN(UpdaterRegistryTest)
#include "tst_updaterregistry.moc"
