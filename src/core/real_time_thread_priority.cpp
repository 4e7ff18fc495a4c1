#include "core/real_time_thread_priority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>

namespace frambolt {

#if defined(__linux__)
namespace {

// On Linux, PRIO_PROCESS with a thread id names that thread alone.
id_t currentThreadId()
{
    return id_t(syscall(SYS_gettid));
}

} // namespace
#endif

int currentThreadNice()
{
#if defined(__linux__)
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, currentThreadId());
    return errno == 0 ? nice : 0;
#else
    return 0;
#endif
}

namespace {

// Lowers the calling thread's nice value to `wanted`, or as far towards it as the system
// allows; never raises it.
int raiseCurrentThreadTo(int wanted)
{
    const int current = currentThreadNice();
#if defined(__linux__)
    if (current <= wanted)
        return current;
    if (setpriority(PRIO_PROCESS, currentThreadId(), wanted) == 0)
        return currentThreadNice();
    // Without the privilege, RLIMIT_NICE sets the floor: 20 - limit.
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return current;
    const int floor = 20 - int(std::min<rlim_t>(limit.rlim_cur, 40));
    const int allowed = std::max(wanted, floor);
    if (allowed < current)
        setpriority(PRIO_PROCESS, currentThreadId(), allowed);
    return currentThreadNice();
#else
    (void)wanted;
    return current;
#endif
}

} // namespace

int raiseCurrentThreadForRealTimeWork()
{
    return raiseCurrentThreadTo(realTimeThreadNice);
}

int raiseCurrentThreadForPunctualWork()
{
    return raiseCurrentThreadTo(punctualThreadNice);
}

} // namespace frambolt
