// Long work on Qt's global pool leaves the pool's threads to the short tasks it waits for, as
// Qt's image scaling waits for the rows it hands the pool.
#include "core/long_running_work.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace frambolt {
namespace {

// A pool of one thread, as on a one-processor machine: the long work waits for a short task
// it hands the same pool, which runs beside it, and the pool keeps its limit afterwards.
TEST(LongRunningWork, ShortTasksItWaitsForRunBesideItOnAOneThreadPool)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    ASSERT_TRUE(pool->waitForDone(30'000));
    const int saved = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::promise<void> shortTask;
        std::atomic<bool> shortTaskRan = false;
        startLongRunningWork([&] {
            pool->start([&] { shortTask.set_value(); });
            // Bounded so that a failure ends the test instead of hanging it.
            shortTaskRan = shortTask.get_future().wait_for(std::chrono::seconds(20)) ==
                           std::future_status::ready;
        });
        ASSERT_TRUE(pool->waitForDone(60'000));
        EXPECT_TRUE(shortTaskRan) << "the short task waited behind the long work";
        EXPECT_EQ(pool->maxThreadCount(), 1);
    }
    pool->setMaxThreadCount(saved);
}

} // namespace
} // namespace frambolt
