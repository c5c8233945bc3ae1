/*
 * Emulates one HID interface for the substitute hidapi. Writes are logged and passed, under the
 * recursive device lock, to the personality, whose queued 64-byte input reports are handed out by
 * interrupt reads or input-report requests in queue order. A generation number, raised on each
 * plug-in, ties every handle from open to one plug-in, so handles from before an unplug fail.
 * Injected faults are kept per kind with a remaining count and consumed by takeFault, open or
 * write. A condition variable wakes blocked reads when a report is queued or the plug state
 * changes.
 */
#include "EmulatedHidDevice.h"

#include "DetachedCopy.h"
#include "EmulatedBus.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace KelvaraRig {

namespace {

constexpr int reportSize = 64;

bool isReportFault(Fault fault)
{
    // OpenFailure and UnplugAfter concern the handle rather than a report, so takeFault ignores
    // their command filter.
    return fault != Fault::OpenFailure && fault != Fault::UnplugAfter;
}

} // namespace

EmulatedHidDevice::EmulatedHidDevice(HidIdentity identity, std::shared_ptr<DevicePersonality> personality)
    : m_identity(std::move(identity)), m_personality(std::move(personality))
{}

HidIdentity EmulatedHidDevice::identity() const
{
    std::lock_guard lock(m_mutex);
    return m_identity;
}

void EmulatedHidDevice::setIdentity(const HidIdentity &identity)
{
    std::lock_guard lock(m_mutex);
    m_identity = identity;
}

std::shared_ptr<DevicePersonality> EmulatedHidDevice::personality() const
{
    std::lock_guard lock(m_mutex);
    return m_personality;
}

void EmulatedHidDevice::setPersonality(std::shared_ptr<DevicePersonality> personality)
{
    std::lock_guard lock(m_mutex);
    m_personality = std::move(personality);
}

void EmulatedHidDevice::injectFault(Fault fault, int count, int value, int command)
{
    std::lock_guard lock(m_mutex);
    if (fault == Fault::UnplugAfter) {
        // UnplugAfter keeps its own countdown instead of a map entry; 0 makes the next write
        // unplug the device and -1 disables it.
        m_unplugCountdown = count;
        return;
    }
    m_faults[fault] = {count, value, command};
}

void EmulatedHidDevice::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
    m_unplugCountdown = -1;
}

int EmulatedHidDevice::pendingFault(Fault fault) const
{
    std::lock_guard lock(m_mutex);
    if (fault == Fault::UnplugAfter) {
        return m_unplugCountdown;
    }
    // For a fault never injected, value() yields a default PendingFault, so the count is 0.
    return m_faults.value(fault).count;
}

bool EmulatedHidDevice::takeFault(Fault fault, const QByteArray &report, int *value)
{
    std::lock_guard lock(m_mutex);
    auto it = m_faults.find(fault);
    if (it == m_faults.end() || it->count <= 0) {
        return false;
    }
    // A fault limited to a command matches only if byte 2 exists and equals it; e.g. with command
    // 5, a report whose byte 2 is 4 is served normally and the count stays.
    if (isReportFault(fault) && it->command >= 0 &&
        (report.size() < 3 || static_cast<quint8>(report.at(2)) != it->command)) {
        return false;
    }
    --it->count;
    if (value != nullptr) {
        *value = it->value;
    }
    return true;
}

QList<EmulatedHidDevice::LogEntry> EmulatedHidDevice::log() const
{
    std::lock_guard lock(m_mutex);
    return detachedCopy(m_log);
}

QList<QByteArray> EmulatedHidDevice::receivedReports() const
{
    std::lock_guard lock(m_mutex);
    QList<QByteArray> reports;
    for (const auto &entry : m_log) {
        if (entry.direction == Direction::Received) {
            reports.append(entry.report);
        }
    }
    return reports;
}

int EmulatedHidDevice::receivedCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(
        m_log.cbegin(), m_log.cend(), [](const LogEntry &e) { return e.direction == Direction::Received; }));
}

int EmulatedHidDevice::receivedCount(quint8 command) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_log.cbegin(), m_log.cend(), [command](const LogEntry &e) {
        // Reports shorter than 3 bytes have no command byte and are never counted here.
        return e.direction == Direction::Received && e.report.size() > 2 &&
               static_cast<quint8>(e.report.at(2)) == command;
    }));
}

void EmulatedHidDevice::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
    m_interruptReads = 0;
    m_inputReportRequests = 0;
}

int EmulatedHidDevice::interruptReadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_interruptReads;
}

int EmulatedHidDevice::inputReportRequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_inputReportRequests;
}

int EmulatedHidDevice::openCount() const
{
    std::lock_guard lock(m_mutex);
    return m_openCount;
}

int EmulatedHidDevice::closeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_closeCount;
}

bool EmulatedHidDevice::isPlugged() const
{
    std::lock_guard lock(m_mutex);
    return m_plugged;
}

void EmulatedHidDevice::queueInputReport(const QByteArray &report, std::chrono::steady_clock::time_point due)
{
    std::lock_guard lock(m_mutex);
    // Longer reports are cut to 64 bytes and shorter ones padded with zeros, so every queued
    // report has the full size.
    QByteArray padded = report.left(reportSize);
    padded.resize(reportSize, '\0');
    m_inputReports.push_back({padded, due});
    // The padded copy is logged as Sent, so the log shows exactly what the host can read.
    m_log.append({Direction::Sent, padded, QThread::currentThreadId()});
    // Wakes any read waiting in readInterrupt so it rechecks the queue.
    m_replyArrived.notify_all();
}

void EmulatedHidDevice::unplug()
{
    QString path;
    {
        std::lock_guard lock(m_mutex);
        path = m_identity.path;
    }
    // The path is copied out before calling the bus, which takes the bus lock and then this
    // device's lock again in setPlugged; the recursive lock lets this run from inside a
    // personality on the writing thread.
    EmulatedBus::instance().unplug(path);
}

void EmulatedHidDevice::setPlugged(bool plugged)
{
    std::lock_guard lock(m_mutex);
    if (plugged && !m_plugged) {
        // Only a change from unplugged to plugged starts a new generation; e.g. a handle opened at
        // generation 1 fails after an unplug and replug raised it to 2, even though the device is
        // plugged again.
        ++m_generation;
    }
    m_plugged = plugged;
    // Either way pending reports are dropped and waiting reads woken, so a read blocked on a
    // removed device returns -1.
    m_inputReports.clear();
    m_replyArrived.notify_all();
}

bool EmulatedHidDevice::usable(quint64 generation) const
{
    return m_plugged && generation == m_generation;
}

bool EmulatedHidDevice::replyDue() const
{
    return !m_inputReports.empty() && m_inputReports.front().due <= std::chrono::steady_clock::now();
}

bool EmulatedHidDevice::open(quint64 *generation)
{
    std::lock_guard lock(m_mutex);
    auto fault = m_faults.find(Fault::OpenFailure);
    // A pending OpenFailure is consumed even when the device is unplugged, so an attempt on an
    // absent device still uses up one injected failure.
    if (!m_plugged || (fault != m_faults.end() && fault->count > 0)) {
        if (fault != m_faults.end() && fault->count > 0) {
            --fault->count;
        }
        return false;
    }
    ++m_openCount;
    // A fresh handle sees no reports queued for an earlier one, as with hidraw.
    m_inputReports.clear();
    *generation = m_generation;
    return true;
}

void EmulatedHidDevice::close(quint64 generation)
{
    std::lock_guard lock(m_mutex);
    ++m_closeCount;
    // Closing a stale handle leaves the queue of the current plug-in alone.
    if (generation == m_generation) {
        m_inputReports.clear();
    }
}

int EmulatedHidDevice::write(quint64 generation, const unsigned char *data, size_t length)
{
    std::shared_ptr<DevicePersonality> personality;
    QByteArray report(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
    {
        std::unique_lock lock(m_mutex);
        if (!usable(generation)) {
            return -1;
        }
        // Countdown 0 means the served count is used up: this write is refused and the device
        // leaves the bus; e.g. UnplugAfter with count 2 serves two writes and fails the third.
        if (m_unplugCountdown == 0) {
            m_unplugCountdown = -1;
            lock.unlock();
            unplug();
            return -1;
        }
        if (m_unplugCountdown > 0) {
            --m_unplugCountdown;
        }
        m_log.append({Direction::Received, report, QThread::currentThreadId()});
        // The personality pointer is copied so a concurrent setPersonality while the lock is
        // dropped cannot destroy it mid-call.
        personality = m_personality;
    }
    // The personality runs under the (recursive) device lock so that one report is handled at a time.
    std::lock_guard lock(m_mutex);
    if (personality) {
        // NoReply is checked after the personality ran, so the report is executed; the input
        // reports it queued for this write are then cut off by shrinking the queue back to its
        // earlier size.
        const size_t queuedBefore = m_inputReports.size();
        personality->handleOutputReport(*this, report);
        int ignored = 0;
        if (takeFault(Fault::NoReply, report, &ignored)) {
            m_inputReports.resize(queuedBefore);
        }
    }
    return static_cast<int>(length);
}

int EmulatedHidDevice::readInterrupt(quint64 generation, unsigned char *data, size_t length, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_mutex);
    ++m_interruptReads;
    const Clock::time_point deadline =
        timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (usable(generation) && !replyDue()) {
        // A queued report that is still on its way wakes the read when it arrives.
        const Clock::time_point wake =
            m_inputReports.empty() ? deadline : std::min(deadline, m_inputReports.front().due);
        if (Clock::now() >= deadline) {
            return 0;
        }
        if (wake == Clock::time_point::max()) {
            m_replyArrived.wait(lock);
        } else {
            m_replyArrived.wait_until(lock, wake);
        }
    }
    // An unplug or a newer plug-in during the wait ends the read with -1 rather than 0.
    if (!usable(generation)) {
        return -1;
    }
    const QByteArray report = m_inputReports.front().report;
    m_inputReports.pop_front();
    // Interrupt reads of unnumbered reports deliver the data without the ID byte.
    const size_t count = std::min(length, static_cast<size_t>(report.size() - 1));
    std::memcpy(data, report.constData() + 1, count);
    return static_cast<int>(count);
}

int EmulatedHidDevice::getInputReport(quint64 generation, unsigned char *data, size_t length)
{
    std::lock_guard lock(m_mutex);
    ++m_inputReportRequests;
    // Unlike an interrupt read this never waits: no due report or a zero-length buffer gives -1,
    // and the length check keeps data[0] from being read.
    if (!usable(generation) || !replyDue() || length == 0) {
        return -1;
    }
    const QByteArray report = m_inputReports.front().report;
    m_inputReports.pop_front();
    // An input report keeps its ID in byte 0 and counts it.
    const size_t count = std::min(length, static_cast<size_t>(report.size()));
    const unsigned char requestedId = data[0];
    std::memcpy(data, report.constData(), count);
    // Byte 0 returns the ID the caller asked for, not the queued one; e.g. a request for ID 3
    // served a report starting with 1 still sees 3, and the count includes that byte.
    data[0] = requestedId;
    return static_cast<int>(count);
}

} // namespace KelvaraRig
