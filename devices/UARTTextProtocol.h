#pragma once

#include "CorvaneExport.h"
#include "IOVideo.h"

#include <QList>
#include <QString>

#include <array>
#include <limits>
#include <optional>

namespace Peltrax::Devices {

// The room switcher's text protocol over the HID UART: commands end with "\r\n", replies are lines
// ended by "\r\n" and closed by "ACK\r\n". Pure functions over texts, so they run on any thread.
class CORVANE_EXPORT UARTTextProtocol
{
public:
    // Every exchange of the room switcher reads with this many UART reads per chunk.
    static constexpr unsigned int READS_PER_CHUNK = 50;

    struct StatusLine
    {
        QString key;
        QString value;
    };

    static QString statusCommand();
    // input: 0 room PC, 1 laptop USB-C, 2 laptop HDMI.
    static QString edidQuery(int input);
    static QString hdcpQuery(int input);
    static QString serialNumberCommand(const QString &serialNumber);
    // A reply is complete once the collected text ends with "ACK\r\n".
    static bool isCompleteReply(const QString &text);

    // The key=value lines of a STATUS reply, up to the first line that is not exactly one key and one
    // value (the closing ACK among them); *stopped tells whether such a line was met.
    static QList<StatusLine> parseStatus(const QString &reply, bool *stopped = nullptr);
    // Base-10 number of a value within minimum and maximum (the signed 16-bit range unless told);
    // nothing for text that is no number or a number outside them.
    static std::optional<int> toNumber(const QString &value, int minimum = std::numeric_limits<qint16>::min(),
                                       int maximum = std::numeric_limits<qint16>::max());
    // "%x:%x:%x:%x:%x:%x"; false (mac untouched) unless all six fields read.
    static bool parseMACAddress(const QString &value, std::array<quint8, 6> &mac);
    // Four octets of an IPv4 text in dotted decimal, most significant first; nothing for anything
    // else.
    static std::optional<std::array<qint16, 4>> parseIPDetail(const QString &value);
    // Digits of the first "word=digits\r\n" in an EDID query reply; nothing when there is none or
    // its number does not fit 16 bits.
    static std::optional<qint16> parseEDIDMode(const QString &reply);
    // Number after "HDCP=" on the first line of an HDCPCTL query reply; nothing when there is no such
    // line or its number does not fit 16 bits.
    static std::optional<qint16> parseHDCPSetting(const QString &reply);
    // Size, rate and HDCP text of a video port value into info, and whether each could be read; an
    // "Unlocked" value leaves them and counts as read.
    static void parseVideoValue(const QString &value, DeviceDetail::IOVideo::VideoInfo &info);
};

} // namespace Peltrax::Devices
