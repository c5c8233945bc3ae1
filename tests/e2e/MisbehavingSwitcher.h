#pragma once

#include "EmulatedHidDevice.h"
#include "FallingSilentSwitcher.h"
#include "Fault.h"

#include <QByteArray>
#include <QList>

#include <memory>

// What a switcher does wrong, as real ones do: its text side falls silent from a command on while
// its USB side stays up (a hung firmware, or a switcher back before its main processor answers), or
// it answers every report busy.
struct Misbehaviour
{
    const char *name;
    // The text from which on it answers no text; null: it answers busy for ever.
    const char *silentFrom;
};

inline const Misbehaviour misbehaviours[] = {{"silent from STATUS on", "STATUS"},
                                             {"silent from its port queries on", "EDID"},
                                             {"busy for ever", nullptr}};

// A switcher of the rig that misbehaves on cue, and tells when it holds an exchange of the program:
// its misbehaviour has taken hold of one, and the program has given up on one since (closed the
// handle and opened it again).
struct MisbehavingSwitcher
{
    std::shared_ptr<FallingSilentSwitcher> emulator = std::make_shared<FallingSilentSwitcher>();
    std::shared_ptr<KelvaraRig::EmulatedHidDevice> hid;
    const Misbehaviour *doing = nullptr;
    int reportsBefore = 0;
    int openedBefore = -1;

    void begin(const Misbehaviour &misbehaviour)
    {
        doing = &misbehaviour;
        hid->clearLog();
        rearm();
        if (misbehaviour.silentFrom)
            emulator->fallSilentFrom(QLatin1String(misbehaviour.silentFrom));
        else
            hid->injectFault(KelvaraRig::Fault::Busy, 1 << 30);
    }
    void end()
    {
        doing = nullptr;
        emulator->answerAgain(*hid);
    }
    // From here on, a new hold.
    void rearm()
    {
        reportsBefore = hid->receivedCount();
        openedBefore = -1;
    }
    bool tookHold() const
    {
        return doing && (doing->silentFrom ? emulator->isSilent() : hid->receivedCount() > reportsBefore);
    }
    bool holds()
    {
        if (!tookHold())
            return false;
        if (openedBefore < 0)
            openedBefore = hid->openCount();
        return hid->openCount() > openedBefore;
    }
    // A command whose text went out in a report, and a details read begun after it (its UART clear).
    bool readAgainAfter(const char *command) const
    {
        const QList<QByteArray> reports = hid->receivedReports();
        bool sent = false;
        for (const QByteArray &report : reports) {
            const quint8 kind = report.size() > 2 ? quint8(report[2]) : 0;
            sent = sent || (kind == 0x0A && report.contains(command));
            if (sent && kind == 0x15)
                return true;
        }
        return false;
    }
};
