#include "core/background_thread_priority.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace frambolt {
namespace {

TEST(BackgroundThreadPriority, OnlyTheCallingThreadMovesToIdleTime)
{
    int helperPolicy = -1;
    bool moved = false;
    std::thread helper([&] {
        moved = runCurrentThreadInIdleTime();
        helperPolicy = sched_getscheduler(0);
    });
    helper.join();
    ASSERT_TRUE(moved);
    EXPECT_EQ(helperPolicy, SCHED_IDLE);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

} // namespace
} // namespace frambolt
