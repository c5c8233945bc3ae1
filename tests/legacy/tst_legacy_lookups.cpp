/*
 * Runs the shared look-up and HID search scenarios against the legacy DeviceWarehouse. Harness
 * wires an in-memory device system and a recording clock into a UsbEventFilter, and that filter
 * feeds the warehouse through its connection-change signal. plugIn and plugOut emit those messages
 * with codes 0 and 1. The emulated bus is a singleton, so cleanup() clears it to keep devices of
 * one test out of the next.
 */
#include "DeviceWarehouse.h"
#include "EmulatedBus.h"
#include "HidSearchScenarios.h"
#include "LookUpScenarios.h"
#include "MemoryDeviceSystem.h"
#include "RecordingClock.h"
#include "UsbEventFilter.h"

#include <QTest>

using namespace Peltrax::Devices;

namespace Scenarios = KelvaraRig::LookUpScenarios;

namespace {

// The legacy warehouse with its own factory, its devices on the emulated bus; nothing is present at
// start.
struct Harness
{
    using Descriptor = Peltrax::Infrastructure::DeviceDescriptor;
    Kelvara::Testing::MemoryDeviceSystem system;
    Kelvara::Testing::RecordingClock clock;
    Peltrax::Infrastructure::UsbEventFilter events{&system, &clock};
    DeviceFactory factory;
    // Members are built in declaration order, so system and clock exist before events, and events
    // exists before the warehouse that takes its address.
    DeviceWarehouse warehouse{&events, factory};

    void plugIn(const Descriptor &d) { emit events.deviceConnectionChanged({0, d}); }
    void plugOut(const Descriptor &d) { emit events.deviceConnectionChanged({1, d}); }
};

} // namespace

class TestLegacyLookUps : public QObject
{
    Q_OBJECT

private slots:
    // Clearing the bus singleton after each test keeps devices registered by one scenario out of
    // the next.
    void cleanup() { KelvaraRig::EmulatedBus::instance().clear(); }

    void byNameAConnectedDeviceFirst() { Scenarios::byNameAConnectedDeviceFirst<Harness, PeltraxDevice>(); }
    void usedFromAnotherThread() { Scenarios::usedFromAnotherThread<Harness, PeltraxDevice>(); }

    // Expands to the HID search test slots, typed by the legacy event filter and its message type.
    KELVARA_HID_SEARCH_SCENARIOS(Peltrax::Infrastructure::UsbEventFilter,
                                 Peltrax::Infrastructure::DeviceConnectionEventMessage)
};

QTEST_GUILESS_MAIN(TestLegacyLookUps)
#include "tst_legacy_lookups.moc"
