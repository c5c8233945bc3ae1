// A child process that crashes on purpose in a named function, for the crash dump tests.
// Usage: kelvara_crash_child DUMP-PATH segv|abort|terminate|thread
#include "CrashHandler.h"

#include <QByteArray>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

extern "C" {
// Plain C names so the debugger's backtrace can be matched without demangling doubts.
__attribute__((noinline)) void kelvaraCrashByNullWrite()
{
    volatile int *target = nullptr;
    *target = 42;
}

__attribute__((noinline)) void kelvaraCrashByAbort()
{
    std::abort();
}

__attribute__((noinline)) void kelvaraCrashByUncaughtException()
{
    throw std::runtime_error("crash on purpose");
}
}

int main(int argc, char *argv[])
{
    if (argc != 3 || !CrashHandler::install(QByteArray(argv[1]))) {
        std::fprintf(stderr, "usage: %s DUMP-PATH segv|abort|terminate|thread\n", argv[0]);
        return 2;
    }
    const char *mode = argv[2];
    if (std::strcmp(mode, "segv") == 0)
        kelvaraCrashByNullWrite();
    else if (std::strcmp(mode, "abort") == 0)
        kelvaraCrashByAbort();
    else if (std::strcmp(mode, "terminate") == 0)
        kelvaraCrashByUncaughtException();
    else if (std::strcmp(mode, "thread") == 0)
        std::thread(kelvaraCrashByNullWrite).join();
    return 3;
}
