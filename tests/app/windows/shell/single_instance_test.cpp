#include "app/windows/shell/single_instance.h"

#include "platform/instance_lock.h"
#include "support/fixtures.h"
#include "support/event_loop_waits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString name = QStringLiteral("frambolt-test-") + QUuid::createUuid().toString(QUuid::Id128);

    // Runs the later launch (tests/helpers/single_instance_child) with `arguments` after the
    // socket name, and the event loop until it exits; its exit code.
    int runSecondCopy(const QStringList& arguments)
    {
        QProcess child;
        QEventLoop loop;
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&child, &QProcess::errorOccurred, &loop,
                         [&](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart)
                                 loop.quit();
                         });
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        child.start(test::helperProgram(QStringLiteral("single_instance_child")),
                    QStringList{name} + arguments);
        loop.exec();
        EXPECT_EQ(child.state(), QProcess::NotRunning);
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
    EXPECT_EQ(runSecondCopy({"open", "/tmp/demo project.zel"}), 0);
    test::waitFor([&] { return !received.isEmpty(); });
    EXPECT_EQ(received, QStringList{"/tmp/demo project.zel"});
}

TEST_F(SingleInstanceTest, ARunningCopyMayRefuseToQuit)
{
    SingleInstance first(name);
    ASSERT_EQ(first.start({}), SingleInstance::Role::primary);
    bool recording = true;
    int quits = 0;
    first.setQuitPolicy([&] { return !recording; });
    QObject::connect(&first, &SingleInstance::quitRequested, [&] { ++quits; });
    EXPECT_EQ(runSecondCopy({"quit"}), 3);
    EXPECT_EQ(quits, 0);
    recording = false;
    EXPECT_EQ(runSecondCopy({"quit"}), 0);
    EXPECT_EQ(quits, 1);
}

// The lock is one holder's at a time, and free again once that holder is gone.
TEST_F(SingleInstanceTest, TheLockHasOneHolderAtATime)
{
    const QString path = InstanceLock::pathFor(name);
    auto first = std::make_unique<InstanceLock>(path);
    InstanceLock second(path);
    ASSERT_TRUE(first->tryLock());
    EXPECT_FALSE(second.tryLock());
    first.reset();
    EXPECT_TRUE(second.tryLock());
}

// A launch that comes while the lock's holder is not listening yet (it took the lock an
// instant before) waits for it and hands its file over, instead of starting a second copy.
TEST_F(SingleInstanceTest, ALaunchWaitsForAHolderThatIsNotListeningYet)
{
    auto lock = std::make_unique<InstanceLock>(InstanceLock::pathFor(name));
    ASSERT_TRUE(lock->tryLock());
    QProcess later;
    later.start(test::helperProgram(QStringLiteral("single_instance_child")),
                {name, QStringLiteral("open"), QStringLiteral("/tmp/late.zel")});
    ASSERT_TRUE(later.waitForStarted(10000));
    // It does not give up while nobody listens.
    EXPECT_FALSE(later.waitForFinished(1000));

    SingleInstance first(name, std::move(lock));
    ASSERT_EQ(first.start({}), SingleInstance::Role::primary);
    QStringList received;
    QObject::connect(&first, &SingleInstance::filesReceived,
                     [&](const QStringList& files) { received += files; });
    EXPECT_TRUE(test::waitFor([&] { return later.state() == QProcess::NotRunning; }));
    EXPECT_EQ(later.exitCode(), 0);
    test::waitFor([&] { return !received.isEmpty(); });
    EXPECT_EQ(received, QStringList{"/tmp/late.zel"});
}

// A copy of another runtime folder (another session's, a test's) holds a lock of its own and
// is a primary too; it must not take over the socket, or this copy's later launches would
// hand their files to it.
TEST_F(SingleInstanceTest, ACopyOfAnotherRuntimeFolderDoesNotReceiveThisOnesFiles)
{
    QTemporaryDir ours;
    QTemporaryDir theirs;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const auto useRuntime = [](const QTemporaryDir& folder) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    };
    useRuntime(ours);
    SingleInstance first(name);
    ASSERT_EQ(first.start({}), SingleInstance::Role::primary);
    useRuntime(theirs);
    SingleInstance other(name);
    ASSERT_EQ(other.start({}), SingleInstance::Role::primary);
    useRuntime(ours);
    QStringList received;
    QStringList misdelivered;
    QObject::connect(&first, &SingleInstance::filesReceived,
                     [&](const QStringList& files) { received += files; });
    QObject::connect(&other, &SingleInstance::filesReceived,
                     [&](const QStringList& files) { misdelivered += files; });
    const int handedOver = runSecondCopy({"open", "/tmp/ours.zel"});
    test::waitFor([&] { return !received.isEmpty() || !misdelivered.isEmpty(); });
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
    EXPECT_EQ(handedOver, 0);
    EXPECT_EQ(received, QStringList{"/tmp/ours.zel"});
    EXPECT_TRUE(misdelivered.isEmpty());
}

TEST_F(SingleInstanceTest, ALeftOverSocketDoesNotBlockTheNextStart)
{
    {
        SingleInstance crashed(name);
        ASSERT_EQ(crashed.start({}), SingleInstance::Role::primary);
    }
    SingleInstance next(name);
    EXPECT_EQ(next.start({}), SingleInstance::Role::primary);
}

} // namespace
} // namespace frambolt
