#include "core/background_thread_priority.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace frambolt {

bool runCurrentThreadInIdleTime()
{
#if defined(__linux__)
    const sched_param parameters{}; // the idle class has no priority levels
    // On Linux, process 0 names the calling thread alone.
    return sched_setscheduler(0, SCHED_IDLE, &parameters) == 0;
#else
    return false;
#endif
}

bool runCurrentThreadBelowNormalPriority()
{
#if defined(__linux__)
    // On Linux a nice level belongs to a thread; the thread id names the calling one.
    return setpriority(PRIO_PROCESS, id_t(gettid()), 10) == 0;
#else
    return false;
#endif
}

} // namespace frambolt
