#pragma once

#include <cstddef>
#include <cstdint>

// Reads what a crash handler needs of a thread's files under /proc/PID/task/TID, where the text
// lies and allocating nothing.
class ProcTaskParser
{
public:
    struct Status
    {
        char state; // the State line's letter: R, S, D, T, Z, ...
    };

    // "status". False when its State line is missing or unreadable.
    static bool parseStatus(const char *text, size_t length, Status &status);

    // "/proc/PID/LEAF", or "/proc/PID/task/TID/LEAF" when threadId is not 0, into path, terminated
    // (cut short when path is too small).
    static void path(char *path, size_t capacity, uint32_t process, uint32_t threadId, const char *leaf);

    // "syscall" of a thread that waits in the kernel: "nr arg1 ... arg6 sp pc", or "-1 sp pc"
    // when it waits outside a system call. False for "running" and anything else.
    static bool parseSyscall(const char *text, size_t length, uint64_t &stackPointer,
                             uint64_t &instructionPointer);
};
