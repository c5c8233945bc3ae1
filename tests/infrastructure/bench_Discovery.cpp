// Figures of device discovery over real libudev and an umockdev testbed: the time from a device's
// add uevent to the warehouse's deviceConnected, and the time of the start-up list.

#include "DeviceFactory.h"
#include "DeviceWarehouse.h"
#include "EmulatedBus.h"
#include "JuniperEmulator.h"
#include "OperatingSystemConnectionEvents.h"
#include "RigTestbed.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace Peltrax::Infrastructure;
using Kelvara::Testbed::EmulatedUsbDevice;
using Kelvara::Testbed::RigTestbed;
using Kelvara::Testbed::UsbTestbed;

namespace {

EmulatedUsbDevice switcher(int n)
{
    EmulatedUsbDevice device;
    device.vendorId = OperatingSystemConnectionEvents::PELTRAX_VENDOR_ID;
    device.productId = 0x21;
    device.serialNumber = QStringLiteral("JU%1").arg(n, 6, 10, QLatin1Char('0'));
    device.productName = QStringLiteral("Juniper");
    return device;
}

// Runs the event loop until signal fires or five seconds pass; false on time-out.
template<typename Sender, typename Signal> bool waitFor(Sender *sender, Signal signal)
{
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    bool fired = false;
    QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(5000);
    loop.exec();
    return fired;
}

// The uevent is queued on the monitor's socket when plug() returns; the clock runs from there
// until the warehouse announces the new device object. The HID interface is present, so the
// search finds it on its first try.
void BM_AddUeventToDeviceConnected(benchmark::State &state)
{
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    OperatingSystemConnectionEvents events;
    Peltrax::Devices::DeviceFactory factory;
    DeviceWarehouse warehouse(&events, &factory, false);
    QCoreApplication::instance()->installNativeEventFilter(&events);

    int n = 0;
    for (auto _ : state) {
        const auto device = rig.plug(switcher(++n), std::make_shared<KelvaraRig::JuniperEmulator>());
        const auto start = std::chrono::steady_clock::now();
        if (!waitFor(&warehouse, &IDeviceWarehouse::deviceConnected)) {
            state.SkipWithError("no deviceConnected within 5 s");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

        rig.unplug(device);
        if (!waitFor(&warehouse, &IDeviceWarehouse::deviceDisconnected)) {
            state.SkipWithError("no deviceDisconnected within 5 s");
            break;
        }
        warehouse.deleteDevice(switcher(n).serialNumber);
    }
    KelvaraRig::EmulatedBus::instance().clear();
}
BENCHMARK(BM_AddUeventToDeviceConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_StartUpList(benchmark::State &state)
{
    const int count = int(state.range(0));
    UsbTestbed testbed;
    RigTestbed rig(testbed);
    for (int i = 0; i < count; ++i)
        rig.add(switcher(i), std::make_shared<KelvaraRig::JuniperEmulator>());
    OperatingSystemConnectionEvents events;
    for (auto _ : state) {
        const auto list = events.enumerateAlreadyConnectedDevices();
        if (list.size() != count) {
            state.SkipWithError("start-up list incomplete");
            break;
        }
        benchmark::DoNotOptimize(list);
    }
    state.counters["devices"] = count;
    KelvaraRig::EmulatedBus::instance().clear();
}
BENCHMARK(BM_StartUpList)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // libudev only reads the testbed inside umockdev's wrapper: start again under it.
    if (!UsbTestbed::isAvailable()) {
        // The wrapper execs env, for which /proc/self/exe no longer names this program.
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
            std::perror("/proc/self/exe");
            return 1;
        }
        std::vector<char *> args{const_cast<char *>("umockdev-wrapper"), self};
        args.insert(args.end(), argv + 1, argv + argc);
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::perror("umockdev-wrapper");
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
