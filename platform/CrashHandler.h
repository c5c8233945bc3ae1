#pragma once

#include <QByteArray>

// Process-wide crash handlers: SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (and with it
// std::terminate) write one minidump to a path fixed at installation, then the signal is raised
// again with its default action, so the process still ends as it would have without us.
//
// The dump holds at most 256 threads, each with its full register set and its stack: a helper
// process that the handler starts stops every thread with ptrace, also one that blocks every signal
// or runs, and writes the dump; the crashing thread's registers are those its signal interrupted.
// The handler waits at most 10 s for the helper, which waits at most 2 s for the threads to stop.
// Without a helper (none could be started, or it may not read the process) the other threads hold
// only what the kernel shows of them while they wait in it: their stack and instruction pointers.
class CrashHandler
{
public:
    // path: the absolute dump file path in the file system's encoding. The handlers run on an
    // alternate stack of the calling thread, so a stack overflow there is still recorded.
    // Returns false, installing nothing, when the path is empty or too long.
    static bool install(const QByteArray &path);

    // Gives the calling thread an alternate stack of its own for the handlers, until it ends, so
    // that a stack overflow on it is recorded too; nothing before install. The program's own
    // threads call it as they start: each device's exchange thread and the update worker. A thread
    // started by a library (Qt's render, D-Bus and pool threads, Mesa's) has none: a stack overflow
    // there ends the process without a dump.
    static void coverThisThread();
};
