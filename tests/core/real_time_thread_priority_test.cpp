#include "core/real_time_thread_priority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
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

struct RaiseLevel {
    const char* name;
    int (*raise)();
    int wanted;
};

class RealTimeThreadPriority : public ::testing::TestWithParam<RaiseLevel> {};

TEST_P(RealTimeThreadPriority, RaisesTheCallingThreadAsFarAsAllowedAndItsNewThreadsInherit)
{
    const auto raise = GetParam().raise;
    const int wanted = GetParam().wanted;
    const int callerBefore = currentThreadNice();
    int reached = 99;
    int measured = 99;
    int childNice = 99;
    std::thread helper([&] {
        const int before = currentThreadNice();
        reached = raise();
        measured = currentThreadNice();
        // An encoder opened here starts its threads from this one: they run at its level.
        std::thread child([&] { childNice = currentThreadNice(); });
        child.join();
        // A second call changes nothing.
        EXPECT_EQ(raise(), reached);
        EXPECT_LE(reached, before);
    });
    helper.join();
    EXPECT_EQ(reached, measured);
    EXPECT_EQ(childNice, reached);
    // Root (or a user whose limit allows it) gets the whole step; others what the limit gives.
    if (geteuid() == 0 || allowedFloor() <= wanted)
        EXPECT_EQ(reached, wanted);
    else
        EXPECT_EQ(reached, std::min(callerBefore, std::max(allowedFloor(), wanted)));
    EXPECT_EQ(currentThreadNice(), callerBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RealTimeThreadPriority,
    ::testing::Values(
        RaiseLevel{"realTime", &raiseCurrentThreadForRealTimeWork, realTimeThreadNice},
        RaiseLevel{"punctual", &raiseCurrentThreadForPunctualWork, punctualThreadNice}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace frambolt
