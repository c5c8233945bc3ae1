#include "ThreadContextCollector.h"

#include "ProcTaskParser.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

using Minidump::ContextAmd64;

constexpr size_t kMaxThreads = 256;
// How long the crashing thread waits for the others to answer: long enough for a busy machine to
// schedule every one of them, short enough that a user waits for no more than a moment.
constexpr long kAnswerWaitNanoseconds = 2'000'000'000L;
constexpr long kWaitSliceNanoseconds = 10'000'000L;
constexpr uint32_t kContextAmd64Control = 0x00100000 | 0x1;

struct Slot
{
    std::atomic<bool> ready;
    uint32_t threadId;
    ContextAmd64 context;
};

// A thread claims the next slot, fills it and marks it ready; gAnswered counts the ready ones and
// is the word that the crashing thread waits on.
Slot gSlots[kMaxThreads];
std::atomic<uint32_t> gClaimed{0};
std::atomic<uint32_t> gAnswered{0};
static_assert(sizeof gAnswered == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

int gAskSignal = 0;

// The threads found by collect, and whether each was asked or is read from the kernel alone.
uint32_t gThreadIds[kMaxThreads];
bool gAsked[kMaxThreads];
char gText[4096];
alignas(8) char gEntries[4096];

uint32_t currentThreadId()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

[[noreturn]] void waitForTheEnd()
{
    // Every signal is blocked here, so only the end of the process ends this.
    for (;;)
        pause();
}

void record(const void *userContext)
{
    const uint32_t index = gClaimed.fetch_add(1);
    if (index >= kMaxThreads)
        return;
    Slot &slot = gSlots[index];
    slot.threadId = currentThreadId();
    ThreadContextCollector::fillContext(userContext, slot.context);
    slot.ready.store(true, std::memory_order_release);
    gAnswered.fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&gAnswered), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void onAsked(int, siginfo_t *info, void *userContext)
{
    // A signal of the same number from anywhere but the crash handler is not a request.
    if (!info || info->si_code != SI_TKILL || info->si_pid != getpid())
        return;
    record(userContext);
    waitForTheEnd();
}

const Slot *answerOf(uint32_t threadId)
{
    const uint32_t claimed = gClaimed.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < claimed && i < kMaxThreads; ++i) {
        if (gSlots[i].ready.load(std::memory_order_acquire) && gSlots[i].threadId == threadId)
            return &gSlots[i];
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

// "/proc/self/task/TID/" followed by leaf, into path.
void taskPath(char *path, size_t capacity, uint32_t threadId, const char *leaf)
{
    const char prefix[] = "/proc/self/task/";
    size_t at = 0;
    for (const char *p = prefix; *p && at + 1 < capacity; ++p)
        path[at++] = *p;
    char digits[10];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + threadId % 10);
        threadId /= 10;
    } while (threadId > 0);
    while (count > 0 && at + 1 < capacity)
        path[at++] = digits[--count];
    if (at + 1 < capacity)
        path[at++] = '/';
    for (const char *p = leaf; *p && at + 1 < capacity; ++p)
        path[at++] = *p;
    path[at] = '\0';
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

// The threads of the process, from /proc/self/task, into gThreadIds; how many.
size_t listThreads()
{
    const int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

timespec now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return time;
}

long nanosecondsSince(const timespec &start)
{
    const timespec time = now();
    return (time.tv_sec - start.tv_sec) * 1'000'000'000L + (time.tv_nsec - start.tv_nsec);
}

bool everyAskedAnswered(size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (gAsked[i] && !answerOf(gThreadIds[i]))
            return false;
    }
    return true;
}

void waitForAnswers(size_t count)
{
    const timespec start = now();
    for (;;) {
        const uint32_t answered = gAnswered.load(std::memory_order_acquire);
        if (everyAskedAnswered(count))
            return;
        const long left = kAnswerWaitNanoseconds - nanosecondsSince(start);
        if (left <= 0)
            return;
        // Wakes on every answer; the slice bounds the wait should a wake-up be missed.
        const timespec slice{0, left < kWaitSliceNanoseconds ? left : kWaitSliceNanoseconds};
        syscall(SYS_futex, reinterpret_cast<uint32_t *>(&gAnswered), FUTEX_WAIT_PRIVATE, answered, &slice,
                nullptr, 0);
    }
}

bool blocks(const ProcTaskParser::Status &status, int signal)
{
    return (status.blockedSignals >> (signal - 1)) & 1;
}

} // namespace

void ThreadContextCollector::prepare()
{
    gAskSignal = SIGRTMIN;
}

size_t ThreadContextCollector::collect(Thread *threads, size_t capacity)
{
    // Set only now: until a crash the process may use the signal as it likes.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onAsked;
    action.sa_flags = SA_SIGINFO;
    sigfillset(&action.sa_mask);
    const bool canAsk = gAskSignal > 0 && sigaction(gAskSignal, &action, nullptr) == 0;

    const uint32_t self = currentThreadId();
    const pid_t process = getpid();
    const size_t found = listThreads();
    size_t count = 0;
    char path[64];
    for (size_t i = 0; i < found; ++i) {
        const uint32_t threadId = gThreadIds[i];
        if (threadId == self)
            continue;
        taskPath(path, sizeof path, threadId, "status");
        ProcTaskParser::Status status{};
        const long length = readText(path);
        const bool known =
            length >= 0 && ProcTaskParser::parseStatus(gText, static_cast<size_t>(length), status);
        // A thread that has ended keeps no registers.
        if (known && (status.state == 'Z' || status.state == 'X'))
            continue;
        const bool ask = canAsk && !(known && blocks(status, gAskSignal)) &&
                         syscall(SYS_tgkill, process, threadId, gAskSignal) == 0;
        gThreadIds[count] = threadId;
        gAsked[count] = ask;
        ++count;
    }
    waitForAnswers(count);

    size_t recorded = 0;
    for (size_t i = 0; i < count && recorded < capacity; ++i) {
        Thread &thread = threads[recorded];
        thread.threadId = gThreadIds[i];
        if (const Slot *answer = answerOf(thread.threadId)) {
            std::memcpy(&thread.context, &answer->context, sizeof thread.context);
            ++recorded;
            continue;
        }
        // No answer: what the kernel shows of a thread that waits in it.
        taskPath(path, sizeof path, thread.threadId, "syscall");
        const long length = readText(path);
        uint64_t stackPointer = 0;
        uint64_t instructionPointer = 0;
        if (length < 0 || !ProcTaskParser::parseSyscall(gText, static_cast<size_t>(length), stackPointer,
                                                        instructionPointer))
            continue;
        std::memset(&thread.context, 0, sizeof thread.context);
        thread.context.contextFlags = kContextAmd64Control;
        thread.context.rsp = stackPointer;
        thread.context.rip = instructionPointer;
        ++recorded;
    }
    return recorded;
}

void ThreadContextCollector::recordAndWait(const void *userContext)
{
    record(userContext);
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
