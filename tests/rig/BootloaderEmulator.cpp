/*
 * Emulates the switcher's update protocol over a normal personality. handleOutputReport sends
 * reports whose byte 1 is the update marker to handleUpdateReport. Other reports reach the normal
 * personality only in normal mode. All state sits behind m_mutex, which is released before the
 * emulator replies to or unplugs the device. A reboot unplugs the device at once, then posts the
 * leaving and the timed return to this object's thread, where the device is plugged back with a
 * new product ID. With a link latency, requests sleep for the outbound transfer and replies get
 * due times, and each transfer is logged for uploadWireTime.
 */
#include "BootloaderEmulator.h"

#include "DetachedCopy.h"
#include "EmulatedBus.h"
#include "EmulatedHidDevice.h"
#include "QueuedCall.h"
#include "ReportProtocolPersonality.h"

#include <QTimer>

#include <thread>

namespace KelvaraRig {

namespace {
using Clock = std::chrono::steady_clock;

constexpr quint8 updateMarker = 0xBB;
constexpr quint8 slotCommand = 0x08;
constexpr quint8 slotPollCommand = 0x18;
constexpr quint8 imageBlockCommand = 0x02;
constexpr quint8 rebootAction = 0x02;
constexpr quint8 prepareAction = 0x29;
constexpr quint8 installAction = 0x2A;
// What the normal firmware answers to the bootloader's own reports.
constexpr int notInBootloaderStatus = 0x02;

// Writes the most significant byte first into data[at..at+3], so the caller must size data for it.
// Slot polls put the state at 0 and the code at 4.
void putBigEndian(QByteArray &data, int at, quint32 value)
{
    data[at] = char(value >> 24);
    data[at + 1] = char(value >> 16);
    data[at + 2] = char(value >> 8);
    data[at + 3] = char(value);
}

// The length passed is the data size plus one, so a reply without data passes 1.
QByteArray replyReport(quint8 command, int status, const QByteArray &data = {})
{
    return ReportProtocolPersonality::replyReport(updateMarker, command, int(data.size()) + 1, status, data);
}
} // namespace

BootloaderEmulator::BootloaderEmulator(std::shared_ptr<DevicePersonality> normal, bool inBootloader)
    : m_normal(std::move(normal)), m_inBootloader(inBootloader)
{}

BootloaderEmulator::~BootloaderEmulator() = default;

void BootloaderEmulator::attach(const std::shared_ptr<EmulatedHidDevice> &device)
{
    std::lock_guard lock(m_mutex);
    m_device = device;
}

bool BootloaderEmulator::inBootloader() const
{
    std::lock_guard lock(m_mutex);
    return m_inBootloader;
}

void BootloaderEmulator::setReturnDelay(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_returnDelayMs = milliseconds;
}

void BootloaderEmulator::setReturns(bool returns)
{
    std::lock_guard lock(m_mutex);
    m_returns = returns;
}

void BootloaderEmulator::setLeavesOnReboot(bool leaves)
{
    std::lock_guard lock(m_mutex);
    m_leaves = leaves;
}

void BootloaderEmulator::setBackInBootloader(bool always)
{
    std::lock_guard lock(m_mutex);
    m_backInBootloader = always;
}

QList<quint8> BootloaderEmulator::rebootTargets() const
{
    std::lock_guard lock(m_mutex);
    return detachedCopy(m_rebootTargets);
}

void BootloaderEmulator::scriptSlotAnswers(Phase phase, const QList<SlotAnswer> &answers)
{
    std::lock_guard lock(m_mutex);
    // Replaces any earlier script for this phase rather than appending to it.
    m_slotAnswers[phase] = std::deque<SlotAnswer>(answers.begin(), answers.end());
}

void BootloaderEmulator::setCommandStatus(Phase phase, int status)
{
    std::lock_guard lock(m_mutex);
    m_commandStatus[phase] = status;
}

void BootloaderEmulator::scriptBlockStatus(int block, int status)
{
    std::lock_guard lock(m_mutex);
    m_blockStatus[block] = status;
}

void BootloaderEmulator::dropBlockReply(int block)
{
    std::lock_guard lock(m_mutex);
    m_droppedBlocks << block;
}

QByteArray BootloaderEmulator::receivedImage() const
{
    std::lock_guard lock(m_mutex);
    return detachedCopy(m_image);
}

QByteArray BootloaderEmulator::installedImage() const
{
    std::lock_guard lock(m_mutex);
    return detachedCopy(m_installed);
}

QList<quint32> BootloaderEmulator::blockOffsets() const
{
    std::lock_guard lock(m_mutex);
    return detachedCopy(m_offsets);
}

int BootloaderEmulator::slotPolls() const
{
    std::lock_guard lock(m_mutex);
    return m_slotPolls;
}

int BootloaderEmulator::preparations() const
{
    std::lock_guard lock(m_mutex);
    return m_preparations;
}

void BootloaderEmulator::setLinkLatency(std::chrono::microseconds latency)
{
    std::lock_guard lock(m_mutex);
    m_latency = latency;
}

std::chrono::nanoseconds BootloaderEmulator::uploadElapsed() const
{
    std::lock_guard lock(m_mutex);
    return m_uploadEnd - m_uploadBegin;
}

std::chrono::nanoseconds BootloaderEmulator::uploadWireTime() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Interval> intervals;
    // Clips each logged transfer to the upload window and drops any transfer lying wholly outside
    // it.
    for (const Interval &interval : m_wire) {
        const auto begin = std::max(interval.begin, m_uploadBegin);
        const auto end = std::min(interval.end, m_uploadEnd);
        if (begin < end)
            intervals.push_back({begin, end});
    }
    std::sort(intervals.begin(), intervals.end(),
              [](const Interval &a, const Interval &b) { return a.begin < b.begin; });
    // Sums the union of the sorted intervals, so overlap in both directions counts once. For
    // [0,10], [5,12] and [20,25]: 10, then 12-10 = 2, then 5, giving 17.
    std::chrono::nanoseconds busy{0};
    Clock::time_point reached{};
    for (const Interval &interval : intervals) {
        const auto begin = std::max(interval.begin, reached);
        if (interval.end > begin)
            busy += interval.end - begin;
        reached = std::max(reached, interval.end);
    }
    return busy;
}

void BootloaderEmulator::handleOutputReport(EmulatedHidDevice &device, const QByteArray &report)
{
    // At least 3 bytes are needed because handleUpdateReport reads the command in byte 2.
    if (report.size() >= 3 && quint8(report[1]) == updateMarker) {
        handleUpdateReport(device, report);
        return;
    }
    // The pointer is copied under the lock and called after it is released. In the bootloader,
    // non-update reports get no answer at all.
    std::shared_ptr<DevicePersonality> normal;
    {
        std::lock_guard lock(m_mutex);
        if (!m_inBootloader)
            normal = m_normal;
    }
    if (normal)
        normal->handleOutputReport(device, report);
}

void BootloaderEmulator::handleUpdateReport(EmulatedHidDevice &device, const QByteArray &report)
{
    const auto arrival = Clock::now();
    std::chrono::microseconds latency;
    {
        std::lock_guard lock(m_mutex);
        latency = m_latency;
    }
    // Models the report's trip to the device. The sleep runs without the lock, so setters and
    // getters do not block meanwhile.
    if (latency.count() > 0) {
        std::this_thread::sleep_until(arrival + latency);
        std::lock_guard lock(m_mutex);
        m_wire.push_back({arrival, Clock::now()});
    }

    const quint8 command = quint8(report[2]);
    // A missing action byte becomes 0, which matches no action.
    const quint8 action = report.size() > 4 ? quint8(report[4]) : 0;
    // A reboot is checked before the mode, so it is obeyed both in normal firmware and in the
    // bootloader. A missing target byte means target 0.
    if (command == slotCommand && action == rebootAction) {
        reboot(device, report.size() > 5 ? quint8(report[5]) : 0);
        return;
    }

    std::unique_lock lock(m_mutex);
    // The normal firmware answers every other update report with status 0x02.
    if (!m_inBootloader) {
        lock.unlock();
        reply(device, replyReport(command, notInBootloaderStatus));
        return;
    }

    if (command == slotCommand && (action == prepareAction || action == installAction)) {
        // The phase is remembered so that later slot polls take answers from this phase's script.
        m_phase = action == prepareAction ? Phase::Prepare : Phase::Install;
        const int status = m_commandStatus.value(m_phase, 0);
        // A prepare starts a fresh upload by clearing the image, offsets, wire log and window. An
        // install closes the window at its own arrival time.
        if (m_phase == Phase::Prepare) {
            ++m_preparations;
            m_image.clear();
            m_offsets.clear();
            m_wire.clear();
            m_uploadBegin = m_uploadEnd = {};
        } else {
            m_uploadEnd = arrival;
        }
        lock.unlock();
        reply(device, replyReport(command, status));
    } else if (command == slotPollCommand) {
        ++m_slotPolls;
        SlotAnswer answer;
        // Scripted answers are used in order. Once the script runs out, the default SlotAnswer
        // (state 3, code 0) reports ready.
        std::deque<SlotAnswer> &script = m_slotAnswers[m_phase];
        if (!script.empty()) {
            answer = script.front();
            script.pop_front();
        }
        // The image counts as installed once the install slot reports ready without an error.
        if (m_phase == Phase::Install && answer.state == 3 && answer.code == 0)
            m_installed = m_image;
        QByteArray data(8, '\0');
        putBigEndian(data, 0, answer.state);
        putBigEndian(data, 4, answer.code);
        lock.unlock();
        reply(device, replyReport(command, 0, data));
    } else if (command == imageBlockCommand && report.size() >= 8) {
        // The block index counts every block since the last prepare, busy ones included. Scripted
        // statuses therefore refer to arrival order, not to offsets.
        const int index = int(m_offsets.size());
        // The offset is three big-endian bytes in 5..7. For example, 00 01 40 gives 0x140 = 320.
        const quint32 offset =
            quint32(quint8(report[5])) << 16 | quint32(quint8(report[6])) << 8 | quint8(report[7]);
        // The length is byte 3 minus 6, clamped between 0 and the smaller of 56 and the bytes
        // after the 8-byte header. A 64-byte report with byte 3 = 62 gives 56; byte 3 = 20 gives
        // 14; byte 3 below 6 gives 0.
        const int length = qBound(0, int(quint8(report[3])) - 6, int(qMin<qsizetype>(56, report.size() - 8)));
        if (index == 0)
            m_uploadBegin = arrival;
        m_offsets << offset;
        const int status = m_blockStatus.value(index, 0);
        // Only blocks answered with status 0 are stored. The image is zero-padded up to the
        // block's end, so gaps read as zeros and a block at a lower offset overwrites in place.
        if (status == 0) {
            if (m_image.size() < qsizetype(offset) + length)
                m_image.resize(qsizetype(offset) + length, '\0');
            m_image.replace(qsizetype(offset), length, report.mid(8, length));
        }
        // A dropped block is still recorded and stored; only its reply is withheld.
        const bool dropped = m_droppedBlocks.contains(index);
        lock.unlock();
        if (!dropped)
            reply(device, replyReport(command, status));
    } else {
        // Unknown commands in the bootloader also get status 0x02.
        lock.unlock();
        reply(device, replyReport(command, notInBootloaderStatus));
    }
}

// With a latency, the reply becomes readable once the link has carried it, one reply after another.
// The device holds it until then: no thread of this emulator outlives a call, so whoever lets go of
// the device last may destroy the emulator.
void BootloaderEmulator::reply(EmulatedHidDevice &device, const QByteArray &report)
{
    std::unique_lock lock(m_mutex);
    if (m_latency.count() == 0) {
        lock.unlock();
        device.queueInputReport(report);
        return;
    }
    // Replies go one after another. Each becomes due one latency after the later of now and the
    // previous reply's due time. With 100 µs latency, two replies at t=0 are due at 100 and 200
    // µs.
    const auto due = std::max(Clock::now(), m_inFree) + m_latency;
    m_inFree = due;
    m_wire.push_back({due - m_latency, due});
    lock.unlock();
    device.queueInputReport(report, due);
}

void BootloaderEmulator::reboot(EmulatedHidDevice &device, quint8 target)
{
    int delay = 0;
    bool toBootloader = target != 0;
    {
        std::lock_guard lock(m_mutex);
        // The target is recorded even when leaving is switched off. In that case the device stays
        // on the bus and the report gets no reply.
        m_rebootTargets << target;
        if (!m_leaves)
            return;
        delay = m_returnDelayMs;
        toBootloader = toBootloader || m_backInBootloader;
    }
    // The device leaves the bus synchronously on the calling thread, before any signal is emitted.
    device.unplug();

    // The queued connection posts this work to the thread the emulator lives on, so leftBus and
    // the return timer run there.
    QMetaObject::invokeMethod(this, Kelvara::Platform::QueuedCall([this, toBootloader, delay] {
                                  emit leftBus();
                                  {
                                      std::lock_guard lock(m_mutex);
                                      // Without returns, leftBus is still emitted, but the device
                                      // is never plugged back.
                                      if (!m_returns)
                                          return;
                                  }
                                  QTimer::singleShot(delay, this, [this, toBootloader] {
                                      std::shared_ptr<EmulatedHidDevice> device;
                                      {
                                          std::lock_guard lock(m_mutex);
                                          // The mode switches even if the device has meanwhile
                                          // been destroyed; only the replug is skipped.
                                          m_inBootloader = toBootloader;
                                          device = m_device.lock();
                                      }
                                      if (!device)
                                          return;
                                      HidIdentity identity = device->identity();
                                      // The changed product ID is what makes discovery see the
                                      // device as the bootloader or as the normal firmware.
                                      identity.productId =
                                          toBootloader ? bootloaderProductId : normalProductId;
                                      device->setIdentity(identity);
                                      EmulatedBus::instance().plug(device);
                                      emit returned(identity.productId);
                                  });
                              }),
                              Qt::QueuedConnection);
}

} // namespace KelvaraRig
