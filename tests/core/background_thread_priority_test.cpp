/*
 * Checks that each priority function changes the thread that calls it and no other. A helper
 * thread lowers itself and notes its own state, which the test reads after join().
 */
#include "core/background_thread_priority.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace frambolt {
namespace {

TEST(BackgroundThreadPriority, OnlyTheCallingThreadMovesToIdleTime)
{
    int helperPolicy = -1;
    bool moved = false;
    std::thread helper([&] {
        // The policy has to be read in here, as 0 means the calling thread.
        moved = runCurrentThreadInIdleTime();
        helperPolicy = sched_getscheduler(0);
    });
    helper.join();
    ASSERT_TRUE(moved);
    EXPECT_EQ(helperPolicy, SCHED_IDLE);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

TEST(BackgroundThreadPriority, OnlyTheCallingThreadRunsBelowNormalPriority)
{
    const int before = getpriority(PRIO_PROCESS, id_t(gettid()));
    // Lies outside the range of nice values, so it cannot pass for a real reading.
    int helperNice = -100;
    int helperPolicy = -1;
    bool lowered = false;
    std::thread helper([&] {
        lowered = runCurrentThreadBelowNormalPriority();
        helperNice = getpriority(PRIO_PROCESS, id_t(gettid()));
        helperPolicy = sched_getscheduler(0);
    });
    helper.join();
    ASSERT_TRUE(lowered);
    // Still in the normal class, so ahead of every thread in idle time.
    EXPECT_EQ(helperPolicy, SCHED_OTHER);
    EXPECT_EQ(helperNice, 10);
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), before);
}

} // namespace
} // namespace frambolt
