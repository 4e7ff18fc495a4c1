#include "core/real_time_thread_priority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace frambolt {
namespace {

// The lowest nice value this process may give its threads.
int allowedFloor()
{
    rlimit limit{};
    getrlimit(RLIMIT_NICE, &limit);
    return 20 - int(std::min<rlim_t>(limit.rlim_cur, 40));
}

TEST(RealTimeThreadPriority, RaisesTheCallingThreadAsFarAsAllowedAndItsNewThreadsInherit)
{
    const int callerBefore = currentThreadNice();
    int reached = 99;
    int measured = 99;
    int childNice = 99;
    std::thread helper([&] {
        const int before = currentThreadNice();
        reached = raiseCurrentThreadForRealTimeWork();
        measured = currentThreadNice();
        // An encoder opened here starts its threads from this one: they run at its level.
        std::thread child([&] { childNice = currentThreadNice(); });
        child.join();
        // A second call changes nothing.
        EXPECT_EQ(raiseCurrentThreadForRealTimeWork(), reached);
        EXPECT_LE(reached, before);
    });
    helper.join();
    EXPECT_EQ(reached, measured);
    EXPECT_EQ(childNice, reached);
    // Root (or a user whose limit allows it) gets the whole step; others what the limit gives.
    if (geteuid() == 0 || allowedFloor() <= realTimeThreadNice)
        EXPECT_EQ(reached, realTimeThreadNice);
    else
        EXPECT_EQ(reached, std::min(callerBefore, std::max(allowedFloor(), realTimeThreadNice)));
    EXPECT_EQ(currentThreadNice(), callerBefore);
}

} // namespace
} // namespace frambolt
