// The STATUS reply and query parsers fed arbitrary device text.

#include "UARTTextProtocol.h"

#include <cstddef>
#include <cstdint>

using Peltrax::Devices::UARTTextProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Invalid UTF-8 becomes replacement characters, so every input reaches the parsers as text.
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    bool stopped = false;
    // Every value parser runs on every parsed line and the results are discarded; only crashes and
    // sanitizer findings count.
    for (const auto &line : UARTTextProtocol::parseStatus(reply, &stopped)) {
        UARTTextProtocol::toNumber(line.value);
        // A fresh, zeroed buffer for each line, so one line's partial parse cannot feed the next.
        std::array<quint8, 6> mac{};
        UARTTextProtocol::parseMACAddress(line.value, mac);
        UARTTextProtocol::parseIPDetail(line.value);
        Peltrax::DeviceDetail::IOVideo::VideoInfo info;
        UARTTextProtocol::parseVideoValue(line.value, info);
    }
    // The whole reply, not each line, goes through these parsers.
    UARTTextProtocol::parseEDIDMode(reply);
    UARTTextProtocol::parseHDCPSetting(reply);
    UARTTextProtocol::isCompleteReply(reply);
    return 0;
}
