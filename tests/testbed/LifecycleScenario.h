#pragma once

#include "EmulatedHidDevice.h"
#include "EmulatedUsbDevice.h"
#include "JuniperEmulator.h"
#include "RigTestbed.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// A seeded walk through the lives of a few room switchers (one without a serial number) over the
// testbed, written once for both device libraries. Its steps: a plug, an unplug with or without an
// event-loop turn before the next step, a newcomer on the node just freed (on the same port or
// another), a return on another node, a reboot into the maker's or a chip vendor's bootloader and
// back, a mark for the special-case reboot (where the library has one), receivers that look up or
// delete, and writes through a device from this thread or from a worker, while this thread is busy
// or runs the events. After every step it checks what a host relies on; every rule broken is kept
// with the first step that broke it, and the walk goes on, so that one seed shows every fault on its
// way. The seed, the rules broken and the steps are printed when one breaks: KELVARA_LIFECYCLE_SEED=N
// (and KELVARA_LIFECYCLE_STEPS=M) replays one walk. Discovery is as in IdentityScenarios.h.
namespace Kelvara::Testbed::LifecycleScenario {

// The seeds CI walks, and the number of steps of each walk.
inline const QList<quint64> ciSeeds{3, 5, 8, 14, 23, 25, 27, 40};
constexpr int ciSteps = 300;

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
    const int steps = qEnvironmentVariableIsSet("KELVARA_LIFECYCLE_STEPS")
                          ? qEnvironmentVariableIntValue("KELVARA_LIFECYCLE_STEPS")
                          : ciSteps;
    if (qEnvironmentVariableIsSet("KELVARA_LIFECYCLE_SEED")) {
        QTest::newRow("replay") << qEnvironmentVariable("KELVARA_LIFECYCLE_SEED").toULongLong() << steps;
        return;
    }
    for (const quint64 seed : ciSeeds)
        QTest::addRow("seed %llu", seed) << seed << steps;
}

template<typename Discovery, typename Device, bool canMark> class Walk
{
    using Events = decltype(Discovery::events);
    using Warehouse = decltype(Discovery::warehouse);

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
        // Its last plug or unplug has been handled: only such a unit is unplugged, as a device whose
        // arrival was never seen cannot be told to have left.
        bool settled = true;
        bool marked = false;
        // Went into a chip vendor's bootloader while marked, and so may say it is connected there.
        bool takenByMark = false;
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

public:
    Walk(quint64 seed, int steps) : m_seed(seed), m_steps(steps), m_random(seed)
    {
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
                         [this](Device *device) { lookUpFromReceiver(device); });
        QObject::connect(&m_discovery.warehouse, &Warehouse::deviceDisconnected, &m_discovery.warehouse,
                         [this](Device *device) { deleteFromReceiver(device); });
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
        Worker
    };

    void takeStep()
    {
        std::vector<std::pair<Kind, int>> choices;
        const bool afterLooseUnplug = m_lastStep == Kind::Unplug && !m_lastTurn;
        const bool afterLooseNewcomer = m_lastStep == Kind::Newcomer && !m_lastTurn;
        if (any([this](const Unit &u) { return u.mode == Mode::Away && portFits(u); }))
            choices.push_back({Kind::Plug, 3});
        if (any([](const Unit &u) { return u.mode != Mode::Away && u.settled; }))
            choices.push_back({Kind::Unplug, 4});
        if (freedNodeFree() && any([this](const Unit &u) { return newcomerFits(u); }))
            choices.push_back({Kind::Newcomer, afterLooseUnplug ? 12 : 2});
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

    void unplugStep()
    {
        Unit &unit = pickUnit([](const Unit &u) { return u.mode != Mode::Away && u.settled; });
        const QString description = unplug(unit);
        m_lastTurn = m_random.oneIn(2);
        m_log << QStringLiteral("%1: %2%3")
                     .arg(m_step)
                     .arg(description, m_lastTurn ? QStringLiteral(", a turn") : QStringLiteral(", no turn"));
        if (m_lastTurn)
            settle();
    }

    // Linux gives the node just freed to the next device: here to another switcher, on the same port
    // or on another.
    void newcomerStep()
    {
        Unit &unit = pickUnit([this](const Unit &u) { return newcomerFits(u); });
        const bool samePort =
            !m_usedPorts.contains(m_freedPort) && !m_fixedPorts.contains(m_freedPort) && m_random.oneIn(3);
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
    // by a marked device: no other switcher is marked while one goes there.
    void rebootStep()
    {
        Unit &unit = pickUnit([](const Unit &u) { return u.mode == Mode::Normal && u.settled; });
        const bool otherMarked = any([&unit](const Unit &u) { return u.marked && &u != &unit; });
        const bool chip = m_random.oneIn(2) && !otherMarked;
        unit.takenByMark = chip && unit.marked;
        const QString left = unplug(unit);
        settle();
        endWithTurnOrNot(QStringLiteral("reboot: %1, a turn, %2")
                             .arg(left, plug(unit, chip ? Mode::ChipBootloader : Mode::MakerBootloader,
                                             unit.port, chip ? -1 : lowestFreeNode())));
    }

    void backStep()
    {
        Unit &unit = pickUnit([](const Unit &u) { return isBootloader(u.mode) && u.settled; });
        const QString left = unplug(unit);
        settle();
        endWithTurnOrNot(QStringLiteral("back from the bootloader: %1, a turn, %2")
                             .arg(left, plug(unit, Mode::Normal, unit.port, lowestFreeNode())));
    }

    void markStep()
    {
        if constexpr (canMark) {
            Unit &unit = m_units.at(m_random.below(int(m_units.size())));
            // A mark is the device object's: without one there is nothing to mark.
            Device *device = m_discovery.warehouse.getDeviceByID(unit.identity);
            if (device) {
                unit.marked = !unit.marked;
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
    // worker's writes are all there is), or while it runs the events; with receivers that delete, a
    // device may go while the worker is in it, which a host must not allow: then this thread waits.
    void workerStep()
    {
        Unit &unit = writeTarget();
        const bool turn = m_random.oneIn(2) && m_receivers != Receivers::Delete;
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
        ++m_expectedMessages;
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
        m_usedPorts.remove(unit.port);
        if (unit.node >= 0) {
            m_usedNodes.remove(unit.node);
            m_freedNode = unit.node;
        }
        m_freedPort = unit.port;
        m_lastUnplugged = unit.label;
        unit.mode = Mode::Away;
        unit.node = -1;
        unit.plugged = {};
        unit.settled = false;
        ++m_expectedMessages;
        return description;
    }

    // Runs the events until the events object has reported every plug and unplug so far, which the
    // warehouse has then handled. A report that never comes ends the walk: nothing after it can be
    // told apart from its consequences.
    bool settle()
    {
        if (m_stopped)
            return false;
        if (!QTest::qWaitFor([this] { return m_messages.size() >= m_expectedMessages; }, 20000)) {
            broke(QStringLiteral("every plug and unplug is reported"),
                  QStringLiteral("%1 of %2 connection messages came")
                      .arg(m_messages.size())
                      .arg(m_expectedMessages));
            m_stopped = true;
            return false;
        }
        if (m_messages.size() > m_expectedMessages) {
            broke(QStringLiteral("every plug and unplug is reported once"),
                  QStringLiteral("%1 connection messages for %2 plugs and unplugs")
                      .arg(m_messages.size())
                      .arg(m_expectedMessages));
            m_expectedMessages = m_messages.size();
        }
        for (Unit &unit : m_units)
            unit.settled = true;
        return true;
    }

    void check()
    {
        checkReports();
        checkTables();
        if (std::all_of(m_units.begin(), m_units.end(), [](const Unit &u) { return u.settled; }))
            checkConnected();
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
    // where one of that name is connected.
    void checkTables()
    {
        const QList<Device *> devices = m_discovery.warehouse.connectedDevices();
        QSet<Device *> seen;
        for (Device *device : devices) {
            if (seen.contains(device))
                broke(QStringLiteral("a device is held once"),
                      QStringLiteral("%1 is in the table twice").arg(device->uniqueID()));
            seen.insert(device);
            if (m_discovery.warehouse.getDeviceByID(device->uniqueID()) != device)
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
            if (!device->isConnected())
                continue;
            const Unit *unit = unitOf(device->uniqueID());
            if (!unit || unit->mode == Mode::Away) {
                broke(QStringLiteral("a device that says it is connected is there"),
                      QStringLiteral("%1 says it is connected, and its switcher is unplugged")
                          .arg(device->uniqueID()));
                continue;
            }
            if (unit->mode == Mode::ChipBootloader) {
                if (!unit->takenByMark)
                    broke(QStringLiteral("only a marked device is taken into a chip vendor's bootloader"),
                          QStringLiteral("%1 says it is connected in a chip vendor's bootloader")
                              .arg(unit->label));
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
        if (m_receivers != Receivers::Delete)
            return;
        const QString id = device->uniqueID();
        if (m_discovery.warehouse.getDeviceByID(id) != device)
            return;
        // A new device object comes with the next arrival, without the mark.
        for (Unit &unit : m_units) {
            if (unit.identity == id)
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
        int node = 0;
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
    Random m_random;
    UsbTestbed m_testbed;
    RigTestbed m_rig{m_testbed};
    Discovery m_discovery;
    QSignalSpy m_messages{&m_discovery.events, &Events::deviceConnectionChanged};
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
    qsizetype m_expectedMessages = 0;
    Receivers m_receivers = Receivers::None;
    Kind m_lastStep = Kind::Write;
    bool m_lastTurn = true;
    int m_step = 0;
    bool m_stopped = false;
    std::map<QString, Broken> m_broken;
    QStringList m_log;
};

// One walk of the lifecycle test, from the row's seed.
template<typename Discovery, typename Device, bool canMark> void lifecycle()
{
    QFETCH(quint64, seed);
    QFETCH(int, steps);
    Walk<Discovery, Device, canMark> walk(seed, steps);
    const QString broken = walk.run();
    if (!broken.isEmpty())
        QFAIL(qPrintable(broken));
}

} // namespace Kelvara::Testbed::LifecycleScenario
