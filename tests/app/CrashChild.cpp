// A child process that crashes on purpose in a named function, for the crash dump tests.
// Usage: kelvara_crash_child DUMP-PATH segv|abort|terminate|thread
#include "CrashHandler.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

extern "C" {
// Plain C names so the debugger's backtrace can be matched without demangling doubts.
__attribute__((noinline)) void kelvaraCrashByBadPointerWrite()
{
    // Not null: the undefined-behaviour sanitizer would stop a null write before it faults.
    static volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int *>(address) = 42;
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
        kelvaraCrashByBadPointerWrite();
    else if (std::strcmp(mode, "abort") == 0)
        kelvaraCrashByAbort();
    else if (std::strcmp(mode, "terminate") == 0)
        kelvaraCrashByUncaughtException();
    else if (std::strcmp(mode, "thread") == 0)
        std::thread(kelvaraCrashByBadPointerWrite).join();
    return 3;
}
