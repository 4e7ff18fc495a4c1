#include "core/main_thread_check.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

namespace frambolt {
namespace {

// A function whose contract is main thread only, checked as every such entry is.
int mainThreadOnlyCommand()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return 7;
}

void onStdThread(const std::function<void()>& work)
{
    std::thread worker(work);
    worker.join();
}

void onQThread(const std::function<void()>& work)
{
    QThread* worker = QThread::create(work);
    worker->start();
    worker->wait();
    delete worker;
}

TEST(MainThreadCheck, PassesOnTheApplicationThread)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_TRUE(isOnMainThread());
    checkMainThread();
    EXPECT_EQ(mainThreadOnlyCommand(), 7);
    bool onWorker = true;
    onStdThread([&] { onWorker = isOnMainThread(); });
    EXPECT_FALSE(onWorker);
}

// Each call from a worker thread runs in a child process of its own (a death test), which must
// end by the abort and name the function it was in.
TEST(MainThreadCheckDeathTest, ACallFromAWorkerThreadAbortsNamingTheFunction)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        void (*run)(const std::function<void()>&);
    } workers[] = {{"std::thread", onStdThread}, {"QThread", onQThread}};
    for (const auto& worker : workers) {
        EXPECT_EXIT(worker.run([] { checkMainThread(); }), testing::KilledBySignal(SIGABRT),
                    "main thread only: .*TestBody.*main_thread_check_test\\.cpp")
            << worker.name;
#if defined(FRAMBOLT_MAIN_THREAD_CHECKS)
        EXPECT_EXIT(worker.run([] { mainThreadOnlyCommand(); }), testing::KilledBySignal(SIGABRT),
                    "main thread only: .*mainThreadOnlyCommand")
            << worker.name;
#endif
    }
}

TEST(MainThreadCheckDeathTest, WithoutAnApplicationObjectEveryThreadPasses)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The test main's application object lives on its stack: the child ends it in place
            // and never returns there.
            QCoreApplication::instance()->~QCoreApplication();
            bool passed = false;
            onStdThread([&] {
                checkMainThread();
                passed = mainThreadOnlyCommand() == 7 && isOnMainThread();
            });
            std::_Exit(passed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace frambolt
