#include "editor/model/ai_jobs/ai_task_queue.h"

#include <QString>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

struct TestJob {
    QString name;
};

TEST(AITaskQueue, WaitsInOrderAndAnswersOnlyTheJobUnderWay)
{
    // The waiting line lives where the caller keeps it, as the editor state keeps the panes'.
    std::vector<int> line;
    AITaskQueue<int, TestJob> queue([&line]() -> auto& { return line; });
    queue.enqueue(3);
    queue.enqueue(1);
    EXPECT_EQ(line, (std::vector<int>{3, 1}));
    EXPECT_TRUE(queue.isWaiting(1));
    EXPECT_FALSE(queue.isWaiting(2));

    EXPECT_EQ(queue.takeNext(), 3);
    const std::uint64_t first = queue.start(std::make_unique<TestJob>(TestJob{"first"}));
    EXPECT_TRUE(queue.isRunning());
    ASSERT_TRUE(queue.job(first));
    EXPECT_EQ(queue.job(first)->name, "first");

    // An ended job answers nothing, not even once the next one runs.
    EXPECT_EQ(queue.finish()->name, "first");
    EXPECT_FALSE(queue.job(first));
    EXPECT_EQ(queue.takeNext(), 1);
    const std::uint64_t second = queue.start(std::make_unique<TestJob>(TestJob{"second"}));
    EXPECT_NE(first, second);
    EXPECT_FALSE(queue.job(first));
    EXPECT_EQ(queue.current(), queue.job(second));
    EXPECT_FALSE(queue.takeNext());
    EXPECT_FALSE(queue.hasWaiting());

    // Without a list of the caller's the queue keeps its own.
    AITaskQueue<int, TestJob> own;
    own.enqueue(7);
    EXPECT_TRUE(own.hasWaiting());
    own.clearWaiting();
    EXPECT_FALSE(own.takeNext());
}

} // namespace
} // namespace frambolt
