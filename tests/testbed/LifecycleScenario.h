#pragma once

#include "CaptureEmulator.h"
#include "EmulatedHidDevice.h"
#include "EmulatedUsbDevice.h"
#include "JuniperEmulator.h"
#include "RigTestbed.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// A seeded walk through the lives of a few room switchers (one without a serial number) over the
// testbed, written once for both device libraries. Its steps: a plug, an unplug with or without an
// event-loop turn before the next step (also of a switcher whose arrival is not handled yet), a
// newcomer on the node just freed (on the same port or another), a serial-less stranger (the
// maker's switcher, or another vendor's HID device) on a gone switcher's very port and node while a
// worker writes through the gone one, a device of another model on the serial-less switcher's port
// while that one is away (more often while its marked device object stands for another's chip
// vendor's bootloader), a return on another node, a reboot into the maker's or a chip vendor's
// bootloader and back (also while another switcher is marked and away, where the library has
// marks), a mark for the special-case reboot (where the library has one), receivers
// that look up or delete, a host that keeps what it lists (where the test gives one), writes through
// a device from this thread or from a worker, while this thread is busy or runs the events, and a
// plain event-loop turn. After every step it checks what a host relies on; every rule broken is kept
// with the first step that broke it, and the walk goes on, so that one seed shows every fault on its
// way. The seed, the rules broken and the steps are printed when one breaks: KELVARA_LIFECYCLE_SEED=N
// (and KELVARA_LIFECYCLE_STEPS=M) replays one walk, KELVARA_LIFECYCLE_SEEDS=A-B walks seeds A to B.
// A walk of thousands of steps may outlast QtTest's five minutes for one row: QTEST_FUNCTION_TIMEOUT
// (in milliseconds) gives it longer. Discovery is as in IdentityScenarios.h.
namespace Kelvara::Testbed::LifecycleScenario {

// The seeds CI walks, and the number of steps of each walk. Between them, in each library, both
// serial-less strangers take a gone switcher's port and node, a switcher leaves before its arrival
// is handled with the next one on its port, (with the program as host) another model takes the
// serial-less switcher's port while a reboot is awaited, and (where the library has marks) while
// that switcher's marked device object stands for another's chip vendor's bootloader.
inline const QList<quint64> ciSeeds{2, 5, 8, 11, 12, 20, 28, 29, 35};
constexpr int ciSteps = 300;
// Longer walks CI takes, each as far as it needs: (where the library has marks) a receiver deletes
// a newcomer that shares its identity with the serial-less switcher's marked device object standing
// beside it, and the walk goes on with that mark, through further reboots. A walk marked so must come
// where a device of another model on that switcher's port, sharing its identity, is deleted while the
// marked device object stands elsewhere: the mark stays with that object, in the walk as in the
// library.
struct LongWalk
{
    quint64 seed;
    int steps;
    bool markKeptBesideANewcomer;
};
inline const QList<LongWalk> ciLongWalks{{4001, 800, true}};

// A walk without a host of its own: the test's receivers are all there is.
struct NoHost
{
};

// The same numbers from a seed with every compiler and standard library: splitmix64, and bounds by
// remainder (whose slight bias does not matter here).
class Random
{
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int bound) { return int(next() % quint64(bound)); }
    bool oneIn(int n) { return below(n) == 0; }

private:
    quint64 m_state;
};

// The rows of a lifecycle test: CI's seeds, or the one seed to replay.
inline void addSeedRows()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("markKeptBesideANewcomer");
    const bool stepsGiven = qEnvironmentVariableIsSet("KELVARA_LIFECYCLE_STEPS");
    const int steps = stepsGiven ? qEnvironmentVariableIntValue("KELVARA_LIFECYCLE_STEPS") : ciSteps;
    if (qEnvironmentVariableIsSet("KELVARA_LIFECYCLE_SEED")) {
        QTest::newRow("replay") << qEnvironmentVariable("KELVARA_LIFECYCLE_SEED").toULongLong() << steps
                                << false;
        return;
    }
    if (qEnvironmentVariableIsSet("KELVARA_LIFECYCLE_SEEDS")) {
        const QString range = qEnvironmentVariable("KELVARA_LIFECYCLE_SEEDS");
        const quint64 first = range.section(QLatin1Char('-'), 0, 0).toULongLong();
        const quint64 last = range.section(QLatin1Char('-'), -1).toULongLong();
        for (quint64 seed = first; seed <= last; ++seed)
            QTest::addRow("seed %llu", seed) << seed << steps << false;
        return;
    }
    for (const quint64 seed : ciSeeds)
        QTest::addRow("seed %llu", seed) << seed << steps << false;
    // Fewer steps than its own may not get a walk where it must come.
    for (const LongWalk &walk : ciLongWalks)
        QTest::addRow("seed %llu", walk.seed) << walk.seed << (stepsGiven ? steps : walk.steps)
                                              << (walk.markKeptBesideANewcomer && !stepsGiven);
}

// Host, where given, is a host that lists and selects devices as the program does, built over the
// warehouse: listed() and selected(), reboot(device, intoFirmware) for a reboot that it awaits with
// the device selected, rebootOver() when the walk gives up waiting, and shown(device), which reads
// what its list shows of a device.
template<typename Discovery, typename Device, bool canMark, typename Host = NoHost> class Walk
{
    using Events = decltype(Discovery::events);
    using Warehouse = decltype(Discovery::warehouse);
    static constexpr bool hasHost = !std::is_same_v<Host, NoHost>;

    enum class Mode
    {
        Away,
        Normal,
        MakerBootloader,
        ChipBootloader
    };
    // One room switcher of the walk, known by its serial number, or without one by the port it
    // always comes back on.
    struct Unit
    {
        QString serial;
        QString identity; // its uniqueID: the serial number, else the port's location path once seen
        QString label;
        QString chipSerial;
        bool fixedPort = false;
        Mode mode = Mode::Away;
        bool everPlugged = false;
        // Its last plug or unplug has been handled.
        bool settled = true;
        bool marked = false;
        // The device object the mark is on: another may share its identity (a newcomer on the
        // serial-less switcher's port while its marked object stands for a bootloader elsewhere).
        QPointer<Device> markedDevice;
        // In a chip vendor's bootloader: the identity of the marked device object that took it (its
        // own, or an away switcher's), which may say it is connected while the bootloader is there.
        QString takenBy;
        // The switchers in a chip vendor's bootloader whose hold by this one's device object its last
        // plug ended, once that arrival is handled.
        std::vector<Unit *> released;
        QString port; // where it is, or was last
        int node = -1;
        RigTestbed::Device plugged;
    };
    // What a device on the bus received, and whose it is.
    struct Listener
    {
        QString owner;
        std::shared_ptr<KelvaraRig::EmulatedHidDevice> hid;
        qsizetype scanned = 0;
        bool onTheBus = true;
    };
    struct Broken
    {
        int step = 0;
        QString what;
        int times = 0;
    };
    enum class Receivers
    {
        None,
        LookUp,
        Delete
    };
    // How often the warehouse said a device connected and gone.
    struct Announced
    {
        int connected = 0;
        int disconnected = 0;
    };
    // A unit that is plugged in for one step only, and is none of the walk's switchers.
    struct Stranger
    {
        QString label;
        QString identity; // its location path: it has no serial number
        RigTestbed::Device plugged;
        bool reported = false;
    };
    // A product of the maker with no device class, and one of another model than the switcher's.
    static constexpr quint16 sentinelProductId = 0x09;
    // The sentinel's node; the walk's nodes count from the next one up, and its ports have no hub.
    static constexpr int sentinelNode = 0;
    static constexpr quint16 otherModelProductId = 0x20;
    // Plugs and unplugs without an event-loop turn, at most.
    static constexpr int maxUnhandled = 6;

public:
    // markKeptBesideANewcomer: the walk must come where otherModelStep() keeps a mark beside a
    // newcomer that shares its identity.
    Walk(quint64 seed, int steps, bool markKeptBesideANewcomer = false)
        : m_seed(seed), m_steps(steps), m_markKeptRequired(markKeptBesideANewcomer), m_random(seed)
    {
        QObject::connect(&m_discovery.events, &Events::deviceConnectionChanged, &m_discovery.events,
                         [this](const auto &message) {
                             if (isSentinel(message.descriptor))
                                 ++m_sentinelMessages;
                             else
                                 ++m_messages;
                         });
        for (int i = 0; i < 5; ++i) {
            Unit unit;
            unit.port = QStringLiteral("1-%1").arg(i + 1);
            unit.chipSerial = QStringLiteral("3359386B%1").arg(i, 4, 10, QLatin1Char('0'));
            unit.fixedPort = i == 4;
            if (!unit.fixedPort)
                unit.serial = QStringLiteral("JU%1").arg(101 + i, 4, 10, QLatin1Char('0'));
            unit.identity = unit.serial;
            unit.label = unit.fixedPort ? QStringLiteral("no-serial@") + unit.port : unit.serial;
            m_units.push_back(unit);
        }
        m_nextPort = int(m_units.size()) + 1;
        for (const Unit &unit : m_units) {
            if (unit.fixedPort)
                m_fixedPorts.insert(unit.port);
        }
        QObject::connect(&m_discovery.warehouse, &Warehouse::deviceConnected, &m_discovery.warehouse,
                         [this](Device *device) {
                             m_names.insert(device, device->uniqueID());
                             ++m_announced[device->uniqueID()].connected;
                             lookUpFromReceiver(device);
                         });
        QObject::connect(&m_discovery.warehouse, &Warehouse::deviceDisconnected, &m_discovery.warehouse,
                         [this](Device *device) {
                             ++m_announced[device->uniqueID()].disconnected;
                             deleteFromReceiver(device);
                         });
        // After the walk's own receivers, as a host connects after the library's other users.
        if constexpr (hasHost) {
            if (m_random.oneIn(2))
                m_host = std::make_unique<Host>(&m_discovery.warehouse);
        }
    }

    // Empty when every rule held; else the seed, each rule broken and the steps up to the last first
    // break (all of them in a replay).
    QString run()
    {
        for (m_step = 1; m_step <= m_steps && !m_stopped; ++m_step) {
            takeStep();
            if (!m_stopped)
                check();
        }
        if (!m_stopped) {
            m_log << QStringLiteral("%1: an event-loop turn").arg(m_step);
            if (settle())
                check();
        }
        if constexpr (canMark) {
            if (!m_stopped && m_markKeptRequired && m_marksKeptBesideANewcomer == 0)
                broke(
                    QStringLiteral(
                        "the walk deletes a newcomer beside a marked device object of its identity"),
                    QStringLiteral("in %1 steps no device of another model came and went on the serial-less "
                                   "switcher's port while its marked device object stood elsewhere")
                        .arg(m_steps));
        }
        // A walk that seldom gets every plug and unplug handled checks little of what it did.
        if (!m_stopped && m_fullyChecked * 4 < m_steps)
            broke(QStringLiteral("a walk checks most of its steps"),
                  QStringLiteral("%1 of %2 steps ended with every plug and unplug handled")
                      .arg(m_fullyChecked)
                      .arg(m_steps));
        return report();
    }

private:
    enum class Kind
    {
        Plug,
        Unplug,
        Newcomer,
        Return,
        Reboot,
        BackFromBootloader,
        Mark,
        SetReceivers,
        Write,
        Worker,
        Stranger,
        OtherModel,
        HostComesOrGoes,
        Turn
    };

    void takeStep()
    {
        std::vector<std::pair<Kind, int>> choices;
        const bool afterLooseUnplug = m_lastStep == Kind::Unplug && !m_lastTurn;
        const bool afterLooseNewcomer = m_lastStep == Kind::Newcomer && !m_lastTurn;
        const bool afterLoosePlug = (m_lastStep == Kind::Plug || afterLooseNewcomer) && !m_lastTurn;
        if (any([this](const Unit &u) { return u.mode == Mode::Away && portFits(u); }))
            choices.push_back({Kind::Plug, 3});
        if (any([](const Unit &u) { return mayUnplug(u); }))
            choices.push_back({Kind::Unplug, afterLoosePlug ? 8 : 4});
        if (freedNodeFree() && any([this](const Unit &u) { return newcomerFits(u); }))
            choices.push_back({Kind::Newcomer, afterLooseUnplug ? 12 : 2});
        if (afterLooseUnplug && strangerFits())
            choices.push_back({Kind::Stranger, 6});
        if (otherModelFits())
            choices.push_back({Kind::OtherModel, serialLessStandsElsewhere() ? 8 : 2});
        if constexpr (hasHost)
            choices.push_back({Kind::HostComesOrGoes, 1});
        // Where no step can run the events, the walk still gets on; and umockdev's uevent socket takes
        // only so many unread events.
        choices.push_back({Kind::Turn, any([](const Unit &u) { return u.settled; }) ? 1 : 6});
        if (m_unhandled >= maxUnhandled)
            choices = {{Kind::Turn, 1}};
        if (any([this](const Unit &u) { return u.mode == Mode::Away && u.everPlugged && portFits(u); }))
            choices.push_back({Kind::Return, 2});
        if (any([](const Unit &u) { return u.mode == Mode::Normal && u.settled; }))
            choices.push_back({Kind::Reboot, 2});
        if (any([](const Unit &u) { return isBootloader(u.mode) && u.settled; }))
            choices.push_back({Kind::BackFromBootloader, 3});
        if (canMark)
            choices.push_back({Kind::Mark, 2});
        choices.push_back({Kind::SetReceivers, 1});
        choices.push_back({Kind::Write, afterLooseNewcomer ? 8 : 3});
        choices.push_back({Kind::Worker, afterLooseNewcomer ? 8 : 2});
        int total = 0;
        for (const auto &choice : choices)
            total += choice.second;
        int pick = m_random.below(total);
        Kind kind = choices.front().first;
        for (const auto &choice : choices) {
            if (pick < choice.second) {
                kind = choice.first;
                break;
            }
            pick -= choice.second;
        }
        m_lastTurn = false;
        switch (kind) {
        case Kind::Plug:
            plugStep();
            break;
        case Kind::Unplug:
            unplugStep();
            break;
        case Kind::Newcomer:
            newcomerStep();
            break;
        case Kind::Return:
            returnStep();
            break;
        case Kind::Reboot:
            rebootStep();
            break;
        case Kind::BackFromBootloader:
            backStep();
            break;
        case Kind::Mark:
            markStep();
            break;
        case Kind::SetReceivers:
            receiversStep();
            break;
        case Kind::Write:
            writeStep();
            break;
        case Kind::Worker:
            workerStep();
            break;
        case Kind::Stranger:
            strangerStep();
            break;
        case Kind::OtherModel:
            otherModelStep();
            break;
        case Kind::HostComesOrGoes:
            hostStep();
            break;
        case Kind::Turn:
            m_lastTurn = true;
            m_log << QStringLiteral("%1: an event-loop turn").arg(m_step);
            settle();
            break;
        }
        m_lastStep = kind;
    }

    // Each step ends with an event-loop turn or not; either way the next step starts at once.
    void endWithTurnOrNot(QString description)
    {
        m_lastTurn = m_random.oneIn(2);
        m_log << QStringLiteral("%1: %2%3")
                     .arg(m_step)
                     .arg(description, m_lastTurn ? QStringLiteral(", a turn") : QStringLiteral(", no turn"));
        if (m_lastTurn)
            settle();
    }

    void plugStep()
    {
        Unit &unit = pickUnit([this](const Unit &u) { return u.mode == Mode::Away && portFits(u); });
        const QString port = unit.fixedPort || !m_usedPorts.contains(unit.port) ? unit.port : freshPort();
        endWithTurnOrNot(plug(unit, Mode::Normal, port, lowestFreeNode()));
    }

    // Often the switcher just plugged in, before its arrival is handled.
    void unplugStep()
    {
        const bool justPlugged = m_lastPlugged && mayUnplug(*m_lastPlugged) && !m_lastTurn &&
                                 (m_lastStep == Kind::Plug || m_lastStep == Kind::Newcomer) &&
                                 m_random.oneIn(2);
        Unit &unit = justPlugged ? *m_lastPlugged : pickUnit([](const Unit &u) { return mayUnplug(u); });
        // A switcher taken out of a bootloader ends the reboot that sent it there.
        if (&unit == m_rebootTarget && isBootloader(unit.mode))
            m_rebootEnding = true;
        endWithTurnOrNot(unplug(unit));
    }

    // Linux gives the node just freed to the next device: here to another switcher, on the same port
    // or on another.
    void newcomerStep()
    {
        Unit &unit = pickUnit([this](const Unit &u) { return newcomerFits(u); });
        const bool samePort = !m_usedPorts.contains(m_freedPort) && !m_fixedPorts.contains(m_freedPort) &&
                              m_random.oneIn(m_freedBeforeArrival ? 2 : 3);
        const QString port = unit.fixedPort ? unit.port : samePort ? m_freedPort : freshPort();
        endWithTurnOrNot(QStringLiteral("newcomer: ") + plug(unit, Mode::Normal, port, m_freedNode));
    }

    void returnStep()
    {
        Unit &unit =
            pickUnit([this](const Unit &u) { return u.mode == Mode::Away && u.everPlugged && portFits(u); });
        endWithTurnOrNot(QStringLiteral("return: ") +
                         plug(unit, Mode::Normal, unit.fixedPort ? unit.port : freshPort(), freshNode()));
    }

    // A reboot leaves the bus and comes back in a bootloader on the same port; the bootloader takes
    // its time to come up, so the removal is handled first. A chip vendor's bootloader is taken only
    // by a marked device, the first one the library holds: one goes there while no other switcher is
    // marked, or while it is not and one other is, away, which takes it. A host, where there is one,
    // has the switcher selected and awaits its return.
    void rebootStep()
    {
        Unit &unit = pickUnit([](const Unit &u) { return u.mode == Mode::Normal && u.settled; });
        std::vector<Unit *> otherMarked;
        for (Unit &other : m_units) {
            if (other.marked && &other != &unit)
                otherMarked.push_back(&other);
        }
        Unit *taker = otherMarked.empty() ? (unit.marked ? &unit : nullptr) : awayTaker(unit, otherMarked);
        const bool chip = m_random.oneIn(2) && (otherMarked.empty() || taker);
        QString awaited;
        if constexpr (hasHost) {
            Device *device = m_discovery.warehouse.getDeviceByID(unit.identity);
            if (m_host && device && m_host->listed().contains(device)) {
                const bool intoFirmware = m_random.oneIn(2);
                m_host->reboot(device, intoFirmware);
                m_rebootTarget = &unit;
                m_rebootEnding = false;
                awaited = intoFirmware ? QStringLiteral(" (the host awaits it back in its firmware)")
                                       : QStringLiteral(" (the host awaits it)");
            }
        }
        const QString left = unplug(unit);
        settle();
        const QString plugged = plug(unit, chip ? Mode::ChipBootloader : Mode::MakerBootloader, unit.port,
                                     chip ? -1 : lowestFreeNode());
        unit.takenBy = chip && taker ? taker->identity : QString();
        // The away switcher that takes the bootloader is announced with it.
        const bool byAnother = chip && taker && taker != &unit;
        if (byAnother)
            ++m_plugs[taker->identity];
        endWithTurnOrNot(
            QStringLiteral("reboot%1: %2, a turn, %3%4")
                .arg(awaited, left, plugged,
                     byAnother ? QStringLiteral(" (marked %1 takes it)").arg(taker->label) : QString()));
    }

    // The one other marked switcher, when it is away with its marked device object and that object
    // holds no chip vendor's bootloader already, and the rebooting one is not marked; else none.
    Unit *awayTaker(const Unit &rebooting, const std::vector<Unit *> &otherMarked)
    {
        if constexpr (canMark) {
            if (rebooting.marked || otherMarked.size() != 1)
                return nullptr;
            Unit *other = otherMarked.front();
            Device *device = m_discovery.warehouse.getDeviceByID(other->identity);
            const bool fits = other->mode == Mode::Away && other->settled && device &&
                              device->isDeviceOnSpecialCaseReboot() && !device->isConnected();
            return fits ? other : nullptr;
        }
        return nullptr;
    }

    void backStep()
    {
        Unit &unit = pickUnit([](const Unit &u) { return isBootloader(u.mode) && u.settled; });
        // Its return, once handled, ends the reboot that a host awaits.
        if (&unit == m_rebootTarget)
            m_rebootEnding = true;
        const QString left = unplug(unit);
        settle();
        endWithTurnOrNot(QStringLiteral("back from the bootloader: %1, a turn, %2")
                             .arg(left, plug(unit, Mode::Normal, unit.port, lowestFreeNode())));
    }

    void markStep()
    {
        if constexpr (canMark) {
            Unit &unit = m_units.at(m_random.below(int(m_units.size())));
            // Which device a chip vendor's bootloader goes to was fixed when the switcher was sent
            // there, by the marks of that moment; a mark before that arrival is handled would change
            // it.
            if (any([](const Unit &u) { return u.mode == Mode::ChipBootloader && !u.settled; })) {
                m_log << QStringLiteral("%1: mark %2 (not while a chip vendor's bootloader arrives)")
                             .arg(m_step)
                             .arg(unit.label);
                return;
            }
            // A mark is the device object's: without one there is nothing to mark.
            Device *device = m_discovery.warehouse.getDeviceByID(unit.identity);
            if (device) {
                unit.marked = !unit.marked;
                unit.markedDevice = unit.marked ? device : nullptr;
                device->markDeviceForSpecialCaseReboot(unit.marked);
            }
            m_log << (device ? QStringLiteral("%1: %2 %3")
                                   .arg(m_step)
                                   .arg(unit.marked ? QStringLiteral("mark") : QStringLiteral("unmark"),
                                        unit.label)
                             : QStringLiteral("%1: mark %2 (no device object)").arg(m_step).arg(unit.label));
        }
    }

    void receiversStep()
    {
        m_receivers = Receivers((int(m_receivers) + 1 + m_random.below(2)) % 3);
        const char *names[] = {"do nothing", "look the device up", "delete the device that leaves"};
        m_log << QStringLiteral("%1: receivers %2").arg(m_step).arg(QLatin1String(names[int(m_receivers)]));
    }

    // The device object of a switcher (the one just unplugged more often than not), written through
    // three times: a failed exchange closes the handle, and the next one opens a node again.
    Unit &writeTarget()
    {
        if (!m_lastUnplugged.isEmpty() && m_random.oneIn(2)) {
            for (Unit &unit : m_units) {
                if (unit.label == m_lastUnplugged)
                    return unit;
            }
        }
        return m_units.at(m_random.below(int(m_units.size())));
    }

    void writeStep()
    {
        Unit &unit = writeTarget();
        Device *device = m_discovery.warehouse.getDeviceByID(unit.identity);
        int written = 0;
        for (int i = 0; device && i < 3; ++i)
            written += write(device, noteText(device->uniqueID(), QStringLiteral("%1.%2").arg(m_step).arg(i)))
                           ? 1
                           : 0;
        m_log << QStringLiteral("%1: write through %2%3")
                     .arg(m_step)
                     .arg(unit.label, device ? QStringLiteral(" (%1 of 3 written)").arg(written)
                                             : QStringLiteral(" (no device object)"));
    }

    // A worker writes through a device object as fast as it can while this thread is busy (the
    // worker's writes are all there is), or while it runs the events; with receivers (or a host)
    // that delete, a device may go while the worker is in it, which a host must not allow: then this
    // thread waits.
    void workerStep()
    {
        Unit &unit = writeTarget();
        const bool turn = m_random.oneIn(2) && m_receivers != Receivers::Delete && !hostDeletes();
        Device *device = m_discovery.warehouse.getDeviceByID(unit.identity);
        m_log << QStringLiteral("%1: a worker writes through %2 while this thread %3%4")
                     .arg(m_step)
                     .arg(unit.label, turn ? QStringLiteral("runs the events") : QStringLiteral("is busy"),
                          device ? QString() : QStringLiteral(" (no device object)"));
        if (!device)
            return;
        constexpr int writes = 30;
        std::atomic_bool done{false};
        std::thread worker([device, &done, identity = device->uniqueID(), step = m_step] {
            for (int i = 0; i < writes; ++i)
                write(device, noteText(identity, QStringLiteral("%1.w%2").arg(step).arg(i)));
            done = true;
        });
        if (turn) {
            m_lastTurn = true;
            // The join below waits for a worker that outlasts this turn.
            if (settle())
                static_cast<void>(QTest::qWaitFor([&done] { return bool(done); }, 20000));
        }
        worker.join();
    }

    // A switcher with a serial number has just been unplugged, its removal not handled yet, and a unit
    // that shows no serial number takes its port and its node: one of the maker's, or another
    // vendor's HID device. A worker writes through the gone switcher while this thread is busy; then
    // the events run, and the stranger leaves again, its device object (if any) deleted by the host.
    void strangerStep()
    {
        const Unit &gone = *unitLabelled(m_lastUnplugged);
        const bool makers = m_random.oneIn(2);
        EmulatedUsbDevice usb;
        usb.port = m_freedPort;
        usb.hidrawNumber = m_freedNode;
        usb.vendorId = makers ? 0x2F8A : 0x16C0;
        usb.productId = makers ? 0x21 : 0x05DF;
        usb.productName = makers ? QStringLiteral("Juniper") : QStringLiteral("HID Keypad");
        usb.usagePage = 0xFFFF;
        Stranger stranger;
        stranger.label =
            QStringLiteral("%1 without a serial number")
                .arg(makers ? QStringLiteral("a switcher") : QStringLiteral("another vendor's device"));
        const QString description = QStringLiteral("%1: %2 takes %3 /dev/hidraw%4")
                                        .arg(m_step)
                                        .arg(stranger.label, usb.port)
                                        .arg(usb.hidrawNumber);
        stranger.plugged = m_rig.plug(usb, std::make_shared<KelvaraRig::JuniperEmulator>());
        // Another vendor's devices are not reported at all.
        stranger.reported = makers;
        stranger.identity = stranger.plugged.usb.locationPath;
        m_listeners.push_back({stranger.label, stranger.plugged.hid});
        m_stranger = stranger;
        if (stranger.reported) {
            ++m_certainMessages;
            ++m_plugs[stranger.identity];
        }
        Device *device = m_discovery.warehouse.getDeviceByID(gone.identity);
        m_log << description +
                     QStringLiteral(", a worker writes through %1 while this thread is busy%2")
                         .arg(gone.label, device ? QString() : QStringLiteral(" (no device object)"));
        if (device) {
            std::thread worker([device, identity = device->uniqueID(), step = m_step] {
                for (int i = 0; i < 30; ++i)
                    write(device, noteText(identity, QStringLiteral("%1.s%2").arg(step).arg(i)));
            });
            worker.join();
        }
        m_log << QStringLiteral("%1: a turn, the stranger leaves, a turn").arg(m_step);
        if (!settle())
            return;
        check();
        strangerLeaves();
    }

    // The serial-less switcher is away, its device object kept, and a device of another model that
    // shows no serial number is plugged on its port (which the library knows as that switcher's
    // identity); then it leaves again, its device object deleted by the host.
    void otherModelStep()
    {
        Unit &unit = *std::find_if(m_units.begin(), m_units.end(), [](const Unit &u) { return u.fixedPort; });
        EmulatedUsbDevice usb;
        usb.port = unit.port;
        usb.hidrawNumber = lowestFreeNode();
        usb.vendorId = 0x2F8A;
        usb.productId = otherModelProductId;
        usb.productName = QStringLiteral("Larch");
        usb.usagePage = 0xFFA0;
        Stranger stranger;
        stranger.label = QStringLiteral("a capture device without a serial number");
        // The serial-less switcher's marked device object standing elsewhere, beside the newcomer.
        const QPointer<Device> markedBeside = unit.marked ? unit.markedDevice : nullptr;
        m_log << QStringLiteral("%1: %2 on %3 /dev/hidraw%4, a turn, it leaves, a turn")
                     .arg(m_step)
                     .arg(stranger.label, usb.port)
                     .arg(usb.hidrawNumber);
        stranger.plugged = m_rig.plug(
            usb, std::make_shared<KelvaraRig::CaptureEmulator>(KelvaraRig::CaptureEmulator::Model::Larch));
        stranger.reported = true;
        stranger.identity = stranger.plugged.usb.locationPath;
        m_listeners.push_back({stranger.label, stranger.plugged.hid});
        m_stranger = stranger;
        ++m_certainMessages;
        ++m_plugs[stranger.identity];
        m_lastTurn = true;
        if (!settle())
            return;
        check();
        strangerLeaves();
        // The switcher's device object may be gone with the other one's arrival.
        if (!unit.markedDevice)
            unit.marked = false;
        if constexpr (canMark) {
            // The newcomer's deletion takes no mark with it.
            if (markedBeside) {
                ++m_marksKeptBesideANewcomer;
                const bool stillMarked = markedBeside->isDeviceOnSpecialCaseReboot();
                if (!unit.marked || !stillMarked)
                    broke(
                        QStringLiteral("a newcomer's deletion leaves the mark of a device object beside it"),
                        QStringLiteral("the marked device object of %1 stays, %2 marked, and the walk %3 it "
                                       "marked")
                            .arg(unit.label,
                                 stillMarked ? QStringLiteral("still") : QStringLiteral("no longer"),
                                 unit.marked ? QStringLiteral("knows") : QStringLiteral("no longer knows")));
            }
        }
    }

    void strangerLeaves()
    {
        Stranger stranger = *m_stranger;
        m_rig.unplug(stranger.plugged);
        for (Listener &listener : m_listeners) {
            if (listener.owner == stranger.label)
                listener.onTheBus = false;
        }
        if (stranger.reported) {
            ++m_certainMessages;
            ++m_unplugs[stranger.identity];
        }
        m_lastTurn = true;
        if (!settle())
            return;
        m_stranger.reset();
        // The host drops what it made of the stranger; the serial-less switcher's device object, if
        // it is still held under that identity, stays.
        Device *device = m_discovery.warehouse.getDeviceByID(stranger.identity);
        if (device && (!unitOf(stranger.identity) || device->productID() == otherModelProductId))
            m_discovery.warehouse.deleteDevice(stranger.identity);
    }

    // The program (or the host the test gives) starts, reading the devices the library holds, or
    // quits.
    void hostStep()
    {
        if constexpr (hasHost) {
            if (m_host) {
                m_host.reset();
                m_rebootTarget = nullptr;
            } else {
                m_host = std::make_unique<Host>(&m_discovery.warehouse);
            }
            m_log << QStringLiteral("%1: the host %2").arg(m_step).arg(m_host ? "starts" : "quits");
        }
    }

    // A note names the identity the device object has on this thread, which a worker is given.
    static QString noteText(const QString &identity, const QString &note)
    {
        return QStringLiteral("NOTE %1 %2\r\n").arg(identity, note);
    }

    static bool write(Device *device, const QString &text)
    {
        QString written = text;
        return device->writeUARTCommand(&written);
    }

    QString plug(Unit &unit, Mode mode, const QString &port, int node)
    {
        EmulatedUsbDevice usb;
        usb.port = port;
        if (mode == Mode::ChipBootloader) {
            usb.vendorId = 0x0483;
            usb.productId = 0xDF11;
            usb.serialNumber = unit.chipSerial;
            usb.productName = QStringLiteral("DFU in FS Mode");
            usb.hasHidInterface = false;
        } else {
            usb.vendorId = 0x2F8A;
            usb.productId = mode == Mode::MakerBootloader ? 0xFE : 0x21;
            usb.serialNumber = unit.serial;
            usb.productName = QStringLiteral("Juniper");
            usb.usagePage = 0xFFFF;
            usb.hidrawNumber = node;
        }
        auto emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        unit.plugged = m_rig.plug(usb, usb.hasHidInterface ? emulator : nullptr);
        // Back on the bus itself, a switcher's device object no longer stands for another's bootloader.
        unit.released.clear();
        if (mode != Mode::ChipBootloader) {
            for (Unit &other : m_units) {
                if (&other != &unit && other.takenBy == unit.identity) {
                    other.takenBy.clear();
                    unit.released.push_back(&other);
                }
            }
        }
        if (unit.identity.isEmpty())
            unit.identity = unit.plugged.usb.locationPath;
        unit.mode = mode;
        unit.port = port;
        unit.node = usb.hasHidInterface ? node : -1;
        unit.everPlugged = true;
        unit.settled = false;
        m_usedPorts.insert(port);
        if (usb.hasHidInterface) {
            m_usedNodes.insert(node);
            m_listeners.push_back({unit.identity, unit.plugged.hid});
        }
        ++m_certainMessages;
        ++m_plugs[unit.identity];
        ++m_unhandled;
        m_lastPlugged = &unit;
        const char *modes[] = {"", "", " in the maker's bootloader", " in a chip vendor's bootloader"};
        return QStringLiteral("plug %1%2 on %3%4")
            .arg(unit.label, QLatin1String(modes[int(mode)]), port,
                 node >= 0 && usb.hasHidInterface ? QStringLiteral(" /dev/hidraw%1").arg(node) : QString());
    }

    QString unplug(Unit &unit)
    {
        const QString description =
            QStringLiteral("unplug %1 from %2%3")
                .arg(unit.label, unit.port,
                     unit.node >= 0 ? QStringLiteral(" /dev/hidraw%1").arg(unit.node) : QString());
        m_rig.unplug(unit.plugged);
        for (Listener &listener : m_listeners) {
            if (listener.owner == unit.identity)
                listener.onTheBus = false;
        }
        // An arrival read after its device has left may go unreported, and then its removal too.
        m_freedBeforeArrival = !unit.settled;
        // An arrival that may go unreported may not have ended a hold either.
        for (Unit *held : unit.released) {
            if (m_freedBeforeArrival && held->mode == Mode::ChipBootloader && held->takenBy.isEmpty())
                held->takenBy = unit.identity;
        }
        unit.released.clear();
        if (m_freedBeforeArrival) {
            --m_certainMessages;
            m_uncertainMessages += 2;
        } else {
            ++m_certainMessages;
        }
        ++m_unplugs[unit.identity];
        // The bootloader's removal is the device object's that took it.
        if (!unit.takenBy.isEmpty() && unit.takenBy != unit.identity)
            ++m_unplugs[unit.takenBy];
        unit.takenBy.clear();
        ++m_unhandled;
        m_usedPorts.remove(unit.port);
        if (unit.node >= 0) {
            m_usedNodes.remove(unit.node);
            m_freedNode = unit.node;
        }
        m_lastUnpluggedNode = unit.node;
        m_freedPort = unit.port;
        m_lastUnplugged = unit.label;
        unit.mode = Mode::Away;
        unit.node = -1;
        unit.plugged = {};
        unit.settled = false;
        return description;
    }

    // Runs the events until the events object has reported every plug and unplug so far, which the
    // warehouse has then handled. Where some may go unreported, a device that nothing else knows
    // (of a product with no device class) is plugged in and out on a port of its own: the events come
    // in order, so once its two are reported, every earlier one is. A report that never comes ends
    // the walk: nothing after it can be told apart from its consequences. Then each device is
    // announced at most as often as it was plugged in and out.
    bool settle()
    {
        if (m_stopped)
            return false;
        const bool sentinel = m_uncertainMessages > 0;
        if (sentinel) {
            const auto plugged = m_testbed.plug(sentinelDevice());
            const int before = m_sentinelMessages;
            if (QTest::qWaitFor([&] { return m_sentinelMessages > before; }, 20000))
                m_testbed.unplug(plugged);
            if (!QTest::qWaitFor([&] { return m_sentinelMessages >= before + 2; }, 20000)) {
                broke(QStringLiteral("every plug and unplug is reported"),
                      QStringLiteral("%1 of 2 connection messages of a device plugged in and out came")
                          .arg(m_sentinelMessages - before));
                m_stopped = true;
                return false;
            }
        }
        const auto allCame = [this] { return m_messages >= m_certainMessages; };
        if (sentinel ? !allCame() : !QTest::qWaitFor(allCame, 20000)) {
            broke(QStringLiteral("every plug and unplug is reported"),
                  QStringLiteral("%1 of %2 connection messages came").arg(m_messages).arg(m_certainMessages));
            m_stopped = true;
            return false;
        }
        if (m_messages > m_certainMessages + m_uncertainMessages) {
            broke(QStringLiteral("every plug and unplug is reported once"),
                  QStringLiteral("%1 connection messages for %2 plugs and unplugs")
                      .arg(m_messages)
                      .arg(m_certainMessages + m_uncertainMessages));
        }
        m_certainMessages = m_messages;
        m_uncertainMessages = 0;
        m_unhandled = 0;
        for (Unit &unit : m_units) {
            unit.settled = true;
            unit.released.clear();
        }
        checkAnnouncements();
        if constexpr (hasHost) {
            if (m_host && m_rebootTarget && m_rebootEnding) {
                m_host->rebootOver();
                m_rebootTarget = nullptr;
            }
        }
        return true;
    }

    // Since the last time every plug and unplug was handled: no device was announced connected more
    // often than it was plugged in, nor gone more often than it was unplugged.
    void checkAnnouncements()
    {
        for (auto it = m_announced.cbegin(); it != m_announced.cend(); ++it) {
            if (it->connected > m_plugs.value(it.key()))
                broke(QStringLiteral("a device is announced connected once for each plug"),
                      QStringLiteral("%1 was announced connected %2 times, plugged in %3 times")
                          .arg(it.key())
                          .arg(it->connected)
                          .arg(m_plugs.value(it.key())));
            if (it->disconnected > m_unplugs.value(it.key()))
                broke(QStringLiteral("a device is announced gone once for each unplug"),
                      QStringLiteral("%1 was announced gone %2 times, unplugged %3 times")
                          .arg(it.key())
                          .arg(it->disconnected)
                          .arg(m_unplugs.value(it.key())));
        }
        m_announced.clear();
        m_plugs.clear();
        m_unplugs.clear();
    }

    void check()
    {
        checkReports();
        checkTables();
        checkHost();
        if (std::all_of(m_units.begin(), m_units.end(), [](const Unit &u) { return u.settled; })) {
            checkConnected();
            ++m_fullyChecked;
        }
    }

    // What the host lists and selects is a device the library holds: the library may delete a device
    // that is away. The host's list is read as it shows it.
    void checkHost()
    {
        if constexpr (hasHost) {
            if (!m_host)
                return;
            const QList<Device *> held = m_discovery.warehouse.connectedDevices();
            for (Device *device : m_host->listed()) {
                if (!held.contains(device)) {
                    broke(QStringLiteral("a host lists only devices that exist"),
                          QStringLiteral("the host lists %1, which the library has deleted")
                              .arg(m_names.value(device, QStringLiteral("a device"))));
                    continue;
                }
                static_cast<void>(Host::shown(device));
            }
            Device *selected = m_host->selected();
            if (selected && !held.contains(selected))
                broke(QStringLiteral("a host selects only a device that exists"),
                      QStringLiteral("the host has %1 selected, which the library has deleted")
                          .arg(m_names.value(selected, QStringLiteral("a device"))));
        }
    }

    // No report reaches an emulator but its own device's: every note a device object writes names
    // that object's identity, and fits one report.
    void checkReports()
    {
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            const QList<QByteArray> reports = it->hid->receivedReports();
            for (qsizetype i = it->scanned; i < reports.size(); ++i) {
                const qsizetype at = reports.at(i).indexOf("NOTE ");
                if (at < 0)
                    continue;
                const QString note =
                    QString::fromLatin1(reports.at(i).mid(at)).section(QLatin1Char('\r'), 0, 0);
                const QString from = note.section(QLatin1Char(' '), 1, 1);
                if (from != it->owner)
                    broke(QStringLiteral("no report reaches another device's emulator"),
                          QStringLiteral("\"%1\" from the device object %2 reached the emulator of %3")
                              .arg(note, from, it->owner));
            }
            it->scanned = reports.size();
            it = it->onTheBus ? it + 1 : m_listeners.erase(it);
        }
    }

    // Every device is held under its own identity, once; a look-up by name gives a connected device
    // where one of that name is connected. A marked device that stands for a chip vendor's bootloader
    // away from its own port leaves its identity to a stranger there.
    void checkTables()
    {
        const QList<Device *> devices = m_discovery.warehouse.connectedDevices();
        QSet<Device *> seen;
        for (Device *device : devices) {
            if (seen.contains(device))
                broke(QStringLiteral("a device is held once"),
                      QStringLiteral("%1 is in the table twice").arg(device->uniqueID()));
            seen.insert(device);
            const QString identity = device->uniqueID();
            const bool standsElsewhere = m_stranger && m_stranger->identity == identity &&
                                         device->isConnected() && any([&identity](const Unit &u) {
                                             return u.mode == Mode::ChipBootloader && u.takenBy == identity;
                                         });
            if (m_discovery.warehouse.getDeviceByID(identity) != device && !standsElsewhere)
                broke(QStringLiteral("key and uniqueID() agree"),
                      QStringLiteral("getDeviceByID(\"%1\") is not the device whose uniqueID() that is")
                          .arg(device->uniqueID()));
        }
        for (Device *device : devices) {
            if (!device->isConnected())
                continue;
            Device *byName = m_discovery.warehouse.getDeviceByName(device->name());
            if (!byName || !byName->isConnected())
                broke(QStringLiteral("a look-up by name gives a connected device where one exists"),
                      QStringLiteral("%1 is connected, getDeviceByName(\"%2\") gives %3")
                          .arg(device->uniqueID(), device->name(), describe(byName)));
        }
    }

    // Once every plug and unplug is handled: each switcher on the bus outside a chip vendor's
    // bootloader has a connected device object under its serial number; a device object that says it
    // is connected stands for a switcher that is plugged in, and one outside a chip vendor's
    // bootloader (which only a marked device is taken into) writes to its own device.
    void checkConnected()
    {
        for (const Unit &unit : m_units) {
            if (unit.mode != Mode::Normal && unit.mode != Mode::MakerBootloader)
                continue;
            // A switcher first seen in the maker's bootloader has no device object.
            Device *device = m_discovery.warehouse.getDeviceByID(unit.identity);
            if (unit.mode == Mode::MakerBootloader && !device)
                continue;
            if (!device || !device->isConnected())
                broke(QStringLiteral("a look-up by ID gives a connected device where one exists"),
                      QStringLiteral("%1 is plugged in, getDeviceByID gives %2")
                          .arg(unit.label, describe(device)));
        }
        for (Device *device : m_discovery.warehouse.connectedDevices()) {
            // A stranger's device is the stranger's to say.
            if (!device->isConnected() || (m_stranger && device->uniqueID() == m_stranger->identity))
                continue;
            const Unit *unit = unitOf(device->uniqueID());
            if (unit && any([unit](const Unit &u) {
                    return u.mode == Mode::ChipBootloader && u.takenBy == unit->identity;
                }))
                continue;
            if (!unit || unit->mode == Mode::Away) {
                broke(QStringLiteral("a device that says it is connected is there"),
                      QStringLiteral("%1 says it is connected, and its switcher is unplugged")
                          .arg(device->uniqueID()));
                continue;
            }
            if (unit->mode == Mode::ChipBootloader) {
                broke(
                    QStringLiteral("only a marked device is taken into a chip vendor's bootloader"),
                    QStringLiteral("%1 says it is connected in a chip vendor's bootloader").arg(unit->label));
                continue;
            }
            const QString text = noteText(device->uniqueID(), QStringLiteral("%1.check").arg(m_step));
            const bool written = write(device, text);
            const QByteArray sent = text.trimmed().toLatin1();
            const bool arrived = std::any_of(m_listeners.begin(), m_listeners.end(), [&](const Listener &l) {
                const QList<QByteArray> reports = l.hid->receivedReports();
                return l.owner == unit->identity && l.onTheBus &&
                       std::any_of(reports.begin(), reports.end(),
                                   [&](const QByteArray &report) { return report.contains(sent); });
            });
            if (!written || !arrived)
                broke(QStringLiteral("a device that says it is connected has a node and answers"),
                      QStringLiteral("%1 says it is connected; its write %2, and its switcher %3 it")
                          .arg(device->uniqueID(),
                               written ? QStringLiteral("succeeded") : QStringLiteral("failed"),
                               arrived ? QStringLiteral("received") : QStringLiteral("did not receive")));
        }
    }

    void lookUpFromReceiver(Device *device)
    {
        if (m_receivers != Receivers::LookUp)
            return;
        const QString id = device->uniqueID();
        if (m_discovery.warehouse.getDeviceByID(id) != device)
            broke(QStringLiteral("a receiver of deviceConnected finds the device by its ID"),
                  QStringLiteral("getDeviceByID(\"%1\") from the receiver is not the device").arg(id));
        Device *byName = m_discovery.warehouse.getDeviceByName(device->name());
        if (!byName || !byName->isConnected())
            broke(QStringLiteral("a receiver of deviceConnected finds a connected device by name"),
                  QStringLiteral("%1 has connected, getDeviceByName(\"%2\") from the receiver gives %3")
                      .arg(id, device->name(), describe(byName)));
    }

    void deleteFromReceiver(Device *device)
    {
        // A host deletes what leaves itself: one deleter only.
        if (m_receivers != Receivers::Delete || hostDeletes())
            return;
        const QString id = device->uniqueID();
        if (m_discovery.warehouse.getDeviceByID(id) != device)
            return;
        // A new device object comes with the next arrival, without the mark. The mark is the deleted
        // object's, not its identity's: a marked one beside it keeps its own.
        for (Unit &unit : m_units) {
            if (unit.markedDevice == device)
                unit.marked = false;
        }
        m_discovery.warehouse.deleteDevice(id);
    }

    void broke(const QString &rule, const QString &what)
    {
        auto found = m_broken.find(rule);
        if (found == m_broken.end())
            found = m_broken.emplace(rule, Broken{m_step, what, 0}).first;
        ++found->second.times;
    }

    QString report() const
    {
        if (m_broken.empty())
            return {};
        int last = 0;
        QStringList lines{
            QStringLiteral("seed %1 (replay: KELVARA_LIFECYCLE_SEED=%1 KELVARA_LIFECYCLE_STEPS=%2)")
                .arg(m_seed)
                .arg(m_steps)};
        for (const auto &[rule, broken] : m_broken) {
            lines << QStringLiteral("  broken at step %1 (%2 times): %3: %4")
                         .arg(broken.step)
                         .arg(broken.times)
                         .arg(rule, broken.what);
            last = qMax(last, broken.step);
        }
        lines << QStringLiteral("steps:");
        const bool replay = qEnvironmentVariableIsSet("KELVARA_LIFECYCLE_SEED");
        for (const QString &step : m_log) {
            if (!replay && step.section(':', 0, 0).toInt() > last)
                break;
            lines << QStringLiteral("  ") + step;
        }
        return lines.join(QLatin1Char('\n'));
    }

    static bool isBootloader(Mode mode)
    {
        return mode == Mode::MakerBootloader || mode == Mode::ChipBootloader;
    }

    // A switcher is unplugged once its last plug is handled, or in its firmware before that.
    static bool mayUnplug(const Unit &unit)
    {
        return unit.mode != Mode::Away && (unit.settled || unit.mode == Mode::Normal);
    }

    bool hostDeletes() const
    {
        if constexpr (hasHost)
            return bool(m_host);
        return false;
    }

    // The switcher unplugged last has a serial number, had a node and left it without an event-loop
    // turn; its port and node are free.
    bool strangerFits() const
    {
        const Unit *gone = unitLabelled(m_lastUnplugged);
        return gone && !gone->fixedPort && gone->mode == Mode::Away && freedNodeFree() &&
               !m_usedPorts.contains(m_freedPort) && !m_fixedPorts.contains(m_freedPort) &&
               m_freedNode == m_lastUnpluggedNode;
    }

    // The serial-less switcher is away, with a device object, and its port is free.
    bool otherModelFits()
    {
        return any([this](const Unit &u) {
            return u.fixedPort && u.mode == Mode::Away && u.settled && !m_usedPorts.contains(u.port) &&
                   m_discovery.warehouse.getDeviceByID(u.identity);
        });
    }

    // The serial-less switcher's device object stands for another switcher's chip vendor's bootloader.
    bool serialLessStandsElsewhere() const
    {
        return any([this](const Unit &u) {
            return !u.fixedPort && u.mode == Mode::ChipBootloader && !u.takenBy.isEmpty() &&
                   unitOf(u.takenBy) && unitOf(u.takenBy)->fixedPort;
        });
    }

    template<typename Descriptor> static bool isSentinel(const Descriptor &descriptor)
    {
        return descriptor.productID == sentinelProductId && descriptor.serialNumber == sentinelSerial();
    }

    static QString sentinelSerial() { return QStringLiteral("ZZ0999"); }

    static EmulatedUsbDevice sentinelDevice()
    {
        EmulatedUsbDevice usb;
        usb.vendorId = 0x2F8A;
        usb.productId = sentinelProductId;
        usb.serialNumber = sentinelSerial();
        usb.productName = QStringLiteral("Sentinel");
        usb.usagePage = 0xFFA0;
        usb.port = QStringLiteral("1-1.1");
        usb.hidrawNumber = sentinelNode;
        return usb;
    }

    static QString describe(const Device *device)
    {
        if (!device)
            return QStringLiteral("none");
        return QStringLiteral("%1 (%2)").arg(
            device->uniqueID(), device->isConnected() ? QStringLiteral("connected") : QStringLiteral("away"));
    }

    template<typename Pred> bool any(Pred pred) const
    {
        return std::any_of(m_units.begin(), m_units.end(), pred);
    }

    template<typename Pred> Unit &pickUnit(Pred pred)
    {
        std::vector<Unit *> fitting;
        for (Unit &unit : m_units) {
            if (pred(unit))
                fitting.push_back(&unit);
        }
        return *fitting.at(m_random.below(int(fitting.size())));
    }

    const Unit *unitLabelled(const QString &label) const
    {
        for (const Unit &unit : m_units) {
            if (unit.label == label)
                return &unit;
        }
        return nullptr;
    }

    const Unit *unitOf(const QString &identity) const
    {
        for (const Unit &unit : m_units) {
            if (unit.identity == identity)
                return &unit;
        }
        return nullptr;
    }

    bool newcomerFits(const Unit &unit) const
    {
        return unit.mode == Mode::Away && unit.label != m_lastUnplugged && portFits(unit);
    }
    // A switcher without a serial number is known by its port: it comes back on that one only, and no
    // other switcher is plugged there, which would be taken for it.
    bool portFits(const Unit &unit) const { return !unit.fixedPort || !m_usedPorts.contains(unit.port); }
    bool freedNodeFree() const { return m_freedNode >= 0 && !m_usedNodes.contains(m_freedNode); }

    int lowestFreeNode() const
    {
        int node = sentinelNode + 1;
        while (m_usedNodes.contains(node))
            ++node;
        return node;
    }

    int freshNode()
    {
        int node = lowestFreeNode();
        for (const int used : m_usedNodes)
            node = qMax(node, used + 1);
        node = qMax(node, m_nextFreshNode);
        m_nextFreshNode = node + 1;
        return node;
    }

    QString freshPort() { return QStringLiteral("1-%1").arg(m_nextPort++); }

    const quint64 m_seed;
    const int m_steps;
    const bool m_markKeptRequired;
    Random m_random;
    UsbTestbed m_testbed;
    RigTestbed m_rig{m_testbed};
    Discovery m_discovery;
    std::unique_ptr<Host> m_host;
    std::vector<Unit> m_units;
    std::vector<Listener> m_listeners;
    QSet<QString> m_usedPorts;
    QSet<QString> m_fixedPorts;
    QSet<int> m_usedNodes;
    int m_freedNode = -1;
    QString m_freedPort;
    QString m_lastUnplugged;
    int m_nextPort = 1;
    int m_nextFreshNode = 0;
    // Connection messages reported, those sure to come and those that may not.
    int m_messages = 0;
    int m_sentinelMessages = 0;
    int m_certainMessages = 0;
    int m_uncertainMessages = 0;
    QHash<QString, Announced> m_announced;
    QHash<QString, int> m_plugs;
    QHash<QString, int> m_unplugs;
    // The identity each device object was announced with, to name one that may be gone.
    QHash<const Device *, QString> m_names;
    std::optional<Stranger> m_stranger;
    Unit *m_lastPlugged = nullptr;
    // The switcher whose reboot the host awaits, and whether the walk is done waiting.
    Unit *m_rebootTarget = nullptr;
    bool m_rebootEnding = false;
    bool m_freedBeforeArrival = false;
    int m_lastUnpluggedNode = -1;
    int m_fullyChecked = 0;
    int m_marksKeptBesideANewcomer = 0;
    int m_unhandled = 0;
    Receivers m_receivers = Receivers::None;
    Kind m_lastStep = Kind::Write;
    bool m_lastTurn = true;
    int m_step = 0;
    bool m_stopped = false;
    std::map<QString, Broken> m_broken;
    QStringList m_log;
};

// One walk of the lifecycle test, from the row's seed.
template<typename Discovery, typename Device, bool canMark, typename Host = NoHost> void lifecycle()
{
    QFETCH(quint64, seed);
    QFETCH(int, steps);
    QFETCH(bool, markKeptBesideANewcomer);
    Walk<Discovery, Device, canMark, Host> walk(seed, steps, markKeptBesideANewcomer);
    const QString broken = walk.run();
    if (!broken.isEmpty())
        QFAIL(qPrintable(broken));
}

} // namespace Kelvara::Testbed::LifecycleScenario
