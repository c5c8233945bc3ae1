// Throughput of the HID stack against the zero-latency emulator, and the cost of one room-switcher
// details read. Run by scripts/bench.sh.

#include "DeviceFactory.h"
#include "HIDDeviceBridge.h"
#include "JuniperFixture.h"
#include "PeltraxJuniper.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Peltrax;

// Each iteration is one FX3 register exchange over the interrupt path.
static void BM_BridgeExchange(benchmark::State &state)
{
    JuniperFixture rig;
    HIDProtocol::HIDDeviceBridge bridge(rig.shared());
    bridge.setInterruptFlag(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bridge.getFX3Register(Devices::DeviceRegisters(5)));
        // The emulator's report log would grow without end.
        if ((state.iterations() & 0xFFF) == 0) {
            rig.device->clearLog();
        }
    }
    // Items equal iterations, so the reported rate is exchanges per second.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("exchanges");
}
BENCHMARK(BM_BridgeExchange)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

static void BM_JuniperFetchDetails(benchmark::State &state)
{
    JuniperFixture rig;
    Devices::DeviceFactory factory;
    std::unique_ptr<Devices::PeltraxDevice> device(factory.create(rig.descriptor, nullptr));
    for (auto _ : state) {
        benchmark::DoNotOptimize(device->fetchDetails());
        // Cleared on every iteration, since one fetch sends many reports.
        rig.device->clearLog();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("STATUS with all keys + 6 queries + 3 registers");
}
// Counts CPU time across the whole process, not just wall time.
BENCHMARK(BM_JuniperFetchDetails)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // The application object lives for the whole run of the benchmarks.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
