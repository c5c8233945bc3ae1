#pragma once

#include "DeviceLookup.h"

#include <functional>
#include <vector>

namespace Kelvara::DeviceLogic::DeviceLookup {

// The HID interface searches of the arrivals that one event source handles, none of which waits on
// the thread that delivers the events. An arrival whose first try finds nothing becomes a pending
// search: tried again on the clock's calls after the search's waits, and at once when a HID node
// appears under its device; announced when a try finds the interface or, once the wait after the
// last try is over, without one. A removal of its device ends it, and neither is announced. Events
// of other devices pass at once.
class Q_DECL_HIDDEN HidSearches
{
public:
    using Announce = std::function<void(const FoundDevice &device)>;

    // system and clock must outlive this object; announce gets the arrival of a pending search
    // when it ends, from the clock's call or from wake().
    HidSearches(Platform::IDeviceSystem &system, Platform::IClock &clock, Announce announce);
    ~HidSearches();
    HidSearches(const HidSearches &) = delete;
    HidSearches &operator=(const HidSearches &) = delete;

    // What to announce now for a device-change broadcast: none when it names no supported device,
    // for an arrival whose search waits, and for the removal of a device whose search was pending.
    std::optional<FoundDevice> handle(const Platform::DeviceBroadcast &broadcast, bool removal);
    // The supported devices present now whose search needs no wait; the others are announced as
    // arrivals when their searches end.
    QList<FoundDevice> present();
    // A HID node appeared under the USB device the broadcast names: its pending search tries now.
    void wake(const Platform::DeviceBroadcast &broadcast);

private:
    struct Search
    {
        FoundDevice device;
        int tries = 0;
        std::unique_ptr<Platform::IClock::Call> next;
    };

    std::optional<FoundDevice> begin(FoundDevice device);
    bool end(const QString &instanceId);
    std::vector<Search>::iterator find(const QString &instanceId);
    void waitAfterTry(Search &search);
    void retry(const QString &instanceId);
    void finish(std::vector<Search>::iterator search, const HidInterface &hid);
    // The device system reports HID nodes' arrivals only while a search may wait for one.
    void watchHidNodes(bool on);

    Platform::IDeviceSystem &m_system;
    Platform::IClock &m_clock;
    Announce m_announce;
    std::vector<Search> m_pending;
    bool m_watching = false;
};

} // namespace Kelvara::DeviceLogic::DeviceLookup
