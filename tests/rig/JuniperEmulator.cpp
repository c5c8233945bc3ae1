/*
 * Emulates a device driven by text lines over a UART channel inside the report protocol: command
 * 0x0A collects text chunks and runs the line on a chunk of length 0, 0x0B hands out queued reply
 * bytes in 50-byte reads, 0x15 drops unread output, and other commands go to the base protocol.
 * run and applySetting read and update a STATUS table of key/value pairs plus EDID and HDCP tables
 * for inputs 0 to 2. queueReply splits each reply into segments that decide how many bytes each
 * read may deliver. With transaction checking on, UART commands from a second thread inside
 * another thread's transaction are counted and passed to a hook.
 */
#include "JuniperEmulator.h"

#include "DetachedCopy.h"
#include "EmulatedHidDevice.h"

namespace KelvaraRig {

namespace {

constexpr int uartReadLength = 50;
const QByteArray lineEnd("\r\n");

// Setting commands of one argument and the STATUS key that reports them back.
const QList<QPair<QString, QString>> &singleSettings()
{
    // Each command maps to the STATUS key of the same name, so a one-argument setting overwrites
    // that key verbatim; e.g. VOUT 1 makes STATUS report VOUT=1.
    static const QList<QPair<QString, QString>> settings = {{"OPMODE", "OPMODE"},
                                                            {"DISPLAYSWMODE", "DISPLAYSWMODE"},
                                                            {"SHARESWMODE", "SHARESWMODE"},
                                                            {"USBHOSTSWMODE", "USBHOSTSWMODE"},
                                                            {"USBHOST", "USBHOST"},
                                                            {"USBC4K60EN", "USBC4K60EN"},
                                                            {"DISPLAYSRC", "DISPLAYSRC"},
                                                            {"SHARESRC", "SHARESRC"},
                                                            {"AUTOHDMICECPWR", "AUTOHDMICECPWR"},
                                                            {"TELNETEN", "TELNETEN"},
                                                            {"HTTPEN", "HTTPEN"},
                                                            {"BAUDRATE", "BAUDRATE"},
                                                            {"VOUT", "VOUT"}};
    return settings;
}

} // namespace

JuniperEmulator::JuniperEmulator()
{
    // The order of this list is the order of the STATUS lines.
    m_status = {{"MAJOR", "1"},
                {"MINOR", "4"},
                {"MAC", "00:1a:2B:3c:4D:5e"},
                {"DHCP", "0"},
                {"IP", "192.168.1.20"},
                {"SUBNET", "255.255.255.0"},
                {"GATEWAY", "192.168.1.1"},
                {"OPMODE", "0"},
                {"USBHOST", "0"},
                {"DISPLAYSRC", "0"},
                {"SHARESRC", "1"},
                {"USBHOSTSWMODE", "0"},
                {"DISPLAYSWMODE", "1"},
                {"SHARESWMODE", "2"},
                {"USBC4K60EN", "1"},
                {"LAPTOP-USBC", "3840x2160p60.00Hz/RGB/8bit/HDCP2.2"},
                {"LAPTOP-HDMI", "Unlocked"},
                {"ROOMPC", "1920x1080p59.94Hz/YUV444/8bit/HDCP1.4"},
                {"DISPLAY-OUT", "3840x2160p60.00Hz/RGB/8bit/HDCP2.2"},
                {"SHARE-OUT", "1280x720p50.00Hz/RGB/8bit/None"},
                {"TELNETEN", "1"},
                {"HTTPEN", "0"},
                {"GPI1FUNCTION", "1"},
                {"GPI2FUNCTION", "3"},
                {"VOUT", "2"},
                {"BAUDRATE", "3"},
                {"USBDEVEN0", "7"},
                {"USBDEVEN1", "5"},
                {"USBDEVEN2", "3"},
                {"USBDEVEN3", "0"},
                {"AUTOHDMICECPWR", "1"}};
    m_edid[0] = 6;
    m_edid[1] = 2;
    m_edid[2] = 0;
    m_hdcp[0] = 1;
    m_hdcp[1] = 2;
    m_hdcp[2] = 3;
    // USB-controller version 3.12, initialised (register 4 bit 0x02), board revision 2.
    setUsbControllerRegister(0, 3);
    setUsbControllerRegister(1, 12);
    setUsbControllerRegister(4, 0x02);
    setUsbControllerRegister(5, 2);
}

void JuniperEmulator::setStatusValue(const QString &key, const QString &value)
{
    std::lock_guard lock(m_stateMutex);
    for (auto &entry : m_status) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    // A key not yet present is added at the end, so it appears last in the next STATUS reply.
    m_status.append({key, value});
}

QString JuniperEmulator::statusValue(const QString &key) const
{
    std::lock_guard lock(m_stateMutex);
    for (const auto &entry : m_status) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return {};
}

void JuniperEmulator::removeStatusKey(const QString &key)
{
    std::lock_guard lock(m_stateMutex);
    m_status.removeIf([&key](const QPair<QString, QString> &entry) { return entry.first == key; });
}

QString JuniperEmulator::statusReply() const
{
    std::lock_guard lock(m_stateMutex);
    // A non-empty override replaces the whole reply, ACK included; setting it empty restores the
    // built reply.
    if (!m_statusOverride.isEmpty()) {
        return m_statusOverride;
    }
    QString reply;
    for (const auto &entry : m_status) {
        // Each pair becomes one KEY=value line ending in CR LF, then an ACK line follows; e.g. two
        // entries give three lines.
        reply += entry.first + QLatin1Char('=') + entry.second + QLatin1String("\r\n");
    }
    return reply + QLatin1String("ACK\r\n");
}

void JuniperEmulator::setStatusReplyOverride(const QString &reply)
{
    std::lock_guard lock(m_stateMutex);
    m_statusOverride = reply;
}

void JuniperEmulator::setEdidMode(int input, int mode)
{
    std::lock_guard lock(m_stateMutex);
    m_edid[input] = mode;
}

int JuniperEmulator::edidMode(int input) const
{
    std::lock_guard lock(m_stateMutex);
    return m_edid[input];
}

void JuniperEmulator::setHdcpSetting(int input, int setting)
{
    std::lock_guard lock(m_stateMutex);
    m_hdcp[input] = setting;
}

int JuniperEmulator::hdcpSetting(int input) const
{
    std::lock_guard lock(m_stateMutex);
    return m_hdcp[input];
}

void JuniperEmulator::setSegmentation(Segmentation segmentation)
{
    std::lock_guard lock(m_stateMutex);
    m_segmentation = segmentation;
}

void JuniperEmulator::scriptNextReplyBoundaries(const QList<int> &sizes)
{
    std::lock_guard lock(m_stateMutex);
    m_scriptedBoundaries = sizes;
}

void JuniperEmulator::setSilentReads(int count)
{
    std::lock_guard lock(m_stateMutex);
    // Each such read returns 50 zero bytes and takes nothing from the output.
    m_silentReads = count;
}

void JuniperEmulator::setMuted(bool muted)
{
    std::lock_guard lock(m_stateMutex);
    // While muted, lines still run and change state, but their replies are never queued.
    m_muted = muted;
}

QStringList JuniperEmulator::receivedCommands() const
{
    std::lock_guard lock(m_stateMutex);
    return detachedCopy(m_commands);
}

void JuniperEmulator::setTransactionCheck(bool enabled)
{
    std::lock_guard lock(m_stateMutex);
    m_checkTransactions = enabled;
    m_transaction = Transaction::None;
}

int JuniperEmulator::transactionViolations() const
{
    std::lock_guard lock(m_stateMutex);
    return m_violations;
}

void JuniperEmulator::setViolationHook(std::function<void(const QString &)> hook)
{
    std::lock_guard lock(m_stateMutex);
    m_hook = std::move(hook);
}

int JuniperEmulator::handleCommand(EmulatedHidDevice &device, const QByteArray &b, QByteArray &result)
{
    const quint8 command = at(b, 0);
    if (m_checkTransactions) {
        checkTransaction(command);
    }
    switch (command) {
    case 0x15:
        m_output.clear();
        m_segments.clear();
        return 0;
    case 0x0A: {
        // Byte 1 is the chunk length and the chunk starts at byte 6; a non-zero length only
        // appends, and length 0 ends the line.
        const int length = at(b, 1);
        if (length > 0) {
            m_incoming += b.mid(6, length);
            return 0;
        }
        const QString text = QString::fromLatin1(m_incoming);
        m_incoming.clear();
        m_commands.append(text);
        // Every completed line is recorded before it runs, even an empty or unknown one.
        const QString reply = run(device, text);
        if (!m_muted && !reply.isEmpty()) {
            queueReply(reply);
        }
        // A write that opened its own transaction ends once its line has run; a line inside a
        // query transaction leaves it open for the reads.
        if (m_checkTransactions && m_transaction == Transaction::WriteOnly) {
            m_transaction = Transaction::None;
        }
        return 0;
    }
    case 0x0B: {
        // Every read answers 50 bytes, zero-padded after the bytes taken.
        result = QByteArray(uartReadLength, '\0');
        if (m_silentReads > 0) {
            --m_silentReads;
            return 0;
        }
        // With no segment queued, take stays 0 and the read returns only zeros.
        int take = 0;
        if (!m_segments.empty()) {
            // A read takes at most 50 bytes, the rest of the front segment and what output
            // remains; e.g. segments 8 and 40 give a read of 8, then one of 40, though 48 would
            // fit at once.
            take = std::min({uartReadLength, m_segments.front(), int(m_output.size())});
            m_segments.front() -= take;
            if (m_segments.front() <= 0) {
                m_segments.pop_front();
            }
        }
        result.replace(0, take, m_output.left(take));
        m_output.remove(0, take);
        // A query transaction ends with the read that empties the output, not with a silent or
        // empty read.
        if (m_checkTransactions && m_transaction == Transaction::Query && take > 0 && m_output.isEmpty()) {
            m_transaction = Transaction::None;
        }
        return 0;
    }
    default:
        return ReportProtocolPersonality::handleCommand(device, b, result);
    }
}

QString JuniperEmulator::run(EmulatedHidDevice &, const QString &command)
{
    QString line = command;
    // A trailing CR LF is removed and words are split on single spaces, so doubled spaces yield
    // empty words.
    if (line.endsWith(QLatin1String("\r\n"))) {
        line.chop(2);
    }
    const QStringList words = line.split(QLatin1Char(' '));
    const QString keyword = words.value(0);
    const QString ack = QStringLiteral("ACK\r\n");
    // STATUS matches only as the whole line; with arguments it falls through to applySetting and
    // gets NACK.
    if (line == QLatin1String("STATUS")) {
        return statusReply();
    }
    if ((keyword == QLatin1String("EDID") || keyword == QLatin1String("HDCPCTL")) && words.size() >= 2) {
        bool ok = false;
        const int input = words.at(1).toInt(&ok);
        // An input that is not a number or lies outside 0 to 2 is refused before a table is
        // indexed.
        if (!ok || input < 0 || input > 2) {
            return QStringLiteral("NACK\r\n");
        }
        int *table = keyword == QLatin1String("EDID") ? m_edid : m_hdcp;
        // Two words query the value, e.g. HDCPCTL 1 with setting 2 answers HDCP=2 and an ACK line;
        // a third word sets it and further words are ignored.
        if (words.size() == 2) {
            const QString name =
                keyword == QLatin1String("EDID") ? QStringLiteral("EDID") : QStringLiteral("HDCP");
            return QStringLiteral("%1=%2\r\n").arg(name).arg(table[input]) + ack;
        }
        table[input] = words.at(2).toInt();
        return ack;
    }
    return applySetting(words);
}

QString JuniperEmulator::applySetting(const QStringList &words)
{
    const QString ack = QStringLiteral("ACK\r\n");
    const QString nack = QStringLiteral("NACK\r\n");
    const QString keyword = words.value(0);
    for (const auto &setting : singleSettings()) {
        if (keyword == setting.first) {
            // A known setting with no argument or more than one is refused and the table stays
            // unchanged.
            if (words.size() != 2) {
                return nack;
            }
            setStatusValue(setting.second, words.at(1));
            return ack;
        }
    }
    if (keyword == QLatin1String("USBDEVEN") && words.size() == 3) {
        // USBDEVEN 2 4 sets key USBDEVEN2 to 4; GPICFG below uses its second and fourth words and
        // ignores the third.
        setStatusValue(QStringLiteral("USBDEVEN") + words.at(1), words.at(2));
        return ack;
    }
    if (keyword == QLatin1String("GPICFG") && words.size() == 4) {
        setStatusValue(QStringLiteral("GPI%1FUNCTION").arg(words.at(1)), words.at(3));
        return ack;
    }
    // NETWORK dhcp turns DHCP on and keeps the stored addresses; NETWORK static needs exactly
    // address, mask and gateway and turns DHCP off.
    if (keyword == QLatin1String("NETWORK") && words.value(1) == QLatin1String("dhcp")) {
        setStatusValue(QStringLiteral("DHCP"), QStringLiteral("1"));
        return ack;
    }
    if (keyword == QLatin1String("NETWORK") && words.value(1) == QLatin1String("static") &&
        words.size() == 5) {
        setStatusValue(QStringLiteral("DHCP"), QStringLiteral("0"));
        setStatusValue(QStringLiteral("IP"), words.at(2));
        setStatusValue(QStringLiteral("SUBNET"), words.at(3));
        setStatusValue(QStringLiteral("GATEWAY"), words.at(4));
        return ack;
    }
    static const QStringList accepted = {"SERIALNUM", "HOSTNAME",   "REBOOT",        "RSTR",   "CECPOWER",
                                         "CECVOLUP",  "CECVOLDOWN", "CECTOGGLEMUTE", "EDIDUSR"};
    // These keywords are acknowledged without any change of state; any other gets NACK.
    return accepted.contains(keyword) ? ack : nack;
}

void JuniperEmulator::queueReply(const QString &reply)
{
    const QByteArray bytes = reply.toLatin1();
    m_output += bytes;
    int remaining = int(bytes.size());
    // Scripted sizes are used in order until the reply is covered; e.g. sizes 4 and 100 on a
    // 10-byte reply give segments 4 and 6, and a reply longer than their sum keeps the rest as one
    // final segment.
    if (!m_scriptedBoundaries.isEmpty()) {
        for (int size : std::as_const(m_scriptedBoundaries)) {
            if (remaining <= 0) {
                break;
            }
            const int piece = std::min(size, remaining);
            m_segments.push_back(piece);
            remaining -= piece;
        }
        m_scriptedBoundaries.clear();
    } else if (m_segmentation == Segmentation::PerLine) {
        qsizetype start = 0;
        while (start < bytes.size()) {
            // Each segment ends just after a LF, or at the reply's end if it has none; e.g. A=1 CR
            // LF ACK CR LF gives 5 and 5.
            qsizetype end = bytes.indexOf('\n', start);
            end = end < 0 ? bytes.size() : end + 1;
            m_segments.push_back(int(end - start));
            remaining -= int(end - start);
            start = end;
        }
    }
    if (remaining > 0) {
        m_segments.push_back(remaining);
    }
}

void JuniperEmulator::checkTransaction(quint8 command)
{
    const Qt::HANDLE thread = QThread::currentThreadId();
    // A transaction belongs to the thread that opened it; a command from another thread while one
    // is open is a violation, and the command still runs.
    const bool foreign = m_transaction != Transaction::None && m_owner != thread;
    switch (command) {
    case 0x15:
        if (foreign) {
            violation(QStringLiteral("UART clear inside another thread's transaction"));
        }
        // A clear always opens a query transaction for the calling thread, taking it over even
        // after a violation.
        m_transaction = Transaction::Query;
        m_owner = thread;
        break;
    case 0x0A:
        if (foreign) {
            violation(QStringLiteral("UART write inside another thread's transaction"));
        } else if (m_transaction == Transaction::None) {
            m_transaction = Transaction::WriteOnly;
            m_owner = thread;
        }
        break;
    case 0x0B:
        if (foreign) {
            violation(QStringLiteral("UART read inside another thread's transaction"));
        }
        break;
    default:
        break;
    }
}

void JuniperEmulator::violation(const QString &what)
{
    // The count grows even when no hook is set.
    ++m_violations;
    if (m_hook) {
        m_hook(what);
    }
}

} // namespace KelvaraRig
