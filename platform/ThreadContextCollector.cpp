#include "ThreadContextCollector.h"

#include "ChildWait.h"
#include "ProcTaskParser.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

using Minidump::ContextAmd64;

constexpr size_t kMaxThreads = 256;
// How long the helper waits for the threads to stop: long enough for a busy machine to schedule
// every one of them, short enough that a user waits for no more than a moment.
constexpr long kStopWaitNanoseconds = 2'000'000'000L;
constexpr uint32_t kContextAmd64Control = 0x00100000 | 0x1;

struct Slot
{
    std::atomic<bool> ready;
    uint32_t threadId;
    ContextAmd64 context;
};

// What a thread that crashes during the handling records for the helper: a mapping shared with
// it, since the helper has a copy of the rest of the memory as it was when the helper started.
// It lives as long as the process.
struct Records
{
    std::atomic<uint32_t> claimed;
    Slot slots[kMaxThreads];
};
Records *gRecords = nullptr;

// The threads found by collect, whether each is attached to and not yet reported, and whether it
// stopped.
uint32_t gThreadIds[kMaxThreads];
bool gAwaited[kMaxThreads];
bool gStopped[kMaxThreads];
char gText[4096];
alignas(8) char gEntries[4096];

[[noreturn]] void waitForTheEnd()
{
    // Every signal is blocked here, so only the end of the process ends this.
    for (;;)
        pause();
}

const Slot *recordOf(uint32_t threadId)
{
    if (!gRecords)
        return nullptr;
    const uint32_t claimed = gRecords->claimed.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < claimed && i < kMaxThreads; ++i) {
        const Slot &slot = gRecords->slots[i];
        if (slot.ready.load(std::memory_order_acquire) && slot.threadId == threadId)
            return &slot;
    }
    return nullptr;
}

// The whole of a small file into gText, terminated; its length, or -1.
long readText(const char *path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t length = 0;
    while (length + 1 < sizeof gText) {
        const ssize_t n = read(fd, gText + length, sizeof gText - 1 - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        length += static_cast<size_t>(n);
    }
    close(fd);
    gText[length] = '\0';
    return static_cast<long>(length);
}

bool parseThreadId(const char *name, uint32_t &threadId)
{
    if (!*name)
        return false;
    uint64_t value = 0;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9' || value > 0xffffffffULL / 10)
            return false;
        value = value * 10 + static_cast<uint64_t>(*name - '0');
    }
    threadId = static_cast<uint32_t>(value);
    return value > 0 && value <= 0xffffffffULL;
}

// The threads of the process, from /proc/PID/task, into gThreadIds; how many.
size_t listThreads(pid_t process)
{
    char path[64];
    ProcTaskParser::path(path, sizeof path, static_cast<uint32_t>(process), 0, "task");
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t count = 0;
    for (;;) {
        const long n = syscall(SYS_getdents64, fd, gEntries, sizeof gEntries);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            const char *entry = gEntries + at;
            unsigned short recordLength;
            std::memcpy(&recordLength, entry + 16, sizeof recordLength); // after d_ino and d_off
            uint32_t threadId;
            if (parseThreadId(entry + 19, threadId) && count < kMaxThreads) // after d_type
                gThreadIds[count++] = threadId;
            if (recordLength == 0)
                break;
            at += recordLength;
        }
    }
    close(fd);
    return count;
}

long tracing(long request, uint32_t threadId, uintptr_t address, void *data)
{
    // The raw system call: the C library's wrapper is neither async-signal-safe nor needed.
    return syscall(SYS_ptrace, request, static_cast<pid_t>(threadId), address, data);
}

// Attaches to the thread and asks it to stop, without a signal that it could block or handle.
bool seize(uint32_t threadId)
{
    if (tracing(PTRACE_SEIZE, threadId, 0, nullptr) != 0)
        return false;
    if (tracing(PTRACE_INTERRUPT, threadId, 0, nullptr) == 0)
        return true;
    tracing(PTRACE_DETACH, threadId, 0, nullptr);
    return false;
}

void awaitStops(size_t count)
{
    size_t pending = 0;
    for (size_t i = 0; i < count; ++i) {
        pending += gAwaited[i] ? 1 : 0;
        gStopped[i] = false;
    }
    const ChildWait wait(kStopWaitNanoseconds);
    while (pending > 0) {
        int status = 0;
        const pid_t reported = wait.next(-1, status);
        if (reported <= 0)
            return;
        for (size_t i = 0; i < count; ++i) {
            if (gThreadIds[i] != static_cast<uint32_t>(reported) || !gAwaited[i])
                continue;
            // A thread that ended is no longer waited for; one that stopped keeps its registers.
            gStopped[i] = WIFSTOPPED(status);
            gAwaited[i] = false;
            --pending;
        }
    }
}

bool readRegisters(uint32_t threadId, ContextAmd64 &c)
{
    user_regs_struct regs;
    iovec general{&regs, sizeof regs};
    if (tracing(PTRACE_GETREGSET, threadId, NT_PRSTATUS, &general) != 0)
        return false;
    std::memset(&c, 0, sizeof c);
    c.contextFlags = Minidump::kContextAmd64All;
    c.rax = regs.rax;
    c.rcx = regs.rcx;
    c.rdx = regs.rdx;
    c.rbx = regs.rbx;
    c.rsp = regs.rsp;
    c.rbp = regs.rbp;
    c.rsi = regs.rsi;
    c.rdi = regs.rdi;
    c.r8 = regs.r8;
    c.r9 = regs.r9;
    c.r10 = regs.r10;
    c.r11 = regs.r11;
    c.r12 = regs.r12;
    c.r13 = regs.r13;
    c.r14 = regs.r14;
    c.r15 = regs.r15;
    c.rip = regs.rip;
    c.eflags = static_cast<uint32_t>(regs.eflags);
    c.cs = static_cast<uint16_t>(regs.cs);
    c.ds = static_cast<uint16_t>(regs.ds);
    c.es = static_cast<uint16_t>(regs.es);
    c.fs = static_cast<uint16_t>(regs.fs);
    c.gs = static_cast<uint16_t>(regs.gs);
    c.ss = static_cast<uint16_t>(regs.ss);
    user_fpregs_struct floating;
    static_assert(sizeof floating == sizeof c.fltSave);
    iovec vector{&floating, sizeof floating};
    if (tracing(PTRACE_GETREGSET, threadId, NT_PRFPREG, &vector) == 0) {
        std::memcpy(c.fltSave, &floating, sizeof c.fltSave);
        c.mxCsr = floating.mxcsr;
    }
    return true;
}

// What the kernel shows of a thread that waits in it: its stack and instruction pointers.
bool readWaitingPointers(pid_t process, uint32_t threadId, ContextAmd64 &c)
{
    char path[64];
    ProcTaskParser::path(path, sizeof path, static_cast<uint32_t>(process), threadId, "syscall");
    const long length = readText(path);
    uint64_t stackPointer = 0;
    uint64_t instructionPointer = 0;
    if (length < 0 ||
        !ProcTaskParser::parseSyscall(gText, static_cast<size_t>(length), stackPointer, instructionPointer))
        return false;
    std::memset(&c, 0, sizeof c);
    c.contextFlags = kContextAmd64Control;
    c.rsp = stackPointer;
    c.rip = instructionPointer;
    return true;
}

} // namespace

void ThreadContextCollector::prepare()
{
    if (gRecords)
        return;
    void *shared = mmap(nullptr, sizeof(Records), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED)
        gRecords = new (shared) Records{};
}

size_t ThreadContextCollector::collect(pid_t process, uint32_t skipped, Thread *threads, size_t capacity)
{
    const size_t found = listThreads(process);
    size_t count = 0;
    char path[64];
    for (size_t i = 0; i < found; ++i) {
        const uint32_t threadId = gThreadIds[i];
        if (threadId == skipped)
            continue;
        ProcTaskParser::path(path, sizeof path, static_cast<uint32_t>(process), threadId, "status");
        ProcTaskParser::Status status{};
        const long length = readText(path);
        // A thread that has ended keeps no registers.
        if (length >= 0 && ProcTaskParser::parseStatus(gText, static_cast<size_t>(length), status) &&
            (status.state == 'Z' || status.state == 'X'))
            continue;
        gThreadIds[count] = threadId;
        gAwaited[count] = seize(threadId);
        ++count;
    }
    awaitStops(count);

    size_t recorded = 0;
    for (size_t i = 0; i < count && recorded < capacity; ++i) {
        Thread &thread = threads[recorded];
        thread.threadId = gThreadIds[i];
        if (const Slot *own = recordOf(thread.threadId)) {
            std::memcpy(&thread.context, &own->context, sizeof thread.context);
            ++recorded;
        } else if ((gStopped[i] && readRegisters(thread.threadId, thread.context)) ||
                   readWaitingPointers(process, thread.threadId, thread.context)) {
            ++recorded;
        }
    }
    return recorded;
}

void ThreadContextCollector::recordAndWait(const void *userContext)
{
    if (gRecords) {
        const uint32_t index = gRecords->claimed.fetch_add(1);
        if (index < kMaxThreads) {
            Slot &slot = gRecords->slots[index];
            slot.threadId = static_cast<uint32_t>(syscall(SYS_gettid));
            fillContext(userContext, slot.context);
            slot.ready.store(true, std::memory_order_release);
        }
    }
    waitForTheEnd();
}

void ThreadContextCollector::fillContext(const void *userContext, ContextAmd64 &c)
{
    std::memset(&c, 0, sizeof c);
    c.contextFlags = Minidump::kContextAmd64All;
    const auto *uc = static_cast<const ucontext_t *>(userContext);
    if (!uc)
        return;
    const greg_t *g = uc->uc_mcontext.gregs;
    c.rax = static_cast<uint64_t>(g[REG_RAX]);
    c.rcx = static_cast<uint64_t>(g[REG_RCX]);
    c.rdx = static_cast<uint64_t>(g[REG_RDX]);
    c.rbx = static_cast<uint64_t>(g[REG_RBX]);
    c.rsp = static_cast<uint64_t>(g[REG_RSP]);
    c.rbp = static_cast<uint64_t>(g[REG_RBP]);
    c.rsi = static_cast<uint64_t>(g[REG_RSI]);
    c.rdi = static_cast<uint64_t>(g[REG_RDI]);
    c.r8 = static_cast<uint64_t>(g[REG_R8]);
    c.r9 = static_cast<uint64_t>(g[REG_R9]);
    c.r10 = static_cast<uint64_t>(g[REG_R10]);
    c.r11 = static_cast<uint64_t>(g[REG_R11]);
    c.r12 = static_cast<uint64_t>(g[REG_R12]);
    c.r13 = static_cast<uint64_t>(g[REG_R13]);
    c.r14 = static_cast<uint64_t>(g[REG_R14]);
    c.r15 = static_cast<uint64_t>(g[REG_R15]);
    c.rip = static_cast<uint64_t>(g[REG_RIP]);
    c.eflags = static_cast<uint32_t>(g[REG_EFL]);
    const auto segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    c.cs = static_cast<uint16_t>(segments & 0xffff);
    c.gs = static_cast<uint16_t>((segments >> 16) & 0xffff);
    c.fs = static_cast<uint16_t>((segments >> 32) & 0xffff);
    if (uc->uc_mcontext.fpregs) {
        static_assert(sizeof(*uc->uc_mcontext.fpregs) == sizeof c.fltSave);
        std::memcpy(c.fltSave, uc->uc_mcontext.fpregs, sizeof c.fltSave);
        c.mxCsr = uc->uc_mcontext.fpregs->mxcsr;
    }
}
