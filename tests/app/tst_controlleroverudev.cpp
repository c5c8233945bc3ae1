// The controller over the discovery that start-up builds, with devices plugged in and out of the
// testbed: whatever deletes a device object, the controller, the window's row model and its details
// poller let go of it at once. Run under umockdev-wrapper.
#include "ApplicationController.h"
#include "ConnectedDevicesModel.h"
#include "DetailsPoller.h"
#include "DeviceFactory.h"
#include "DeviceWarehouse.h"
#include "IdentityScenarios.h"
#include "OperatingSystemConnectionEvents.h"
#include "RigTestbed.h"
#include "RigTestbedSuite.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;
using Peltrax::Devices::PeltraxDevice;

namespace Scenarios = Kelvara::Testbed::IdentityScenarios;

namespace {

// Start-up's discovery and controller, with the row model fed as the window's binding feeds it. The
// log reads every listed device's name and identity on each change, as the window's list does.
struct Program
{
    Peltrax::Infrastructure::OperatingSystemConnectionEvents events;
    Peltrax::Devices::DeviceFactory factory;
    Peltrax::Infrastructure::DeviceWarehouse warehouse{&events, &factory, false};
    ApplicationController controller{&warehouse};
    ConnectedDevicesModel rows;
    QStringList log;

    Program()
    {
        QCoreApplication::instance()->installNativeEventFilter(&events);
        QObject::connect(&controller, &ApplicationController::connectedDevicesChanged, &rows, [this] {
            rows.setSource(controller.connectedDevices());
            QStringList listed;
            for (PeltraxDevice *device : controller.connectedDevices())
                listed << device->name() + " " + device->uniqueID();
            log << "list:" + listed.join(", ");
        });
        QObject::connect(&controller, &ApplicationController::selectedDeviceChanged, &rows, [this] {
            PeltraxDevice *device = controller.selectedDevice();
            log << "selected:" +
                       (device ? device->name() + " " + device->uniqueID() : QStringLiteral("none"));
        });
    }
    ~Program() { QCoreApplication::instance()->removeNativeEventFilter(&events); }
};

} // namespace

class tst_ControllerOverUdev : public Kelvara::Testbed::RigTestbedSuite
{
    Q_OBJECT

private slots:
    void deletedWhileAwayLeavesListAndSelection_data()
    {
        QTest::addColumn<bool>("deletedIsSelected");
        QTest::newRow("another device reboots: it goes at once") << false;
        QTest::newRow("the deleted device was rebooting") << true;
    }

    // While its reboot is pending, a switcher without a serial number stays listed when it is
    // unplugged; a device of another model without one on its port takes its identity (its port),
    // and the warehouse deletes the away switcher. Unplugged while another one reboots, it goes at
    // once.
    void deletedWhileAwayLeavesListAndSelection()
    {
        QFETCH(bool, deletedIsSelected);
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Program program;
        rig.plug(Scenarios::juniper(QStringLiteral("JU0001"), QStringLiteral("1-1")),
                 std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(program.controller.connectedDevices().size(), 1);
        const auto serialLess = rig.plug(Scenarios::juniper(QString(), QStringLiteral("1-4")),
                                         std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(program.controller.connectedDevices().size(), 2);
        QPointer<PeltraxDevice> away = program.controller.connectedDevices().at(1);
        const PeltraxDevice *awayAddress = away.data();
        QCOMPARE(away->uniqueID(), serialLess.usb.locationPath);

        program.controller.select(deletedIsSelected ? 1 : 0);
        QPointer<PeltraxDevice> rebooting = program.controller.selectedDevice();
        program.controller.rebootRequested();
        rig.unplug(serialLess);
        if (!deletedIsSelected) {
            QTRY_VERIFY(away.isNull());
            QCOMPARE(program.controller.connectedDevices().size(), 1);
            QCOMPARE(program.controller.selectedDevice(), rebooting.data());
            return;
        }
        QTRY_VERIFY(!away->isConnected());
        QCOMPARE(program.controller.connectedDevices().size(), 2);
        program.log.clear();

        rig.plug(Scenarios::aspen(QString(), QStringLiteral("1-4")), Scenarios::aspenEmulator());
        QTRY_VERIFY(away.isNull());
        QVERIFY(!program.controller.connectedDevices().contains(awayAddress));
        QVERIFY(!program.rows.source().contains(awayAddress));
        QCOMPARE(program.rows.rowCount(), 1);
        QCOMPARE(program.controller.selectedDevice(), nullptr);
        QCOMPARE(program.log, QStringList({"list:Juniper JU0001", "selected:none"}));
        QCOMPARE(program.rows.data(program.rows.index(0), ConnectedDevicesModel::FriendlyNameRole).toString(),
                 "Juniper");
    }

    void deletionWaitsForADetailsRead_data()
    {
        QTest::addColumn<bool>("inBackground");
        QTest::newRow("the poll") << false;
        QTest::newRow("a read in the background") << true;
    }

    // The same collision while the selected switcher's details are being read on the poller's
    // thread: its UART reads get no reply, so the read is inside the device, waiting, when the
    // warehouse deletes it. The deletion waits for the read, which ends at once.
    void deletionWaitsForADetailsRead()
    {
        QFETCH(bool, inBackground);
        UsbTestbed testbed;
        RigTestbed rig(testbed);
        Program program;
        // Bound to the selection, as the window binds its poller.
        DetailsPoller poller;
        QObject::connect(&program.controller, &ApplicationController::selectedDeviceChanged, &poller,
                         [&] { poller.setDevice(program.controller.selectedDevice()); });
        const auto serialLess = rig.plug(Scenarios::juniper(QString(), QStringLiteral("1-4")),
                                         std::make_shared<KelvaraRig::JuniperEmulator>());
        QTRY_COMPARE(program.controller.connectedDevices().size(), 1);
        QPointer<PeltraxDevice> switcher = program.controller.connectedDevices().at(0);
        program.controller.select(0);
        QCOMPARE(poller.device(), switcher.data());
        program.controller.rebootRequested();

        constexpr int unanswered = 1000;
        serialLess.hid->injectFault(KelvaraRig::Fault::NoReply, unanswered, 0, 0x0B);
        if (inBackground) {
            poller.stop();
            poller.runOnceInBackground();
        }
        QTRY_VERIFY(serialLess.hid->pendingFault(KelvaraRig::Fault::NoReply) < unanswered);
        // It leaves, and the newcomer takes its port, while the read waits.
        testbed.unplug(serialLess.usb);
        rig.plug(Scenarios::aspen(QString(), QStringLiteral("1-4")), Scenarios::aspenEmulator());
        QTRY_VERIFY(switcher.isNull());
        QCOMPARE(program.controller.selectedDevice(), nullptr);
        QCOMPARE(poller.device(), nullptr);
        QVERIFY(!poller.isPolling());
    }
};

QTEST_GUILESS_MAIN(tst_ControllerOverUdev)
#include "tst_controlleroverudev.moc"
