#include "CrashHandler.h"

#include "MinidumpWriter.h"
#include "ThreadContextCollector.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAlternateStackSize = 256 * 1024;

// Written once before the handlers exist and only read by them.
char gDumpPath[PATH_MAX];
alignas(16) char gAlternateStack[kAlternateStackSize];
std::atomic<bool> gHandling{false};

void onCrash(int signal, siginfo_t *info, void *context)
{
    if (gHandling.exchange(true)) {
        // Another thread is writing the dump and will end the process when it is done; this
        // thread's crash goes into it as the thread's own context.
        ThreadContextCollector::recordAndWait(context);
    }
    const int fd = open(gDumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        MinidumpWriter::write(fd, signal, info, context);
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

} // namespace

bool CrashHandler::install(const QByteArray &path)
{
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof gDumpPath)
        return false;
    std::memcpy(gDumpPath, path.constData(), static_cast<size_t>(path.size()));
    gDumpPath[path.size()] = '\0';
    MinidumpWriter::prepare();

    stack_t stack;
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
    return true;
}
