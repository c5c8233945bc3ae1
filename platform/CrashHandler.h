#pragma once

#include <QByteArray>

// Process-wide crash handlers: SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (and with it
// std::terminate) write one minidump to a path fixed at installation, then the signal is raised
// again with its default action, so the process still ends as it would have without us.
class CrashHandler
{
public:
    // path: the absolute dump file path in the file system's encoding. The handlers run on an
    // alternate stack of the calling thread, so a stack overflow there is still recorded.
    // Returns false, installing nothing, when the path is empty or too long.
    static bool install(const QByteArray &path);
};
