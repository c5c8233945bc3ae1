/*
 * Builds and checks 64-byte exchange reports by handing the report's own byte array to
 * ReportFrame, which does the framing and the reply check.
 */
#include "HIDDeviceReport.h"

#include "ReportFrame.h"

namespace Peltrax::HIDProtocol {

HIDDeviceReport::HIDDeviceReport()
{
    // Zeroed first, so every byte past the command bytes of a request stays zero.
    m_bytes.fill(0);
}

HIDDeviceReport HIDDeviceReport::request(quint8 sequence, const quint8 *commandBytes, int count)
{
    HIDDeviceReport report;
    Kelvara::DeviceLogic::ReportFrame::buildRequest(report.m_bytes.data(), sequence, commandBytes, count);
    return report;
}

bool HIDDeviceReport::answers(const HIDDeviceReport &request) const
{
    return Kelvara::DeviceLogic::ReportFrame::answers(m_bytes.data(), request.m_bytes.data());
}

} // namespace Peltrax::HIDProtocol
