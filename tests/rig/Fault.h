#pragma once

namespace KelvaraRig {

// Faults a test can inject into an emulated device (EmulatedHidDevice::injectFault).
enum class Fault
{
    Busy,        // reply with status 1 without executing (the report must come again)
    NoReply,     // execute, but the reply never arrives
    BadEcho,     // reply with a sequence byte that does not match
    ZeroLength,  // reply with a zero length byte
    ErrorStatus, // execute nothing, reply with the status given as the fault's value
    OpenFailure, // hid_open_path fails
    UnplugAfter  // serve the next count reports, then leave the bus (the next write fails)
};

} // namespace KelvaraRig
