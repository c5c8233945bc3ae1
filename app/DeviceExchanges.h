#pragma once

#include "DeviceLease.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Peltrax::Devices {
class PeltraxDevice;
}

// Where the program's exchanges with one device run: a thread of the device's own does what the GUI
// thread hands over, one thing at a time, in the order it was handed over, so that a device that
// does not answer holds nothing but its own work. The GUI thread never waits here: it hands work
// over and returns at once, and every result comes back to it by a queued call.
//
// A command (a text or a raw report) comes before any details read. Handed over while a read runs,
// it ends that read, which is thrown away whole and made again once the command is done; commands
// keep their order among themselves, and so do reads. endReads() (a stop, another selection, the
// window's close) and the device's departure end the read in progress at once and drop those
// waiting; a read so ended applies nothing.
//
// Each exchange is bounded as the device bounds it. The thread holds the device by its lease only
// while it works on it, so a deletion waits for one slice of a reply at most; what comes up once the
// device is gone or away is dropped, a command with a log line.
//
// Made on first use as a child of its device (on the device's thread), and deleted with it: the
// device's owner revokes the lease first, so the thread is no longer inside an exchange by then.
class DeviceExchanges : public QObject
{
    Q_OBJECT

public:
    // Runs on the GUI thread with the outcome while the context given with it lives (without one,
    // never).
    using Done = std::function<void(bool)>;

    // The device's own; null for none.
    static DeviceExchanges *of(Peltrax::Devices::PeltraxDevice *device);
    ~DeviceExchanges() override;

    // One details read, after every command handed over so far. done(true) once the reading was
    // taken (its values are then applied on the device's thread); done(false) when the read was
    // ended, or the device was away, gone or in the maker's bootloader.
    void read(QObject *context = nullptr, Done done = {});
    // Ends the read in progress and drops those waiting; their done(false) follows.
    void endReads();
    // One text command as the device's writeUARTCommand sends it; done(sent).
    void send(const QString &command, QObject *context = nullptr, Done done = {});
    // One setting command whose reply is looked at: done(taken), taken only when the reply ends in
    // ACK. Once every setting handed over so far is answered, the device is read once more, so that
    // what the pages show of a setting the device did not take is what the device holds. That read
    // is handed over after the answers, so it begins after every write the pages made for them.
    void sendSetting(const QString &command, QObject *context = nullptr, Done done = {});
    // One raw report as the device's write sends it.
    void write(const QByteArray &report);
    // done(true) once everything handed over before it is done; no exchange of its own, and no
    // endReads drops it. A point to wait for.
    void whenDone(QObject *context, Done done);

private:
    struct Waiter
    {
        QPointer<QObject> context;
        Done done;
    };
    // A read that waits, or a point that waits in the reads' turn (whenDone).
    struct Read
    {
        Waiter waiter;
        bool reads = true;
    };
    struct Command
    {
        QString text;
        // A raw report instead of a text, when not empty.
        QByteArray report;
        Waiter waiter;
        // The reply is read and must end in ACK.
        bool checked = false;
    };

    explicit DeviceExchanges(Peltrax::Devices::PeltraxDevice *device);

    void hand(Command command);
    void run();
    // The command as a log line names it.
    static QString describe(const Command &command);
    // Logs that the command is dropped: for the device's departure, else for the program's end.
    static void sayDropped(const Command &command, bool left);
    bool execute(const Command &command);
    // Whether the reading was taken.
    bool readDetails();
    // Hands the outcome to the GUI thread.
    void deliver(std::deque<Waiter> waiters, bool outcome);

    const QSharedPointer<Peltrax::Devices::DeviceLease> m_lease;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Command> m_commands;
    // The reads that wait, each with whoever asked for it.
    std::deque<Read> m_reads;
    bool m_readRuns = false;
    // What ended the read in progress: endReads (dropped) or a command (made again after it).
    bool m_readEnded = false;
    bool m_readYields = false;
    // The read in progress checks it between its exchanges; cleared only while none runs.
    std::atomic_bool m_readStops{false};
    std::atomic_bool m_quit{false};
    // The device has left (and not come back): what its deletion drops is dropped for that, not
    // for the program's end.
    std::atomic_bool m_left{false};
    // Setting commands not answered yet; on the GUI thread only.
    int m_openSettings = 0;
    // Last: started once everything it uses stands.
    std::thread m_thread;
};
