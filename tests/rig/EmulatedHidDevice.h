#pragma once

#include "DevicePersonality.h"
#include "Fault.h"
#include "HidIdentity.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace KelvaraRig {

// One HID interface on the emulated bus: identity, personality, injected faults, the reply queue and
// a log of every report. Thread-safe; the substitute hidapi calls the I/O functions.
class EmulatedHidDevice
{
public:
    enum class Direction
    {
        Received, // output report written by the host
        Sent      // input report queued by the device
    };
    struct LogEntry
    {
        Direction direction;
        QByteArray report;
        Qt::HANDLE thread;
    };

    EmulatedHidDevice(HidIdentity identity, std::shared_ptr<DevicePersonality> personality);

    HidIdentity identity() const;
    void setIdentity(const HidIdentity &identity);
    std::shared_ptr<DevicePersonality> personality() const;
    void setPersonality(std::shared_ptr<DevicePersonality> personality);

    // Faults. command limits a report fault (Busy, NoReply, BadEcho, ZeroLength, ErrorStatus) to
    // reports of that command byte (byte 2); -1 matches every report.
    void injectFault(Fault fault, int count = 1, int value = 0, int command = -1);
    void clearFaults();
    int pendingFault(Fault fault) const;
    // For personalities: consumes one occurrence of a fault that applies to this report.
    bool takeFault(Fault fault, const QByteArray &report, int *value = nullptr);

    // Log of every report received and sent, in order.
    QList<LogEntry> log() const;
    QList<QByteArray> receivedReports() const;
    int receivedCount() const;
    // Received reports whose command byte (byte 2) is command.
    int receivedCount(quint8 command) const;
    void clearLog();
    int openCount() const;
    int closeCount() const;
    // How the host fetched its replies since the last clearLog: interrupt reads and input-report
    // requests, each call counted.
    int interruptReadCount() const;
    int inputReportRequestCount() const;

    bool isPlugged() const;
    // For personalities: queue an input report (64 bytes, byte 0 the report ID), which the host can
    // read from due on (a link that takes time to carry it); reports are read in the order queued.
    void
    queueInputReport(const QByteArray &report,
                     std::chrono::steady_clock::time_point due = std::chrono::steady_clock::time_point());
    // Leaves the bus: open handles fail from now on. Safe from inside a personality.
    void unplug();

    // Called by the substitute hidapi. generation identifies one plug-in; handles of an earlier
    // plug-in fail like those of a removed device.
    bool open(quint64 *generation);
    void close(quint64 generation);
    int write(quint64 generation, const unsigned char *data, size_t length);
    int readInterrupt(quint64 generation, unsigned char *data, size_t length, int timeoutMs);
    int getInputReport(quint64 generation, unsigned char *data, size_t length);
    // Called by the bus.
    void setPlugged(bool plugged);

private:
    struct PendingFault
    {
        int count = 0;
        int value = 0;
        int command = -1;
    };
    struct InputReport
    {
        QByteArray report;
        std::chrono::steady_clock::time_point due;
    };
    bool usable(quint64 generation) const;
    // Whether the first queued report may be read now.
    bool replyDue() const;

    mutable std::recursive_mutex m_mutex;
    std::condition_variable_any m_replyArrived;
    HidIdentity m_identity;
    std::shared_ptr<DevicePersonality> m_personality;
    QMap<Fault, PendingFault> m_faults;
    int m_unplugCountdown = -1;
    std::deque<InputReport> m_inputReports;
    QList<LogEntry> m_log;
    int m_openCount = 0;
    int m_closeCount = 0;
    int m_interruptReads = 0;
    int m_inputReportRequests = 0;
    bool m_plugged = false;
    quint64 m_generation = 0;
};

} // namespace KelvaraRig
