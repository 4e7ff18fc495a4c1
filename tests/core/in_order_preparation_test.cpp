// Items prepared on helper threads ahead of an in-order pass: each once, before the pass takes
// it, never further ahead than allowed, and none started once the pass is given up.

#include "core/in_order_preparation.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace frambolt {
namespace {

struct Case {
    int helpers;
    int lookahead;
};

TEST(InOrderPreparationTest, PreparesEachItemOnceBeforeItIsTakenAndNoFurtherAheadThanAllowed)
{
    constexpr int kItems = 60;
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{1, 4}, Case{3, 2}, Case{3, 32}}) {
        SCOPED_TRACE(testing::Message() << c.helpers << " helpers, " << c.lookahead << " ahead");
        std::array<std::atomic_int, kItems> prepared{};
        std::atomic_int taking = 0;
        std::atomic_int tooFarAhead = 0;
        {
            InOrderPreparation ahead(kItems, c.helpers, c.lookahead, [&](int index) {
                if (index >= taking.load() + c.lookahead)
                    ++tooFarAhead;
                ++prepared[std::size_t(index)];
            });
            for (int index = 0; index < kItems; ++index) {
                taking = index;
                ahead.waitFor(index);
                EXPECT_EQ(prepared[std::size_t(index)].load(), 1) << index;
            }
        }
        EXPECT_EQ(tooFarAhead.load(), 0);
        for (int index = 0; index < kItems; ++index)
            EXPECT_EQ(prepared[std::size_t(index)].load(), 1) << index;
    }
}

TEST(InOrderPreparationTest, APassGivenUpStartsNothingFurther)
{
    std::atomic_int started = 0;
    {
        InOrderPreparation ahead(1000, 3, 8, [&](int) { ++started; });
        ahead.waitFor(0);
        ahead.waitFor(1);
    }
    // Items 0 and 1, and at most the eight past the one waited for.
    EXPECT_LE(started.load(), 1 + 8);
    EXPECT_GE(started.load(), 2);
}

TEST(InOrderPreparationTest, AHelperPreparesWhileTheTakingThreadDoes)
{
    // Each of the two items waits until the other has started: only two threads at once
    // get both done.
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool bothStarted = true;
    {
        InOrderPreparation ahead(2, 1, 2, [&](int) {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return started == 2; }))
                bothStarted = false;
        });
        ahead.waitFor(0);
        ahead.waitFor(1);
    }
    EXPECT_TRUE(bothStarted);
}

} // namespace
} // namespace frambolt
