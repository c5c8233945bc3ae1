/*
 * Builds and checks reports in ReportFrame's layout.
 */
#include "ReportFrame.h"

#include <algorithm>

namespace Kelvara::DeviceLogic::ReportFrame {

void buildRequest(quint8 *report, quint8 sequence, const quint8 *commandBytes, int count)
{
    std::fill_n(report, SIZE, quint8(0));
    report[SEQUENCE] = sequence;
    // Clamping keeps the copy inside the report: count 70 copies 62 bytes into bytes 2 to 63, and
    // a negative count copies none.
    std::copy_n(commandBytes, std::clamp(count, 0, MAX_COMMAND_BYTES), report + COMMAND);
}

bool answers(const quint8 *reply, const quint8 *request)
{
    return reply[SEQUENCE] == request[SEQUENCE] && reply[COMMAND] == request[COMMAND] && reply[LENGTH] != 0;
}

} // namespace Kelvara::DeviceLogic::ReportFrame
