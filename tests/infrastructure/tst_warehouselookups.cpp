/*
 * Runs the shared look-up scenarios against the program's own DeviceWarehouse and DeviceFactory,
 * with PeltraxDevice as the device type. Harness gives each scenario a warehouse whose events
 * object reports no devices already connected, and plugs or unplugs a descriptor by emitting
 * deviceConnectionChanged with state 0 or 1. Cleanup clears the emulated bus after every test, so
 * devices one scenario plugged never reach the next.
 */
#include "DeviceFactory.h"
#include "DeviceWarehouse.h"
#include "EmulatedBus.h"
#include "IOperatingSystemConnectionEvents.h"
#include "LookUpScenarios.h"

#include <QTest>

using namespace Peltrax::Infrastructure;
using Peltrax::Devices::PeltraxDevice;

namespace Scenarios = KelvaraRig::LookUpScenarios;

namespace {

class Events : public IOperatingSystemConnectionEvents
{
public:
    QList<Peltrax::Devices::DeviceDescriptor> enumerateAlreadyConnectedDevices() override { return {}; }
};

// The warehouse with the program's factory, its devices on the emulated bus.
struct Harness
{
    using Descriptor = Peltrax::Devices::DeviceDescriptor;
    Events events;
    Peltrax::Devices::DeviceFactory factory;
    DeviceWarehouse warehouse{&events, &factory, false};

    void plugIn(const Descriptor &d) { emit events.deviceConnectionChanged({0, d}); }
    void plugOut(const Descriptor &d) { emit events.deviceConnectionChanged({1, d}); }
};

} // namespace

class tst_WarehouseLookUps : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { KelvaraRig::EmulatedBus::instance().clear(); }

    void byNameAConnectedDeviceFirst() { Scenarios::byNameAConnectedDeviceFirst<Harness, PeltraxDevice>(); }
    void usedFromAnotherThread() { Scenarios::usedFromAnotherThread<Harness, PeltraxDevice>(); }
};

QTEST_GUILESS_MAIN(tst_WarehouseLookUps)
#include "tst_warehouselookups.moc"
