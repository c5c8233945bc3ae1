// Updates a 1 MiB image against the emulated bootloader on a full-speed link (1 ms per report each
// way) and prints the upload time against the floor that link sets: the time the emulator's link
// was busy for the same reports. Also prints the updater thread's CPU time per block.
#include "JuniperUpdater.h"
#include "UpdateReport.h"
#include "UpdateRig.h"
#include "UpdateRun.h"

#include "EmulatedBus.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_UploadOneMiB(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray image = UpdateRig::image(1 << 20);
    const QFileInfo package = UpdateRig::writePackage(dir.path(), image);
    const QString uploading = QStringLiteral("Uploading firmware into device...");

    for (auto _ : state) {
        UpdateRig rig;
        rig.device->getDetails()->product()->setActifUSBHost(0);
        rig.bootloader->setLinkLatency(std::chrono::milliseconds(1));
        auto *updater = new JuniperUpdater();
        updater->setDevice(rig.device.get());
        QFileInfo chosen = package;
        updater->setPackage(&chosen);

        double cpuStart = 0;
        double cpuEnd = 0;
        QObject::connect(
            updater, &IUpdater::progressionReady, updater,
            [&](const QString &step) {
                if (step != uploading)
                    return;
                cpuEnd = threadCpuSeconds();
                if (cpuStart == 0)
                    cpuStart = cpuEnd;
            },
            Qt::DirectConnection);
        {
            UpdateRun run(updater);
            if (!run.run(600000) || !run.errors.isEmpty() || rig.bootloader->installedImage() != image) {
                state.SkipWithError("the update did not complete");
                delete updater;
                break;
            }
        }
        delete updater;

        const double blocks = double((image.size() + UpdateReport::blockSize - 1) / UpdateReport::blockSize);
        const double elapsed = std::chrono::duration<double>(rig.bootloader->uploadElapsed()).count();
        const double floor = std::chrono::duration<double>(rig.bootloader->uploadWireTime()).count();
        state.SetIterationTime(elapsed);
        state.counters["upload_s"] = elapsed;
        state.counters["link_floor_s"] = floor;
        state.counters["ratio_to_floor"] = elapsed / floor;
        state.counters["cpu_us_per_block"] = (cpuEnd - cpuStart) * 1e6 / blocks;
    }
}
BENCHMARK(BM_UploadOneMiB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Keep the application-data folder out of the real home.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KelvaraRig::EmulatedBus::instance().clear();
    return 0;
}
