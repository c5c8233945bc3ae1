// A child process that crashes on purpose in a named function, for the crash dump tests.
// Usage: kelvara_crash_child DUMP-PATH segv|abort|terminate|thread|overflow|unreadable|threads
//   overflow: a thread that covers itself overflows its stack.
//   unreadable: the process lets no other process read it (as under Yama's admin-only scope), then
//   writes through a bad pointer.
//   threads: starts threads that each stay in a function of their own (one holding a lock, one
//   waiting for it, one busy, one blocking every signal and waiting in the kernel, one blocking
//   every signal and busy), prints "thread FUNCTION TID" for each and for the main thread once all
//   are there, then one more thread crashes while the main thread waits for it.
#include "CrashHandler.h"

#include <QByteArray>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/capability.h>
#include <mutex>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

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

// Read at every depth, so the compiler cannot tell that the recursion never ends.
volatile bool gDeeper = true;

__attribute__((noinline)) int kelvaraCrashByStackOverflow(int depth)
{
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    // Used after the call, so the call cannot become a loop.
    return gDeeper ? kelvaraCrashByStackOverflow(depth + 1) + frame[0] : 0;
}

void kelvaraCoveredThreadOverflowing()
{
    CrashHandler::coverThisThread();
    kelvaraCrashByStackOverflow(0);
}
}

namespace {

std::mutex gLock;
int gNeverWritten[2];
int gGo[2];
std::atomic<pid_t> gHolder{0}, gWaiter{0}, gBusy{0}, gDeaf{0}, gDeafBusy{0}, gCrasher{0};

pid_t threadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

void waitForever()
{
    char byte;
    while (read(gNeverWritten[0], &byte, 1) != 0) {
    }
}

// The letter of the thread's state in /proc: S while it waits in the kernel.
char stateOf(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", thread);
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return '?';
    char text[512];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return '?';
    text[n] = '\0';
    const char *end = std::strrchr(text, ')'); // after the name, which may hold anything
    return end && end[1] == ' ' ? end[2] : '?';
}

// Waits for the thread to publish its ID and, when asleep is set, to wait in the kernel.
pid_t await(const std::atomic<pid_t> &thread, bool asleep)
{
    const timespec pause{0, 1000000};
    for (int tries = 0; tries < 30000; ++tries) {
        const pid_t id = thread.load();
        if (id != 0 && (!asleep || stateOf(id) == 'S'))
            return id;
        nanosleep(&pause, nullptr);
    }
    std::fprintf(stderr, "a thread did not get where it was meant to\n");
    std::_Exit(4);
}
} // namespace

extern "C" {
__attribute__((noinline)) void kelvaraThreadHoldingLock()
{
    std::lock_guard<std::mutex> hold(gLock);
    gHolder = threadId();
    waitForever();
}

__attribute__((noinline)) void kelvaraThreadWaitingForLock()
{
    gWaiter = threadId();
    std::lock_guard<std::mutex> wait(gLock);
}

__attribute__((noinline)) void kelvaraThreadBusy()
{
    gBusy = threadId();
    static volatile unsigned long turns = 0;
    for (;;)
        turns = turns + 1;
}

void blockEverySignal()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

__attribute__((noinline)) void kelvaraThreadBlockingSignals()
{
    blockEverySignal();
    gDeaf = threadId();
    waitForever();
}

__attribute__((noinline)) void kelvaraThreadBusyBlockingSignals()
{
    blockEverySignal();
    gDeafBusy = threadId();
    static volatile unsigned long turns = 0;
    for (;;)
        turns = turns + 1;
}

__attribute__((noinline)) void kelvaraThreadCrashing()
{
    gCrasher = threadId();
    char byte;
    if (read(gGo[0], &byte, 1) == 1)
        kelvaraCrashByBadPointerWrite();
}
}

namespace {

// Without the capability to trace any process, which root has, no other process of the user may
// trace or read one that is not dumpable.
void becomeUnreadable()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, capabilities) != 0)
        std::_Exit(4);
    const uint32_t ptrace = 1u << (CAP_SYS_PTRACE % 32);
    capabilities[CAP_SYS_PTRACE / 32].effective &= ~ptrace;
    capabilities[CAP_SYS_PTRACE / 32].permitted &= ~ptrace;
    if (syscall(SYS_capset, &header, capabilities) != 0 || prctl(PR_SET_DUMPABLE, 0) != 0)
        std::_Exit(4);
}

[[noreturn]] void crashAmongThreads()
{
    if (pipe(gNeverWritten) != 0 || pipe(gGo) != 0)
        std::_Exit(4);
    std::thread(kelvaraThreadHoldingLock).detach();
    const pid_t holder = await(gHolder, true);
    std::thread(kelvaraThreadWaitingForLock).detach();
    std::thread(kelvaraThreadBusy).detach();
    std::thread(kelvaraThreadBlockingSignals).detach();
    std::thread(kelvaraThreadBusyBlockingSignals).detach();
    std::printf("thread kelvaraThreadHoldingLock %d\n", holder);
    std::printf("thread kelvaraThreadWaitingForLock %d\n", await(gWaiter, true));
    std::printf("thread kelvaraThreadBusy %d\n", await(gBusy, false));
    std::printf("thread kelvaraThreadBlockingSignals %d\n", await(gDeaf, true));
    std::printf("thread kelvaraThreadBusyBlockingSignals %d\n", await(gDeafBusy, false));
    std::printf("thread main %d\n", threadId());
    std::fflush(stdout);
    std::thread crashing(kelvaraThreadCrashing);
    std::printf("thread kelvaraThreadCrashing %d\n", await(gCrasher, false));
    std::fflush(stdout);
    if (write(gGo[1], "!", 1) != 1)
        std::_Exit(4);
    crashing.join();
    std::_Exit(3);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3 || !CrashHandler::install(QByteArray(argv[1]))) {
        std::fprintf(stderr, "usage: %s DUMP-PATH segv|abort|terminate|thread|overflow|unreadable|threads\n",
                     argv[0]);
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
    else if (std::strcmp(mode, "overflow") == 0)
        std::thread(kelvaraCoveredThreadOverflowing).join();
    else if (std::strcmp(mode, "unreadable") == 0) {
        becomeUnreadable();
        kelvaraCrashByBadPointerWrite();
    } else if (std::strcmp(mode, "threads") == 0)
        crashAmongThreads();
    return 3;
}
