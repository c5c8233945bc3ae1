#pragma once

#include <ctime>
#include <sys/types.h>

// Waits for a child or a tracee of the calling process to change state, never for longer than a
// bound fixed at construction. Only async-signal-safe calls are made.
class ChildWait
{
public:
    explicit ChildWait(long nanoseconds);

    // The ID of a waited-for task (pid, or -1 for any) that stopped or ended, its status in status;
    // 0 once the bound has passed, -1 when there is nothing to wait for.
    pid_t next(pid_t pid, int &status) const;

private:
    timespec m_deadline{};
};
