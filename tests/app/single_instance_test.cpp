/*
 * Tests how a second copy of the program hands its files or a quit request to the one already
 * running, with two real processes. The fixture starts this same executable again, filtered to the
 * child case, and passes socket name, mode and file through the environment. The child reports
 * what it was told through its exit code, while the parent keeps its event loop running so that
 * its own SingleInstance can answer.
 */
#include "app/single_instance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The second process of the two-process tests: this same test executable, started with a
// filter that runs only this case and the socket name in the environment.
TEST(SingleInstanceChild, HandsItsFilesToTheRunningCopy)
{
    // An ordinary run of all tests has no name set and must skip here, since the exit calls below
    // would end the whole run.
    const QString name = qEnvironmentVariable("FRAMBOLT_TEST_INSTANCE_NAME");
    if (name.isEmpty())
        GTEST_SKIP() << "runs only as the second process of SingleInstanceTest";
    SingleInstance instance(name);
    const QString mode = qEnvironmentVariable("FRAMBOLT_TEST_INSTANCE_MODE");
    // Leaving through exit keeps gtest from setting the code itself. For a quit request 3 means
    // refused, 0 quitting and 4 any other answer; for a start 0 means secondary and 2 any other
    // role.
    if (mode == QLatin1String("quit")) {
        const auto answer = instance.requestQuit();
        ::exit(answer == SingleInstance::QuitAnswer::refused ? 3 : answer == SingleInstance::QuitAnswer::quitting ? 0 : 4);
    }
    ::exit(instance.start({qEnvironmentVariable("FRAMBOLT_TEST_INSTANCE_FILE")}) ==
                   SingleInstance::Role::secondary
               ? 0
               : 2);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    // A fresh name for each test keeps parallel runs and an installed copy off the same socket.
    QString name = QStringLiteral("frambolt-test-") + QUuid::createUuid().toString(QUuid::Id128);

    // Starts the second process and runs the event loop until it exits; its exit code.
    int runSecondCopy(const QString& mode, const QString& file = {})
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FRAMBOLT_TEST_INSTANCE_NAME", name);
        env.insert("FRAMBOLT_TEST_INSTANCE_MODE", mode);
        env.insert("FRAMBOLT_TEST_INSTANCE_FILE", file);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        // An event loop is used instead of a blocking wait because the first instance lives in
        // this thread and has to handle the child's request meanwhile. The connection is made
        // before the start, so even a quick exit ends the loop.
        QEventLoop loop;
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        // A child that hangs is given 15 seconds; the state check after the loop then fails.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SingleInstanceChild.*"});
        loop.exec();
        EXPECT_EQ(child.state(), QProcess::NotRunning);
        // A crash gives -1, which no test expects.
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    }
};

TEST_F(SingleInstanceTest, ASecondLaunchForwardsItsFileAndExits)
{
    SingleInstance first(name);
    ASSERT_EQ(first.start({}), SingleInstance::Role::primary);
    QStringList received;
    QObject::connect(&first, &SingleInstance::filesReceived,
                     [&](const QStringList& files) { received += files; });
    EXPECT_EQ(runSecondCopy("open", "/tmp/demo project.zel"), 0);
    // The child may be gone before its message has been delivered here, so pending events are
    // handled before the list is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(received, QStringList{"/tmp/demo project.zel"});
}

TEST_F(SingleInstanceTest, ARunningCopyMayRefuseToQuit)
{
    SingleInstance first(name);
    ASSERT_EQ(first.start({}), SingleInstance::Role::primary);
    bool recording = true;
    int quits = 0;
    // The policy reads `recording` by reference at each request, so changing the variable is
    // enough to turn the next answer from refused to quitting. A refused request must not emit
    // quitRequested.
    first.setQuitPolicy([&] { return !recording; });
    QObject::connect(&first, &SingleInstance::quitRequested, [&] { ++quits; });
    EXPECT_EQ(runSecondCopy("quit"), 3);
    EXPECT_EQ(quits, 0);
    recording = false;
    EXPECT_EQ(runSecondCopy("quit"), 0);
    EXPECT_EQ(quits, 1);
}

TEST_F(SingleInstanceTest, ALeftOverSocketDoesNotBlockTheNextStart)
{
    {
        // The inner block ends this instance before the next one starts under the same name, which
        // must become primary, not secondary.
        SingleInstance crashed(name);
        ASSERT_EQ(crashed.start({}), SingleInstance::Role::primary);
    }
    SingleInstance next(name);
    EXPECT_EQ(next.start({}), SingleInstance::Role::primary);
}

} // namespace
} // namespace frambolt
