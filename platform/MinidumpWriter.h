#pragma once

#include "MinidumpFormat.h"

#include <cstdint>
#include <sys/types.h>

// Writes a minidump (MDMP) of a crashed process, from a helper process or from the crash handler
// itself: header and stream directory, system info, every thread with its registers and stack
// memory (the crashing one first, named as the exception's thread; the others as
// ThreadContextCollector finds them, at most 256 threads in all), the module list (from the
// process's maps, with each ELF's build ID), the exception record carrying the signal, the process
// ID and the raw memory map. Memory is read from the crashed process, so the helper may hold a copy
// of it as it was when it started. Only async-signal-safe calls are made and no memory is
// allocated: every buffer is static, so only one thread may write, and only once.
class MinidumpWriter
{
public:
    struct Crash
    {
        pid_t process;
        uint32_t threadId;
        int signal;
        int code;         // the signal's si_code
        uint64_t address; // its si_addr
        Minidump::ContextAmd64 context;
    };

    // Collects what is unsafe or slow to ask for in a signal handler (processor count, kernel
    // release). Call once before the first write.
    static void prepare();

    static bool write(int fd, const Crash &crash);
};
