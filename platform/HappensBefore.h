#pragma once

// Tells ThreadSanitizer of an order between two threads that only an uninstrumented library keeps:
// Debian builds Qt without ThreadSanitizer, so the locks behind its event queue and QThread::wait()
// are invisible to the race checker. Pair the calls only where the order is real: release on one
// thread before the hand-off, acquire on the other after it. Outside a ThreadSanitizer build both
// are empty.

#if defined(__SANITIZE_THREAD__)
#define KELVARA_RACE_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELVARA_RACE_CHECKED 1
#endif
#endif

#ifdef KELVARA_RACE_CHECKED
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace Kelvara::Platform {

class HappensBefore
{
public:
    // Everything this thread did so far comes before what follows a later acquire of address.
    static void release([[maybe_unused]] const void *address)
    {
#ifdef KELVARA_RACE_CHECKED
        __tsan_release(const_cast<void *>(address));
#endif
    }
    static void acquire([[maybe_unused]] const void *address)
    {
#ifdef KELVARA_RACE_CHECKED
        __tsan_acquire(const_cast<void *>(address));
#endif
    }
};

} // namespace Kelvara::Platform
