#pragma once

#include "ReportProtocolPersonality.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>

#include <deque>
#include <functional>

namespace KelvaraRig {

// The room switcher: the report protocol plus its UART text path. Text arrives in 0x0A chunks and is
// run when the empty chunk closes it; the reply waits in the UART output, read 50 bytes at a time
// with 0x0B and emptied by 0x15. STATUS reports the state that the setting commands change; "EDID n"
// and "HDCPCTL n" query one input (0 room PC, 1 laptop USB-C, 2 laptop HDMI).
class JuniperEmulator : public ReportProtocolPersonality
{
public:
    // How a reply becomes readable: each line on its own (a device that answers line by line), or
    // the whole reply at once (a read may then carry a value line and the ACK together).
    enum class Segmentation
    {
        PerLine,
        Burst
    };

    JuniperEmulator();

    // STATUS state, in the order the device reports it.
    void setStatusValue(const QString &key, const QString &value);
    QString statusValue(const QString &key) const;
    void removeStatusKey(const QString &key);
    QString statusReply() const;
    // Replaces the whole STATUS reply text (for malformed replies); empty restores the normal one.
    void setStatusReplyOverride(const QString &reply);
    void setEdidMode(int input, int mode);
    int edidMode(int input) const;
    void setHdcpSetting(int input, int setting);
    int hdcpSetting(int input) const;

    void setSegmentation(Segmentation segmentation);
    // The next reply is readable in pieces of exactly these sizes (the last piece takes the rest).
    void scriptNextReplyBoundaries(const QList<int> &sizes);
    // The next count UART reads return no text (the device is still working).
    void setSilentReads(int count);
    // No text command gets any reply.
    void setMuted(bool muted);

    // Every text run by the device, as it arrived (line end included).
    QStringList receivedCommands() const;

    // No two text transactions may interleave: from a clear (0x15) until the reply's ACK is read, or
    // from a first write chunk until the closing empty chunk of a write-only command, every report
    // must come from the thread that began it. Violations are counted and passed to the hook.
    void setTransactionCheck(bool enabled);
    int transactionViolations() const;
    void setViolationHook(std::function<void(const QString &)> hook);

protected:
    int handleCommand(EmulatedHidDevice &device, const QByteArray &commandBytes, QByteArray &result) override;
    // The reply to one text command (line end included in the command when it was sent). Override to
    // give a test device commands of its own; the state lock is held.
    virtual QString run(EmulatedHidDevice &device, const QString &command);

private:
    QString applySetting(const QStringList &words);
    void queueReply(const QString &reply);
    void checkTransaction(quint8 command);
    void violation(const QString &what);

    QList<QPair<QString, QString>> m_status;
    QString m_statusOverride;
    int m_edid[3] = {0, 0, 0};
    int m_hdcp[3] = {3, 3, 3};
    QByteArray m_incoming;
    QByteArray m_output;
    std::deque<int> m_segments;
    QList<int> m_scriptedBoundaries;
    Segmentation m_segmentation = Segmentation::PerLine;
    int m_silentReads = 0;
    bool m_muted = false;
    QStringList m_commands;

    enum class Transaction
    {
        None,
        Query,    // began with a clear: ends when the reply's ACK has been read
        WriteOnly // began with a write chunk: ends with the closing empty chunk
    };
    bool m_checkTransactions = false;
    Transaction m_transaction = Transaction::None;
    Qt::HANDLE m_owner = nullptr;
    int m_violations = 0;
    std::function<void(const QString &)> m_hook;
};

} // namespace KelvaraRig
