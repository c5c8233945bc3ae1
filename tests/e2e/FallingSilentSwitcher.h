#pragma once

#include "EmulatedHidDevice.h"
#include "Fault.h"
#include "JuniperEmulator.h"

#include <QString>

#include <mutex>

// A room switcher that hangs on cue: from the first text command that starts with the given text
// on, none of its UART reads (report 0x0B) gets a reply, until it answers again.
class FallingSilentSwitcher : public KelvaraRig::JuniperEmulator
{
public:
    void fallSilentFrom(const QString &command)
    {
        std::lock_guard lock(m_mutex);
        m_from = command;
        m_silent = false;
    }
    void answerAgain(KelvaraRig::EmulatedHidDevice &device)
    {
        std::lock_guard lock(m_mutex);
        m_from.clear();
        m_silent = false;
        device.clearFaults();
    }
    bool isSilent() const
    {
        std::lock_guard lock(m_mutex);
        return m_silent;
    }

protected:
    QString run(KelvaraRig::EmulatedHidDevice &device, const QString &command) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_silent && !m_from.isEmpty() && command.startsWith(m_from)) {
                m_silent = true;
                device.injectFault(KelvaraRig::Fault::NoReply, 100000, 0, 0x0B);
            }
            if (m_silent)
                return {};
        }
        return JuniperEmulator::run(device, command);
    }

private:
    mutable std::mutex m_mutex;
    QString m_from;
    bool m_silent = false;
};
