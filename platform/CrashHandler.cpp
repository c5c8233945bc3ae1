#include "CrashHandler.h"

#include "ChildWait.h"
#include "MinidumpWriter.h"
#include "ThreadContextCollector.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAlternateStackSize = 256 * 1024;
constexpr size_t kThreadStackSize = 64 * 1024;
constexpr size_t kHelperStackSize = 256 * 1024;
// How long the handler waits for the helper: its wait for the threads to stop, then the writing.
constexpr long kHelperWaitNanoseconds = 10'000'000'000L;

// Written once before the handlers exist and only read by them.
char gDumpPath[PATH_MAX];
alignas(16) char gAlternateStack[kAlternateStackSize];
alignas(16) char gHelperStack[kHelperStackSize];
std::atomic<bool> gInstalled{false};
std::atomic<bool> gHandling{false};

// What the helper is given: it starts with a copy of the memory as it is when it is started.
MinidumpWriter::Crash gCrash;
int gDumpFile = -1;
int gGo[2] = {-1, -1};

void readUntilClosed(int fd)
{
    char byte;
    while (read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

// The helper's exit status when it may not read the crashing process (Yama's admin-only scope, a
// process that is not dumpable, a sandbox): the process itself reads its own memory still.
constexpr int kHelperCannotRead = 2;

bool readsCrashedProcess()
{
    char byte;
    iovec local{&byte, 1};
    iovec remote{&gCrash, 1};
    return syscall(SYS_process_vm_readv, gCrash.process, &local, 1UL, &remote, 1UL, 0UL) == 1;
}

int runHelper(void *)
{
    // Attaching to the threads has to wait until the crashing process has made us its tracer.
    close(gGo[1]);
    readUntilClosed(gGo[0]);
    close(gGo[0]);
    if (!readsCrashedProcess())
        return kHelperCannotRead;
    return MinidumpWriter::write(gDumpFile, gCrash) ? 0 : 1;
}

// Writes the dump from a helper process; false when none could be started or it may not read
// the process, having written nothing.
bool writeThroughHelper(int fd)
{
    if (pipe2(gGo, O_CLOEXEC) != 0)
        return false;
    gDumpFile = fd;
    // Not fork: the C library's fork runs handlers and takes locks that the crash may hold. Without
    // an exit signal the helper is waited for as a clone and the process's own child handling never
    // sees it.
    const int helper = clone(runHelper, gHelperStack + sizeof gHelperStack, CLONE_UNTRACED, nullptr);
    close(gGo[0]);
    if (helper < 0) {
        close(gGo[1]);
        return false;
    }
    // Yama lets a process trace only its descendants unless the traced process says otherwise.
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(helper), 0UL, 0UL, 0UL);
    close(gGo[1]);
    int status = 0;
    const pid_t reported = ChildWait(kHelperWaitNanoseconds).next(helper, status);
    if (reported == 0) {
        kill(helper, SIGKILL);
        syscall(SYS_wait4, helper, &status, __WALL, nullptr);
    }
    return reported != helper || !WIFEXITED(status) || WEXITSTATUS(status) != kHelperCannotRead;
}

void onCrash(int signal, siginfo_t *info, void *context)
{
    if (gHandling.exchange(true)) {
        // Another thread is writing the dump and will end the process when it is done; this
        // thread's crash goes into it as the thread's own context.
        ThreadContextCollector::recordAndWait(context);
    }
    gCrash.process = getpid();
    gCrash.threadId = static_cast<uint32_t>(syscall(SYS_gettid));
    gCrash.signal = signal;
    gCrash.code = info ? info->si_code : 0;
    gCrash.address = info ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    ThreadContextCollector::fillContext(context, gCrash.context);
    const int fd = open(gDumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // In the process itself the other threads show only what the kernel shows of them.
        if (!writeThroughHelper(fd))
            MinidumpWriter::write(fd, gCrash);
        close(fd);
    }
    // The signal is blocked while we run: raised now, it ends the process on return.
    struct sigaction defaultAction;
    std::memset(&defaultAction, 0, sizeof defaultAction);
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    raise(signal);
}

[[noreturn]] void onTerminate()
{
    std::abort();
}

void useAlternateStack(void *base, size_t size)
{
    stack_t stack;
    stack.ss_sp = base;
    stack.ss_size = size;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);
}

// A thread's own alternate stack, given back when the thread ends.
class ThreadStack
{
public:
    ThreadStack()
    {
        void *base = mmap(nullptr, kThreadStackSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (base == MAP_FAILED)
            return;
        m_base = base;
        useAlternateStack(m_base, kThreadStackSize);
    }

    ~ThreadStack()
    {
        if (!m_base)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(m_base, kThreadStackSize);
    }

    ThreadStack(const ThreadStack &) = delete;
    ThreadStack &operator=(const ThreadStack &) = delete;

private:
    void *m_base = nullptr;
};

} // namespace

bool CrashHandler::install(const QByteArray &path)
{
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof gDumpPath)
        return false;
    std::memcpy(gDumpPath, path.constData(), static_cast<size_t>(path.size()));
    gDumpPath[path.size()] = '\0';
    MinidumpWriter::prepare();
    useAlternateStack(gAlternateStack, sizeof gAlternateStack);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
    gInstalled = true;
    return true;
}

void CrashHandler::coverThisThread()
{
    if (!gInstalled)
        return;
    thread_local ThreadStack stack;
}
