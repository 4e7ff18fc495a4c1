// The real application binary started twice at once, as a user double-clicking does: exactly
// one copy stays, the other hands over and exits; the copy that stays cleans up what an
// earlier, killed copy left behind. A start that finds a copy holding on without answering
// says so on screen.
#include "app/windows/shell/single_instance.h"
#include "app/windows/shell/still_running_notice.h"
#include "platform/instance_lock.h"

#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace frambolt {
namespace {

QString applicationBinary()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/frambolt"));
}

// Pairs run by the suite; FRAMBOLT_LAUNCH_PAIRS asks for more (the 20 of a longer check).
int pairCount()
{
    const int asked = qEnvironmentVariableIntValue("FRAMBOLT_LAUNCH_PAIRS");
    return asked > 0 ? asked : 3;
}

class SimultaneousLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(applicationBinary()).isExecutable())
            GTEST_SKIP() << "the application binary is not built: "
                         << qPrintable(applicationBinary());
        ASSERT_TRUE(QDir().mkpath(temporary()));
        environment = QProcessEnvironment::systemEnvironment();
        // The copies' sockets and temporary files lie in this test's own folder.
        environment.insert(QStringLiteral("TMPDIR"), temporary());
    }

    QString temporary() const { return home.filePath(QStringLiteral("tmp")); }

    std::unique_ptr<QProcess> launch()
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(applicationBinary(), {});
        return process;
    }

    // Asks the running copy to quit as a newer copy would; true when it answered and ended.
    bool quitRunningCopy(QProcess& running)
    {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(test::helperProgram(QStringLiteral("single_instance_child")),
                    {SingleInstance::defaultServerName(), QStringLiteral("quit")});
        if (!child.waitForFinished(20000) || child.exitCode() != 0)
            return false;
        return test::waitFor([&] { return running.state() == QProcess::NotRunning; }, 30000);
    }

    test::TempHome home;
    QProcessEnvironment environment;
};

TEST_F(SimultaneousLaunchTest, TwoLaunchesAtOnceLeaveExactlyOneCopy)
{
    // What a copy killed during an export and an optimisation left.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString leftExport = QDir(temporary()).filePath("frambolt-export-audio-" + uuid + ".m4a");
    const QString videos = home.filePath(".local/share/Frambolt/Projects/Media/Videos");
    ASSERT_TRUE(QDir().mkpath(videos));
    const QString leftCopy = QDir(videos).filePath(".frambolt-opt-" + uuid + ".mp4");
    for (const QString& path : {leftExport, leftCopy}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }

    const int pairs = pairCount();
    int oneCopy = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        std::array<std::unique_ptr<QProcess>, 2> copies{launch(), launch()};
        for (auto& copy : copies)
            ASSERT_TRUE(copy->waitForStarted(10000));
        // The later of the two hands over to the other and ends.
        ASSERT_TRUE(test::waitFor(
            [&] {
                return copies[0]->state() == QProcess::NotRunning ||
                       copies[1]->state() == QProcess::NotRunning;
            },
            60000))
            << "pair " << pair << ": both copies still run";
        const int ended = copies[0]->state() == QProcess::NotRunning ? 0 : 1;
        QProcess& handedOver = *copies[ended];
        QProcess& running = *copies[1 - ended];
        EXPECT_EQ(handedOver.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(handedOver.exitCode(), 0) << handedOver.readAll().toStdString();
        const bool alone = running.state() != QProcess::NotRunning;
        EXPECT_TRUE(alone) << "pair " << pair << ": no copy kept running\n"
                           << running.readAll().toStdString();
        if (pair == 0) {
            EXPECT_TRUE(test::waitFor(
                [&] { return !QFile::exists(leftExport) && !QFile::exists(leftCopy); }, 30000));
            const QString logPath = home.filePath(".local/state/Frambolt/frambolt.log");
            EXPECT_TRUE(test::waitFor([&] {
                QFile log(logPath);
                return log.open(QIODevice::ReadOnly) &&
                       log.readAll().contains(
                           ("Removed left-over work file " + leftExport).toUtf8());
            })) << "the log does not tell of the clean-up";
        }
        if (alone) {
            EXPECT_TRUE(quitRunningCopy(running)) << running.readAll().toStdString();
            oneCopy += handedOver.exitCode() == 0 ? 1 : 0;
        }
        for (auto& copy : copies)
            if (copy->state() != QProcess::NotRunning) {
                copy->kill();
                copy->waitForFinished(5000);
            }
    }
    EXPECT_EQ(oneCopy, pairs);
    std::printf("one copy in %d of %d simultaneous launch pairs\n", oneCopy, pairs);
}

// A copy that holds the lock but does not answer (one still ending after its quit, here this
// test holding the lock itself): the new start waits its while, then says so in a window of
// its own, not only on the standard error, and ends once the notice is closed.
TEST_F(SimultaneousLaunchTest, AStartThatFindsACopyNotAnsweringSaysSoOnScreen)
{
    InstanceLock held(InstanceLock::pathFor(SingleInstance::defaultServerName()));
    ASSERT_TRUE(held.tryLock());
    auto start = launch();
    ASSERT_TRUE(start->waitForStarted(10000));
    QString notice;
    ASSERT_TRUE(test::waitFor(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), anotherCopyStillRunningTitle()});
            search.waitForFinished(5000);
            notice = QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0);
            return !notice.isEmpty() || start->state() == QProcess::NotRunning;
        },
        SingleInstance::kHandOverWaitMs + 20000));
    ASSERT_FALSE(notice.isEmpty()) << "no notice on screen\n" << start->readAll().toStdString();
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), notice});
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(test::waitFor([&] { return start->state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(start->exitCode(), 1);
    EXPECT_TRUE(start->readAll().contains("another copy is running but took no files"));
    if (start->state() != QProcess::NotRunning) {
        start->kill();
        start->waitForFinished(5000);
    }
}

} // namespace
} // namespace frambolt
