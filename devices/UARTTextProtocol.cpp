#include "UARTTextProtocol.h"

#include <QRegularExpression>

namespace Peltrax::Devices {

namespace {

const QLatin1String lineEnd("\r\n");
const QLatin1String ack("ACK\r\n");

std::optional<qint16> toSigned16(const QString &text)
{
    const std::optional<int> number = UARTTextProtocol::toNumber(text);
    return number ? std::optional<qint16>(static_cast<qint16>(*number)) : std::nullopt;
}

} // namespace

QString UARTTextProtocol::statusCommand()
{
    return QStringLiteral("STATUS\r\n");
}

QString UARTTextProtocol::edidQuery(int input)
{
    return QStringLiteral("EDID %1\r\n").arg(input);
}

QString UARTTextProtocol::hdcpQuery(int input)
{
    return QStringLiteral("HDCPCTL %1\r\n").arg(input);
}

QString UARTTextProtocol::serialNumberCommand(const QString &serialNumber)
{
    return QStringLiteral("SERIALNUM %1").arg(serialNumber);
}

bool UARTTextProtocol::isCompleteReply(const QString &text)
{
    // The ACK closes the reply whether it came in a read of its own or after the last value line.
    return text == ack || text.endsWith(QLatin1String("\nACK\r\n"));
}

QList<UARTTextProtocol::StatusLine> UARTTextProtocol::parseStatus(const QString &reply, bool *stopped)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    QList<StatusLine> lines;
    bool metMalformed = false;
    for (const QString &line : reply.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() != 2) {
            metMalformed = true;
            break;
        }
        lines.append({parts.at(0), parts.at(1)});
    }
    if (stopped != nullptr) {
        *stopped = metMalformed;
    }
    return lines;
}

std::optional<int> UARTTextProtocol::toNumber(const QString &value, int minimum, int maximum)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok, 10);
    if (!ok || number < minimum || number > maximum) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

bool UARTTextProtocol::parseMACAddress(const QString &value, std::array<quint8, 6> &mac)
{
    // Six hexadecimal fields separated by ":"; text after the sixth is ignored.
    static const QRegularExpression format(QStringLiteral("^\\s*([0-9A-Fa-f]+):\\s*([0-9A-Fa-f]+):"
                                                          "\\s*([0-9A-Fa-f]+):\\s*([0-9A-Fa-f]+):"
                                                          "\\s*([0-9A-Fa-f]+):\\s*([0-9A-Fa-f]+)"));
    const QRegularExpressionMatch match = format.match(value);
    if (!match.hasMatch()) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        // The low 8 bits are the last two digits, whatever the field's length.
        mac[i] = static_cast<quint8>(match.captured(i + 1).right(2).toUInt(nullptr, 16));
    }
    return true;
}

std::optional<std::array<qint16, 4>> UARTTextProtocol::parseIPDetail(const QString &value)
{
    // Four decimal octets: QHostAddress alone also takes "192.168.1" (as 192.168.0.1), a single
    // number or octal and hexadecimal parts, none of which is what the device means.
    static const QRegularExpression dottedQuad(
        QStringLiteral("^\\s*([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\s*$"));
    const QRegularExpressionMatch match = dottedQuad.match(value);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    std::array<qint16, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        const int octet = match.captured(i + 1).toInt();
        if (octet > 255) {
            return std::nullopt;
        }
        octets[i] = static_cast<qint16>(octet);
    }
    return octets;
}

std::optional<qint16> UARTTextProtocol::parseEDIDMode(const QString &reply)
{
    static const QRegularExpression answer(QStringLiteral("(\\w+)=(\\d+)\r\n"));
    const QRegularExpressionMatch match = answer.match(reply);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return toSigned16(match.captured(2));
}

std::optional<qint16> UARTTextProtocol::parseHDCPSetting(const QString &reply)
{
    const QStringList lines = reply.split(lineEnd);
    if (lines.size() < 2) {
        return std::nullopt;
    }
    const QStringList parts = lines.first().split(QLatin1Char('='));
    if (parts.size() < 2 || parts.first() != QLatin1String("HDCP")) {
        return std::nullopt;
    }
    return toSigned16(parts.at(1));
}

void UARTTextProtocol::parseVideoValue(const QString &value, DeviceDetail::IOVideo::VideoInfo &info)
{
    // A port without a signal has no format and no HDCP state, and says so.
    info.videoKnown = true;
    info.HDCPModeKnown = true;
    if (value.contains(QLatin1String("Unlocked"))) {
        return;
    }
    static const QRegularExpression format(QStringLiteral("(\\d+)x(\\d+)p(\\d+\\.\\d+)Hz"));
    const QStringList fields = value.split(QLatin1Char('/'));
    const QRegularExpressionMatch match = format.match(fields.first());
    if (match.hasMatch()) {
        info.width = match.captured(1).toInt();
        info.height = match.captured(2).toInt();
        info.framerate = match.captured(3).toFloat();
    }
    // A format not read, or a value without its HDCP field, is unknown: no signal is not what the
    // device said.
    info.videoKnown = match.hasMatch();
    info.HDCPModeKnown = fields.size() >= 4;
    info.HDCPMode = fields.size() >= 4 ? fields.at(3) : QString();
}

} // namespace Peltrax::Devices
