#include "HIDDeviceReport.h"

#include <algorithm>

namespace Peltrax::HIDProtocol {

HIDDeviceReport::HIDDeviceReport()
{
    m_bytes.fill(0);
}

HIDDeviceReport HIDDeviceReport::request(quint8 sequence, const quint8 *commandBytes, int count)
{
    HIDDeviceReport report;
    report.m_bytes[SEQUENCE] = sequence;
    count = std::clamp(count, 0, MAX_COMMAND_BYTES);
    std::copy_n(commandBytes, count, report.m_bytes.begin() + COMMAND);
    return report;
}

bool HIDDeviceReport::answers(const HIDDeviceReport &request) const
{
    return m_bytes[SEQUENCE] == request.m_bytes[SEQUENCE] && m_bytes[COMMAND] == request.m_bytes[COMMAND] &&
           m_bytes[LENGTH] != 0;
}

} // namespace Peltrax::HIDProtocol
