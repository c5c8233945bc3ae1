#include "ChildWait.h"

#include <cerrno>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr long kSecond = 1'000'000'000L;
// The kernel wakes no one on a tracee's stop but its tracer's wait, which cannot be bounded
// otherwise: short slices keep the answer prompt.
constexpr long kSliceNanoseconds = 1'000'000L;

timespec now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return time;
}

long nanosecondsUntil(const timespec &deadline)
{
    const timespec time = now();
    return (deadline.tv_sec - time.tv_sec) * kSecond + (deadline.tv_nsec - time.tv_nsec);
}

} // namespace

ChildWait::ChildWait(long nanoseconds) : m_deadline(now())
{
    m_deadline.tv_sec += nanoseconds / kSecond;
    m_deadline.tv_nsec += nanoseconds % kSecond;
    if (m_deadline.tv_nsec >= kSecond) {
        ++m_deadline.tv_sec;
        m_deadline.tv_nsec -= kSecond;
    }
}

pid_t ChildWait::next(pid_t pid, int &status) const
{
    for (;;) {
        // The raw system call: threads of another process are waited for as clones (__WALL).
        const long reported = syscall(SYS_wait4, pid, &status, WNOHANG | __WALL, nullptr);
        if (reported < 0 && errno == EINTR)
            continue;
        if (reported != 0)
            return static_cast<pid_t>(reported < 0 ? -1 : reported);
        const long left = nanosecondsUntil(m_deadline);
        if (left <= 0)
            return 0;
        const timespec slice{0, left < kSliceNanoseconds ? left : kSliceNanoseconds};
        nanosleep(&slice, nullptr);
    }
}
