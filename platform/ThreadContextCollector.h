#pragma once

#include "MinidumpFormat.h"

#include <cstddef>
#include <cstdint>

// The registers of the process's other threads, gathered from inside a crash handler. Each thread
// is asked by a signal (tgkill) to record its own context into a preallocated slot, and then waits
// in its handler until the process ends, so that its stack stays as it was. A thread that blocks
// the signal, or does not answer within a bounded time, is recorded with what the kernel shows of
// it while it waits (its stack and instruction pointers), or left out when it shows nothing.
// Only async-signal-safe calls are made and nothing is allocated.
class ThreadContextCollector
{
public:
    struct Thread
    {
        uint32_t threadId;
        Minidump::ContextAmd64 context;
    };

    // Picks the signal. Call once before the first collect.
    static void prepare();

    // Asks every thread of the process but the calling one, and returns how many were recorded
    // into threads, in the kernel's order, at most capacity. Call it once, from the crash handler.
    static size_t collect(Thread *threads, size_t capacity);

    // For a thread that crashes while another one writes the dump: records the context of its own
    // crash, where collect finds it, then waits for the end of the process.
    [[noreturn]] static void recordAndWait(const void *userContext);

    // The context of a signal handler's interrupted thread, in the dump's form.
    static void fillContext(const void *userContext, Minidump::ContextAmd64 &context);
};
