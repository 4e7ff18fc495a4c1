#include "core/process_runner.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <csignal>
#include <thread>

namespace frambolt {
namespace {

using namespace std::chrono_literals;

ProcessRequest shell(const QString& script, std::chrono::milliseconds timeout = 10s)
{
    ProcessRequest request;
    request.program = QStringLiteral("/bin/sh");
    request.arguments = {QStringLiteral("-c"), script};
    request.environment = ProcessRunner::minimalEnvironment();
    request.timeout = timeout;
    return request;
}

TEST(ProcessRunner, LargeInputAndOutputFlowWithoutStalling)
{
    ProcessRequest request =
        shell(QStringLiteral("cat; cat >&2 </dev/null; head -c 3000000 /dev/zero >&2"));
    request.standardInput = QByteArray(8 * 1024 * 1024, 'x');
    const auto result = ProcessRunner::run(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitCode, 0);
    EXPECT_EQ(result->standardOutput, request.standardInput);
    EXPECT_EQ(result->standardError.size(), 3000000);
}

TEST(ProcessRunner, ExitStatusErrorsAndTheExactEnvironment)
{
    ProcessRequest request = shell(QStringLiteral("env; echo oops >&2; exit 3"));
    request.environment = QProcessEnvironment();
    request.environment.insert(QStringLiteral("ONLY_THIS"), QStringLiteral("1"));
    const auto result = ProcessRunner::run(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitCode, 3);
    EXPECT_EQ(result->standardError, "oops\n");
    EXPECT_TRUE(result->standardOutput.contains("ONLY_THIS=1"));
    EXPECT_FALSE(result->standardOutput.contains("HOME="));

    qputenv("FRAMBOLT_PROCESS_RUNNER_SECRET", "s3cret");
    const QProcessEnvironment minimal = ProcessRunner::minimalEnvironment();
    qunsetenv("FRAMBOLT_PROCESS_RUNNER_SECRET");
    EXPECT_FALSE(minimal.contains(QStringLiteral("FRAMBOLT_PROCESS_RUNNER_SECRET")));
    EXPECT_EQ(minimal.value(QStringLiteral("PATH")), qEnvironmentVariable("PATH"));
}

TEST(ProcessRunner, TheDeadlineEndsTheChildAndWhatItStarted)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const auto started = std::chrono::steady_clock::now();
    const auto result = ProcessRunner::run(
        shell(QStringLiteral("sleep 30 & echo $! > '%1'; wait").arg(pidFile), 500ms));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ProcessRunnerError::timedOut);
    EXPECT_LT(elapsed, 5s);

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t grandchild = file.readAll().trimmed().toInt();
    ASSERT_GT(grandchild, 0);
    // The killed sleep may linger as a zombie of the init process for a moment.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(grandchild));
        gone = !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        if (!gone)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
}

// What a normal end leaves running: nothing the child started, unless the child hands its work
// to a server it starts (wl-copy's selection owner), which then outlives it. The server here
// holds the runner's standard error open, as such a server may: the child's end is still the
// end of the call.
TEST(ProcessRunner, ANormalEndEndsWhatTheChildStartedUnlessItLeavesAServer)
{
    for (const bool leavesServer : {false, true}) {
        SCOPED_TRACE(leavesServer ? "leaves a server" : "ends everything");
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        ProcessRequest request =
            shell(QStringLiteral("sleep 30 >/dev/null & echo $! > '%1'").arg(pidFile));
        request.leavesServerRunning = leavesServer;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(ProcessRunner::run(request));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        QFile file(pidFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const pid_t server = file.readAll().trimmed().toInt();
        ASSERT_GT(server, 0);
        const auto alive = [server] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(server));
            return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
        };
        bool running = alive();
        for (int i = 0; i < 200 && running && !leavesServer; ++i) {
            std::this_thread::sleep_for(10ms); // a killed process lingers a moment
            running = alive();
        }
        EXPECT_EQ(running, leavesServer);
        if (running)
            ::kill(server, SIGKILL);
    }
}

// A stop request from another thread ends a child that would run for long, at once; the child
// ran at the nice level asked for, and the watcher saw it running under its own id.
TEST(ProcessRunner, AStopRequestEndsALowPriorityChildAtOnce)
{
    QTemporaryDir dir;
    const QString niceFile = dir.filePath(QStringLiteral("nice"));
    ProcessRequest request = shell(
        QStringLiteral("cut -d' ' -f19 /proc/$$/stat > '%1.new' && mv '%1.new' '%1'; sleep 60")
            .arg(niceFile),
        120s);
    request.niceness = 19;
    std::stop_source stop;
    request.stop = stop.get_token();
    std::atomic<qint64> watched = 0;
    request.whileRunning = [&](qint64 processId) {
        watched = processId;
        if (QFile::exists(niceFile))
            stop.request_stop();
    };
    const auto started = std::chrono::steady_clock::now();
    const auto result = ProcessRunner::run(request);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ProcessRunnerError::stopped);
    EXPECT_GT(watched.load(), 0);
    QFile nice(niceFile);
    ASSERT_TRUE(nice.open(QIODevice::ReadOnly));
    EXPECT_EQ(nice.readAll().trimmed(), "19");
}

TEST(ProcessRunner, AMissingProgramDoesNotStart)
{
    ProcessRequest request;
    request.program = QStringLiteral("/nonexistent/frambolt-tool");
    const auto result = ProcessRunner::run(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ProcessRunnerError::failedToStart);
}

} // namespace
} // namespace frambolt
