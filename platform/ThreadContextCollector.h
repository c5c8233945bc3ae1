#pragma once

#include "MinidumpFormat.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// The registers of a crashed process's threads, gathered by a helper process that the crash handler
// starts (ptrace cannot attach to a thread of one's own process). The helper attaches to each thread
// but the crashing one and stops it, whether it blocks every signal or runs; reads its general and
// floating-point registers; and leaves it stopped until the helper ends, so that its stack stays as
// it was while the dump is written. A thread that crashed too, while another one handles the crash,
// is recorded with the context of its own crash. One that cannot be stopped within a bounded time
// is recorded with what the kernel shows of it while it waits (its stack and instruction pointers),
// or left out when it shows nothing. Only async-signal-safe calls are made and nothing is allocated.
class ThreadContextCollector
{
public:
    struct Thread
    {
        uint32_t threadId;
        Minidump::ContextAmd64 context;
    };

    // Maps the records that a crashing thread shares with the helper. Call once before a crash.
    static void prepare();

    // Stops every thread of process but skipped, and returns how many were recorded into threads,
    // in the kernel's order, at most capacity. The stopped threads stay stopped until the calling
    // process ends. Call it once, from the helper; called from the crashed process itself, it stops
    // none (ptrace attaches to no thread of its own process) and each holds what the kernel shows.
    static size_t collect(pid_t process, uint32_t skipped, Thread *threads, size_t capacity);

    // For a thread that crashes while another one handles the crash: records the context of its
    // own crash, where collect finds it, then waits for the end of the process.
    [[noreturn]] static void recordAndWait(const void *userContext);

    // The context of a signal handler's interrupted thread, in the dump's form.
    static void fillContext(const void *userContext, Minidump::ContextAmd64 &context);
};
