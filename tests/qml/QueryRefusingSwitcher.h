#pragma once

#include "JuniperEmulator.h"

#include <QHash>
#include <QStringList>

#include <mutex>

// The emulated room switcher, refusing with a NACK the text commands it is told to refuse (a query
// such as "EDID 1\r\n", line end included), or answering them with a reply it is given, and running
// every other one.
class QueryRefusingSwitcher : public KelvaraRig::JuniperEmulator
{
public:
    void setRefused(const QStringList &commands)
    {
        for (const QString &command : commands)
            setAnswer(command, QStringLiteral("NACK\r\n"));
    }

    // An empty reply runs the command again.
    void setAnswer(const QString &command, const QString &reply)
    {
        const std::lock_guard lock(m_answersMutex);
        if (reply.isEmpty())
            m_answers.remove(command);
        else
            m_answers.insert(command, reply);
    }

protected:
    QString run(KelvaraRig::EmulatedHidDevice &device, const QString &command) override
    {
        {
            const std::lock_guard lock(m_answersMutex);
            const auto answer = m_answers.constFind(command);
            if (answer != m_answers.constEnd())
                return *answer;
        }
        return JuniperEmulator::run(device, command);
    }

private:
    std::mutex m_answersMutex;
    QHash<QString, QString> m_answers;
};
