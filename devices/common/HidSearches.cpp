/*
 * Finds the HID interface of each arriving supported device without blocking the event thread.
 * handle and present start a search with begin, which tries once; a miss becomes a Search in
 * m_pending, tried again by the clock's call after each wait (waitAfterTry, retry) or at once by
 * wake when a HID node broadcast names its instance ID. finish takes it out of m_pending and hands
 * the device to the announce callback, while end drops it unannounced. HID node notifications stay
 * on exactly while m_pending is non-empty.
 */
#include "HidSearches.h"

#include "CommonLogging.h"
#include "DeviceLogName.h"

#include <QDebug>

#include <algorithm>

namespace Kelvara::DeviceLogic::DeviceLookup {

using namespace Kelvara::Platform;

HidSearches::HidSearches(IDeviceSystem &system, IClock &clock, Announce announce)
    : m_system(system), m_clock(clock), m_announce(std::move(announce))
{}

// Turns notifications off only if this object left them on.
HidSearches::~HidSearches()
{
    if (m_watching)
        m_system.setHidNodeNotifications(false);
}

std::optional<FoundDevice> HidSearches::handle(const DeviceBroadcast &broadcast, bool removal)
{
    auto found = findBroadcastDevice(m_system, broadcast, removal);
    if (!found)
        return std::nullopt;
    // A removal whose arrival was still pending is swallowed, since that arrival was never
    // announced either.
    if (removal)
        return end(found->instanceId) ? std::nullopt : found;
    if (!searchesHidInterface(*found))
        return found;
    return begin(*std::move(found));
}

QList<FoundDevice> HidSearches::present()
{
    QList<FoundDevice> listed;
    for (FoundDevice &device : findPresentDevices(m_system)) {
        if (!searchesHidInterface(device))
            listed.append(device);
        else if (auto found = begin(std::move(device)))
            listed.append(*found);
    }
    return listed;
}

void HidSearches::wake(const DeviceBroadcast &broadcast)
{
    const QString name = broadcastName(broadcast);
    for (auto search = m_pending.begin(); search != m_pending.end(); ++search) {
        if (!namesInstanceId(name, search->device.instanceId))
            continue;
        // A try out of turn: the schedule and its bound stay as they are.
        const HidInterface hid = tryHidInterface(m_system, search->device.instanceId);
        if (!hid.path.isEmpty())
            finish(search, hid);
        return;
    }
}

std::optional<FoundDevice> HidSearches::begin(FoundDevice device)
{
    // A device that arrives again without its removal having come starts over.
    end(device.instanceId);
    // Watched before the try, so that no node made after it goes unseen.
    watchHidNodes(true);
    const HidInterface hid = tryHidInterface(m_system, device.instanceId);
    if (!hid.path.isEmpty()) {
        // Found at once: notifications go off again unless another search still waits.
        watchHidNodes(!m_pending.empty());
        takeHidInterface(device, hid);
        return device;
    }
    // emplace_back may reallocate m_pending, so the clock's call holds the instance ID and retry
    // looks the search up again, rather than keeping a reference or iterator.
    Search &search = m_pending.emplace_back();
    search.device = std::move(device);
    search.tries = 1;
    waitAfterTry(search);
    return std::nullopt;
}

bool HidSearches::end(const QString &instanceId)
{
    const auto search = find(instanceId);
    if (search == m_pending.end())
        return false;
    m_pending.erase(search);
    watchHidNodes(!m_pending.empty());
    return true;
}

// The system is told only on a change, so repeated calls with the same value do nothing.
void HidSearches::watchHidNodes(bool on)
{
    if (on != m_watching)
        m_system.setHidNodeNotifications(on);
    m_watching = on;
}

std::vector<HidSearches::Search>::iterator HidSearches::find(const QString &instanceId)
{
    return std::find_if(m_pending.begin(), m_pending.end(),
                        [&](const Search &search) { return search.device.instanceId == instanceId; });
}

void HidSearches::waitAfterTry(Search &search)
{
    search.next =
        m_clock.callAfter(hidSearchWait(search.tries), [this, id = search.device.instanceId] { retry(id); });
}

void HidSearches::retry(const QString &instanceId)
{
    const auto search = find(instanceId);
    if (search == m_pending.end())
        return;
    // Counting: begin makes try 1 and sets tries to 1; each retry that misses makes one more try,
    // so the retry seen with tries at 10 makes try 11 and waits again, and the next one, with
    // tries at hidSearchTries, announces without trying.
    if (search->tries == hidSearchTries) {
        qCDebug(lcLookup).noquote() << nameDevice(lcLookupDevice(), DeviceLogName::of(search->device))
                                    << "no HID interface of the maker's usage pages found under"
                                    << search->device.instanceId << "after" << hidSearchTries
                                    << "tries: announced without one";
        finish(search, {});
        return;
    }
    const HidInterface hid = tryHidInterface(m_system, instanceId);
    if (!hid.path.isEmpty()) {
        finish(search, hid);
        return;
    }
    ++search->tries;
    waitAfterTry(*search);
}

// Out of the table before it is announced: a receiver may deliver further events of the device.
void HidSearches::finish(std::vector<Search>::iterator search, const HidInterface &hid)
{
    // The device is moved out before erase, which destroys the element and invalidates search.
    FoundDevice device = std::move(search->device);
    m_pending.erase(search);
    watchHidNodes(!m_pending.empty());
    takeHidInterface(device, hid);
    m_announce(device);
}

} // namespace Kelvara::DeviceLogic::DeviceLookup
