#pragma once

#include "CorvaneExport.h"

#include <QtGlobal>

#include <array>

namespace Peltrax::HIDProtocol {

// One 64-byte report of an exchange. Request: report ID 0, sequence, command bytes (command, length,
// arguments), zeros. Reply: report ID, sequence echo, command echo, non-zero length, status, data.
class CORVANE_EXPORT HIDDeviceReport
{
public:
    static constexpr int SIZE = 64;
    static constexpr int MAX_COMMAND_BYTES = 62;
    static constexpr int MAX_RESULT_BYTES = 59;

    enum Offset : int
    {
        REPORT_ID = 0,
        SEQUENCE = 1,
        COMMAND = 2,
        LENGTH = 3,
        STATUS = 4,
        DATA = 5
    };

    enum Status : int
    {
        DONE = 0,
        BUSY = 1
    };

    HIDDeviceReport();
    // count is clipped to MAX_COMMAND_BYTES.
    static HIDDeviceReport request(quint8 sequence, const quint8 *commandBytes, int count);

    quint8 *data() { return m_bytes.data(); }
    const quint8 *data() const { return m_bytes.data(); }
    quint8 operator[](int index) const { return m_bytes[index]; }

    // The reply check: sequence and command echoed, length byte not zero.
    bool answers(const HIDDeviceReport &request) const;
    int status() const { return m_bytes[STATUS]; }
    const quint8 *result() const { return m_bytes.data() + DATA; }

private:
    std::array<quint8, SIZE> m_bytes;
};

} // namespace Peltrax::HIDProtocol
