/*
 * Gives each device one worker thread that runs its exchanges in order, stored as a child object
 * of the device that of() creates on first use. Queued commands always go before reads. A read
 * under way is stopped through m_readStops: a new command makes it yield and run again later, and
 * endReads ends it with a false result. Every waiter's done is called on this object's thread
 * through a queued call, and only while its context object still exists. The destructor stops the
 * thread and waits for it, logging the commands that never ran.
 */
#include "DeviceExchanges.h"

#include "AppLogging.h"
#include "CrashHandler.h"
#include "ExchangeAbort.h"
#include "PeltraxDevice.h"
#include "QueuedCall.h"
#include "ThreadName.h"
#include "UARTTextProtocol.h"

#include <QtDebug>

#include <algorithm>

using Peltrax::Devices::DeviceLease;
using Peltrax::Devices::PeltraxDevice;

DeviceExchanges *DeviceExchanges::of(PeltraxDevice *device)
{
    if (!device)
        return nullptr;
    // Looks only at direct children, so each device has at most one instance. As a child of the
    // device, it is deleted with the device.
    auto *exchanges = device->findChild<DeviceExchanges *>(QString(), Qt::FindDirectChildrenOnly);
    return exchanges ? exchanges : new DeviceExchanges(device);
}

DeviceExchanges::DeviceExchanges(PeltraxDevice *device)
    : QObject(device), m_lease(device->lease()), m_left(!device->isConnected())
{
    connect(device, &PeltraxDevice::deviceDisconnected, this, [this] {
        m_left = true;
        endReads();
    });
    connect(device, &PeltraxDevice::deviceConnected, this, [this] { m_left = false; });
    m_thread = std::thread([this] {
        CrashHandler::coverThisThread();
        run();
    });
    // Named after its device, so that a stuck thread tells which switcher it serves.
    Kelvara::Platform::ThreadName::set(m_thread.native_handle(),
                                       Kelvara::Platform::ThreadName::forDevice("xchg ", device->uniqueID()));
}

DeviceExchanges::~DeviceExchanges()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        // m_readStops ends a fetchDetails in progress, and join then waits for the current
        // exchange to end. Waiters still queued are never called.
        m_readStops = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void DeviceExchanges::read(QObject *context, Done done)
{
    {
        const std::lock_guard lock(m_mutex);
        m_reads.push_back({{context, std::move(done)}, true});
    }
    m_wake.notify_all();
}

void DeviceExchanges::whenDone(QObject *context, Done done)
{
    {
        const std::lock_guard lock(m_mutex);
        // A marker that reads nothing. It is called with true once the work queued ahead of it is
        // done and no command is waiting.
        m_reads.push_back({{context, std::move(done)}, false});
    }
    m_wake.notify_all();
}

void DeviceExchanges::endReads()
{
    std::deque<Waiter> dropped;
    {
        const std::lock_guard lock(m_mutex);
        // Only a running read is marked ended. A read that is only queued is removed below.
        if (m_readRuns) {
            m_readEnded = true;
            m_readStops = true;
        }
        // stable_partition keeps the whenDone markers in their order. The read waiters are each
        // called with false.
        const auto kept = std::stable_partition(m_reads.begin(), m_reads.end(),
                                                [](const Read &read) { return !read.reads; });
        for (auto read = kept; read != m_reads.end(); ++read)
            dropped.push_back(std::move(read->waiter));
        m_reads.erase(kept, m_reads.end());
    }
    deliver(std::move(dropped), false);
}

void DeviceExchanges::send(const QString &command, QObject *context, Done done)
{
    hand({command, {}, {context, std::move(done)}});
}

void DeviceExchanges::sendSetting(const QString &command, QObject *context, Done done)
{
    // Counts the settings whose answers are still open. When the last answer brings the count back
    // to zero, one details read follows; two settings sent together lead to a single read
    // afterwards.
    ++m_openSettings;
    hand({command,
          {},
          {this,
           [this, waiter = Waiter{context, std::move(done)}](bool taken) {
               // The caller's done is called only while its context still exists.
               if (waiter.context && waiter.done)
                   waiter.done(taken);
               if (--m_openSettings == 0)
                   read();
           }},
          true});
}

void DeviceExchanges::write(const QByteArray &report)
{
    hand({{}, report, {}});
}

void DeviceExchanges::hand(Command command)
{
    {
        const std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
        // A read that is running and not already ended yields. It is stopped now and queued again
        // at the front of the reads.
        if (m_readRuns && !m_readEnded) {
            m_readYields = true;
            m_readStops = true;
        }
    }
    m_wake.notify_all();
}

void DeviceExchanges::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_commands.empty() || !m_reads.empty(); });
        if (m_quit) {
            // On quit, the commands left are logged but not run. Reads left are dropped silently.
            for (const Command &command : m_commands)
                sayDropped(command, m_left);
            return;
        }
        if (!m_commands.empty()) {
            Command command = std::move(m_commands.front());
            m_commands.pop_front();
            lock.unlock();
            // The lock is released for the exchange, so callers can keep queueing work meanwhile.
            const bool sent = execute(command);
            deliver({std::move(command.waiter)}, sent);
            lock.lock();
            continue;
        }
        Read read = std::move(m_reads.front());
        m_reads.pop_front();
        if (!read.reads) {
            lock.unlock();
            deliver({std::move(read.waiter)}, true);
            lock.lock();
            continue;
        }
        m_readRuns = true;
        m_readEnded = false;
        m_readYields = false;
        m_readStops = false;
        lock.unlock();
        const bool taken = readDetails();
        lock.lock();
        m_readRuns = false;
        if (m_readYields && !m_readEnded && !m_quit) {
            // Made again once the commands that ended it are done, before the reads asked for since.
            m_reads.push_front(std::move(read));
            continue;
        }
        // An ended read reports false even if its fetch finished.
        const bool outcome = taken && !m_readEnded;
        lock.unlock();
        deliver({std::move(read.waiter)}, outcome);
        lock.lock();
    }
}

QString DeviceExchanges::describe(const Command &command)
{
    return command.report.isEmpty() ? command.text.trimmed() : QStringLiteral("a raw report");
}

void DeviceExchanges::sayDropped(const Command &command, bool left)
{
    if (left)
        qCWarning(lcApp) << "Dropped a command for a device that left:" << describe(command);
    else
        qCWarning(lcApp) << "Dropped a command as the program closes:" << describe(command);
}

bool DeviceExchanges::execute(const Command &command)
{
    const DeviceLease::Hold device(m_lease);
    // Gone while it was still there (its lease revoked for its deletion): the program is closing.
    if (!device || !device->isConnected()) {
        // It counts as having left when the device object still exists or a disconnect was seen.
        // Otherwise the message is the one for the program closing.
        sayDropped(command, device || m_left);
        return false;
    }
    // A deletion of the device, or of this, ends the command's waits at once.
    const Peltrax::Protocol::ExchangeAbort abandoned([this] { return m_lease->isRevoked() || m_quit; });
    if (!command.report.isEmpty())
        return device->write(command.report);
    QString text = command.text;
    // Unchecked text is only written. A checked one (sendSetting) waits for a reply, and the
    // call's result becomes taken.
    if (!command.checked)
        return device->writeUARTCommand(&text);
    QString reply;
    return device->readWriteUARTCommand(&text, &reply, Peltrax::Devices::UARTTextProtocol::READS_PER_CHUNK);
}

bool DeviceExchanges::readDetails()
{
    const DeviceLease::Hold device(m_lease);
    // The maker's bootloader answers no text command: a read would only wait for replies.
    if (!device || !device->isConnected() || device->isOnPeltraxBootloaderMode())
        return false;
    // A deletion of this ends the read's waits at once, a text command's reports too; a stop lets
    // those go out whole.
    const Peltrax::Protocol::ExchangeAbort quitting([this] { return bool(m_quit); });
    device->fetchDetails(&m_readStops);
    // Taken only when no stop came and the lease was not revoked during the read.
    return !m_readStops && !m_lease->isRevoked();
}

void DeviceExchanges::deliver(std::deque<Waiter> waiters, bool outcome)
{
    // Waiters without a done are removed, so an empty list queues nothing.
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [](const Waiter &w) { return !w.done; }),
                  waiters.end());
    if (waiters.empty())
        return;
    // The queued call runs on this object's thread. Each waiter's context is checked at that
    // point, so a context deleted in the meantime gets no call.
    QMetaObject::invokeMethod(this, Kelvara::Platform::QueuedCall([waiters = std::move(waiters), outcome] {
                                  for (const Waiter &waiter : waiters) {
                                      if (waiter.context)
                                          waiter.done(outcome);
                                  }
                              }),
                              Qt::QueuedConnection);
}
