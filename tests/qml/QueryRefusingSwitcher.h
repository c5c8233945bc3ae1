#pragma once

#include "JuniperEmulator.h"

#include <QStringList>

#include <mutex>

// The emulated room switcher, refusing with a NACK the text commands it is told to refuse (a query
// such as "EDID 1\r\n", line end included) and running every other one.
class QueryRefusingSwitcher : public KelvaraRig::JuniperEmulator
{
public:
    void setRefused(const QStringList &commands)
    {
        const std::lock_guard lock(m_refusedMutex);
        m_refused = commands;
    }

protected:
    QString run(KelvaraRig::EmulatedHidDevice &device, const QString &command) override
    {
        {
            const std::lock_guard lock(m_refusedMutex);
            if (m_refused.contains(command))
                return QStringLiteral("NACK\r\n");
        }
        return JuniperEmulator::run(device, command);
    }

private:
    std::mutex m_refusedMutex;
    QStringList m_refused;
};
