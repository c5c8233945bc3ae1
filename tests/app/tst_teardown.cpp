// Closing the window while the window's details poller reads the device: no device object may be
// deleted before every poller thread has ended. Runs the real start-up over an emulated room
// switcher (udev from the testbed, HID from the emulated bus); run under umockdev-wrapper.
#include "ApplicationController.h"
#include "DetailsPoller.h"
#include "JuniperEmulator.h"
#include "PrivateHome.h"
#include "RigTestbed.h"
#include "Startup.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtQml>

#include <cstdio>

using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;

int main(int argc, char *argv[])
{
    // Built before the checks so that its validity can be tested. Exit code 2 marks a missing
    // environment, kept apart from the failure code 1 returned at the end.
    const PrivateHome home;
    if (!UsbTestbed::isAvailable()) {
        std::fprintf(stderr, "needs umockdev-wrapper\n");
        return 2;
    }
    if (!home.isValid()) {
        std::fprintf(stderr, "needs nss_wrapper preloaded\n");
        return 2;
    }
    QTemporaryDir temporary;
    // Sends the application's temporary files into a directory that is removed when main returns.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));

    UsbTestbed testbed;
    RigTestbed rig(testbed);
    EmulatedUsbDevice switcher;
    switcher.vendorId = 0x2F8A;
    switcher.productId = 0x21;
    switcher.serialNumber = QStringLiteral("JU0001");
    switcher.productName = QStringLiteral("Juniper");
    // Shared with the rig so the test can later read which commands the emulated switcher
    // received.
    auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
    rig.add(switcher, emulator);

    // QPointer becomes null when a poller is deleted, so the check below skips pollers that are
    // already destroyed.
    QList<QPointer<DetailsPoller>> pollers;
    bool closedWhilePolling = false;
    int deletedDevices = 0;
    int deletedWhilePolling = 0;
    const auto anyPollerRunning = [&pollers] {
        for (const QPointer<DetailsPoller> &poller : pollers) {
            if (poller && poller->isPolling())
                return true;
        }
        return false;
    };

    const int result = Startup::run(argc, argv, [&](QQmlApplicationEngine &engine) {
        auto *window = qobject_cast<QWindow *>(engine.rootObjects().value(0));
        if (!window)
            return;
        auto *controller = engine.singletonInstance<ApplicationController *>(
            qmlTypeId("Kelvara", 1, 0, "ApplicationController"));
        for (auto *device : controller->connectedDevices()) {
            // Counts each device deletion, and separately those that happen while any poller still
            // reports that it is polling. The test passes only if that second count stays zero.
            QObject::connect(device, &QObject::destroyed, [&] {
                ++deletedDevices;
                if (anyPollerRunning())
                    ++deletedWhilePolling;
            });
        }
        for (DetailsPoller *poller : window->findChildren<DetailsPoller *>())
            pollers << poller;
        controller->select(0);

        auto *watch = new QTimer(window);
        QObject::connect(watch, &QTimer::timeout, window, [&, window] {
            // Closes only when a poller is mid-read and the emulator has seen at least two STATUS
            // commands, so the close lands during polling rather than before it.
            if (anyPollerRunning() && emulator->receivedCommands().count(QStringLiteral("STATUS\r\n")) >= 2) {
                closedWhilePolling = true;
                window->close();
            }
        });
        watch->start(20);
        // Exit code 3 ends a run in which no close happened within a minute.
        QTimer::singleShot(60000, window, [] { QCoreApplication::exit(3); });
    });

    std::printf(
        "result %d, pollers %d, closed while polling %d, devices deleted %d, of them while polling %d\n",
        result, int(pollers.size()), closedWhilePolling, deletedDevices, deletedWhilePolling);
    // Passes only with a clean exit, at least one poller found, a close during polling, exactly
    // one device deleted, and no deletion while polling.
    return result == 0 && !pollers.isEmpty() && closedWhilePolling && deletedDevices == 1 &&
                   deletedWhilePolling == 0
               ? 0
               : 1;
}
