#pragma once

#include <csignal>
#include <cstdint>

// Writes a minidump (MDMP) of the process from inside a signal handler: header and stream
// directory, system info, every thread with its registers and stack memory (the calling one first,
// named as the exception's thread; the others as ThreadContextCollector finds them), the module list
// (from /proc/self/maps, with each ELF's build ID), the exception record carrying the signal, the
// process ID and the raw memory map. Only async-signal-safe calls are made and no memory is
// allocated: every buffer is static, so only one thread may write, and only once.
class MinidumpWriter
{
public:
    // Collects what is unsafe or slow to ask for in a signal handler (processor count, kernel
    // release). Call once before the first write.
    static void prepare();

    static bool write(int fd, int signal, const siginfo_t *info, const void *userContext);
};
