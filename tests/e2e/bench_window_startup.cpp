// Prints the time from the program's start to the first frame of its window and the peak resident
// memory, without a device and with an emulated room switcher present at start-up. Each case runs
// in a child process of its own (the start-up runs once per process), under umockdev-wrapper.
#include "JuniperEmulator.h"
#include "OperatingSystemConnectionEvents.h"
#include "RigTestbed.h"
#include "Startup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;

namespace {

// Taken during static initialisation, before main runs, so the first-frame time also covers the
// test's own setup and Startup::run up to the first swap.
const auto processStart = std::chrono::steady_clock::now();

int runCase(bool withDevice, int argc, char *argv[])
{
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    if (withDevice) {
        EmulatedUsbDevice switcher;
        switcher.vendorId = Peltrax::Infrastructure::OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID;
        switcher.productId = 0x21;
        switcher.serialNumber = QStringLiteral("JU000001");
        switcher.productName = QStringLiteral("Juniper");
        rig.plug(switcher, std::make_shared<KelvaraRig::JuniperEmulator>());
    }
    // -1 means no frame was swapped; the return value counts that as a failed case.
    double firstFrameMs = -1;
    const int rc = Startup::run(argc, argv, [&](QQmlApplicationEngine &engine) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        if (!window) {
            QCoreApplication::exit(1);
            return;
        }
        // frameSwapped fires for every frame, so the guard keeps only the first. The quit is
        // queued, so the event loop ends after this handler returns.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&firstFrameMs] {
            if (firstFrameMs >= 0)
                return;
            firstFrameMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart)
                    .count();
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    });
    // On Linux ru_maxrss is in KiB, so dividing by 1024 gives MiB. It is the peak of the whole
    // process, which is why each case needs a process of its own.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-22s first frame %8.1f ms   peak memory %8.1f MiB\n",
                withDevice ? "with a room switcher" : "without a device", firstFrameMs,
                usage.ru_maxrss / 1024.0);
    return rc == 0 && firstFrameMs >= 0 ? 0 : 1;
}

std::string self()
{
    // readlink does not write a terminating null, so the buffer is zeroed and one byte is kept
    // free. On failure the path is empty.
    char path[4096] = {};
    return readlink("/proc/self/exe", path, sizeof path - 1) > 0 ? path : "";
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 &&
        (std::strcmp(argv[1], "--case=none") == 0 || std::strcmp(argv[1], "--case=device") == 0)) {
        if (!UsbTestbed::isAvailable()) {
            std::fprintf(stderr, "run under umockdev-wrapper\n");
            return 1;
        }
        const bool withDevice = std::strcmp(argv[1], "--case=device") == 0;
        // Rebuilds argv without the --case argument and ends it with the null entry argv needs,
        // which count leaves out. For example, "prog --case=device -platform xcb" gives a count of
        // 3.
        std::vector<char *> args{argv[0]};
        args.insert(args.end(), argv + 2, argv + argc);
        int count = static_cast<int>(args.size());
        args.push_back(nullptr);
        return runCase(withDevice, count, args.data());
    }
    const std::string program = self();
    int failed = 0;
    // Parent mode: each case runs as a child under umockdev-wrapper, and every nonzero exit status
    // adds one failure.
    for (const char *which : {"--case=none", "--case=device"}) {
        const std::string command = "umockdev-wrapper '" + program + "' " + which;
        failed += std::system(command.c_str()) != 0;
    }
    return failed == 0 ? 0 : 1;
}
