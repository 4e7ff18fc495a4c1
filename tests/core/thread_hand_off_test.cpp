// Work handed through Qt's queues arrives whole, whichever way it goes, and in the
// ThreadSanitizer tree (scripts/sanitize thread) with an order the sanitizer sees. Queued as
// plain lambdas, the same work is reported there as raced: the pool's one thread, busy with the
// task before, takes each next task from Qt's queue under Qt's own lock, and the main thread,
// busy with the call before, takes each next call the same way.
#include "core/guarded.h"
#include "core/thread_hand_off.h"

#include "support/event_loop_waits.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

namespace frambolt {
namespace {

constexpr int kPieces = 300;

// What piece `i` carries: written by the queuing thread just before it is queued.
std::vector<int> piece(int i)
{
    std::vector<int> values(16 + i % 48);
    std::iota(values.begin(), values.end(), i);
    return values;
}

long long sum(const std::vector<int>& values)
{
    return std::accumulate(values.begin(), values.end(), 0LL);
}

TEST(ThreadHandOff, TasksQueuedBehindABusyPoolThreadArriveWholeInOrder)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    Guarded<std::vector<long long>> sums;
    for (int i = 0; i < kPieces; ++i)
        startOnPool(pool, [&sums, values = piece(i)] { sums.lock()->push_back(sum(values)); });
    ASSERT_TRUE(pool.waitForDone(60'000));
    const auto arrived = sums.lock();
    ASSERT_EQ(arrived->size(), std::size_t(kPieces));
    for (int i = 0; i < kPieces; ++i)
        EXPECT_EQ((*arrived)[std::size_t(i)], sum(piece(i))) << "piece " << i;
}

// Started only when the pool's thread is free, each task is taken by a thread that was idle
// in Qt's wait for work, the way the blur's helper threads take their bands.
TEST(ThreadHandOff, TasksStartedOnAFreePoolThreadArriveWhole)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    Guarded<std::vector<long long>> sums;
    for (int i = 0; i < kPieces; ++i) {
        while (!tryStartOnPool(pool, [&sums, values = piece(i)] {
            sums.lock()->push_back(sum(values));
        })) {
            std::this_thread::yield();
        }
    }
    ASSERT_TRUE(pool.waitForDone(60'000));
    const auto arrived = sums.lock();
    ASSERT_EQ(arrived->size(), std::size_t(kPieces));
    for (int i = 0; i < kPieces; ++i)
        EXPECT_EQ((*arrived)[std::size_t(i)], sum(piece(i))) << "piece " << i;
}

TEST(ThreadHandOff, CallsQueuedFromAnotherThreadArriveWholeInOrder)
{
    QObject receiver;
    std::vector<long long> sums; // main thread only
    std::thread sender([&] {
        for (int i = 0; i < kPieces; ++i)
            // The call empties what it carries, as one that moves its result out does.
            invokeOnThreadOf(&receiver, [&sums, values = piece(i)]() mutable {
                sums.push_back(sum(values));
                values.clear();
            });
    });
    sender.join();
    ASSERT_TRUE(test::waitFor([&] { return sums.size() == std::size_t(kPieces); }));
    for (int i = 0; i < kPieces; ++i)
        EXPECT_EQ(sums[std::size_t(i)], sum(piece(i))) << "piece " << i;
}

// A call whose receiver is destroyed before it runs is dropped: it never runs, and what it
// carries is released.
TEST(ThreadHandOff, ACallToAReceiverDestroyedFirstIsDroppedAndReleased)
{
    auto carried = std::make_shared<int>(0);
    bool ran = false;
    {
        QObject receiver;
        std::thread sender(
            [&, held = carried] { invokeOnThreadOf(&receiver, [&ran, held] { ran = true; }); });
        sender.join();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(carried.use_count(), 1);
}

TEST(ThreadHandOff, ResultsOfWorkRunOnAPoolArriveWholeThroughTheirFutures)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::vector<QFuture<long long>> futures;
    for (int i = 0; i < kPieces; ++i)
        futures.push_back(runOnPool(pool, [values = piece(i)] { return sum(values); }));
    // Running as soon as it is returned, as a watcher set on it then expects.
    EXPECT_TRUE(futures.back().isRunning());
    QFutureWatcher<long long> last;
    std::optional<long long> lastSeen;
    QObject::connect(&last, &QFutureWatcher<long long>::finished,
                     [&] { lastSeen = last.result(); });
    last.setFuture(futures.back());
    ASSERT_TRUE(test::waitFor([&] { return lastSeen.has_value(); }));
    EXPECT_EQ(*lastSeen, sum(piece(kPieces - 1)));
    for (int i = 0; i < kPieces; ++i)
        EXPECT_EQ(futures[std::size_t(i)].result(), sum(piece(i))) << "piece " << i;
}

// Results that nobody reads are torn down with the last of their futures, here, after the
// worker built them.
TEST(ThreadHandOff, ResultsNobodyReadsAreLetGoOfOnTheMainThread)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    for (bool eventsFirst : {false, true}) {
        SCOPED_TRACE(eventsFirst);
        std::vector<QFuture<std::vector<int>>> futures;
        for (int i = 0; i < kPieces; ++i)
            futures.push_back(runOnPool(pool, [i] { return piece(i); }));
        ASSERT_TRUE(pool.waitForDone(60'000));
        if (eventsFirst)
            QCoreApplication::processEvents();
        futures.clear();
        QCoreApplication::processEvents();
    }
}

// Work cancelled before its turn does not run; its future still finishes.
TEST(ThreadHandOff, WorkWhoseFutureIsCancelledBeforeItsTurnDoesNotRun)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    QFuture<void> blocker = runOnPool(pool, [released] { released.wait(); });
    std::atomic<bool> ran = false;
    QFuture<int> queued = runOnPool(pool, [&ran] {
        ran = true;
        return 1;
    });
    queued.cancel();
    release.set_value();
    ASSERT_TRUE(pool.waitForDone(60'000));
    EXPECT_TRUE(blocker.isFinished());
    EXPECT_TRUE(queued.isFinished());
    EXPECT_FALSE(ran);
}

// The result comes back on the main thread, in the order the work was queued, and not at all
// once the context is gone.
TEST(ThreadHandOff, ResultsHandedBackFromAPoolReachALivingContextOnly)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QObject context;
    auto gone = std::make_unique<QObject>();
    std::vector<long long> sums; // main thread only
    int late = 0;
    for (int i = 0; i < kPieces; ++i) {
        runOnPoolThen(
            pool, [values = piece(i)] { return sum(values); }, &context,
            [&sums](long long value) { sums.push_back(value); });
        runOnPoolThen(
            pool, [] {}, gone.get(), [&late] { ++late; });
    }
    gone.reset();
    ASSERT_TRUE(test::waitFor([&] { return sums.size() == std::size_t(kPieces); }));
    ASSERT_TRUE(pool.waitForDone(60'000));
    QCoreApplication::processEvents();
    for (int i = 0; i < kPieces; ++i)
        EXPECT_EQ(sums[std::size_t(i)], sum(piece(i))) << "piece " << i;
    EXPECT_EQ(late, 0);
}

} // namespace
} // namespace frambolt
