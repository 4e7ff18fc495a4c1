#pragma once

// The order of a hand-off through Qt's queues, told to ThreadSanitizer. Qt orders what one
// thread did before it queued work (a pool's task) before that work runs on another thread,
// with locks inside the library that the sanitizer cannot see; without this, state captured
// for the work would look raced. The two calls name the same token, an object the hand-off
// owns. Outside the ThreadSanitizer build they are nothing.
//
//     announceHandOff(task.get());         // on the queuing thread, just before queuing it
//     ... on the worker, first thing:
//     acceptHandOff(task.get());
//
// Thread contract: any thread.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace frambolt {

inline void announceHandOff(const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(token));
#else
    (void)token;
#endif
}

inline void acceptHandOff(const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(token));
#else
    (void)token;
#endif
}

} // namespace frambolt
