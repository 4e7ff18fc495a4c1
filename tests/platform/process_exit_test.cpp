#include "support/fixtures.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

using namespace frambolt;

// Qt Multimedia's sound engine, destroyed among the libraries' static destructors, races its
// own thread when it disconnects from the sound server; about one process in a hundred that
// played sound and ended through exit() aborted inside libpulse. Ending through endProcess
// never runs that teardown. The race is rare, so the check is many real processes on this
// test's own sound server, several at once.
TEST(ProcessExit, AProcessThatPlayedSoundEndsWithItsStatusAndItsOutputEveryTime)
{
    constexpr int kRuns = 160;
    constexpr int kAtOnce = 8;
    int finished = 0;
    std::vector<QString> failures;
    for (int batch = 0; batch < kRuns / kAtOnce; ++batch) {
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < kAtOnce; ++i) {
            auto child = std::make_unique<QProcess>();
            // Stopped at different moments of the output's life.
            child->start(test::helperProgram(QStringLiteral("sound_exit_child")),
                         {QString::number(10 + (batch * kAtOnce + i) % 40)});
            children.push_back(std::move(child));
        }
        for (auto& child : children) {
            ASSERT_TRUE(child->waitForFinished(60'000)) << "a child did not end";
            ++finished;
            const QByteArray output = child->readAllStandardOutput();
            if (child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0 ||
                output != "played")
                failures.push_back(QStringLiteral("status %1/%2, output \"%3\": %4")
                                       .arg(int(child->exitStatus()))
                                       .arg(child->exitCode())
                                       .arg(QString::fromUtf8(output),
                                            QString::fromUtf8(child->readAllStandardError())));
        }
    }
    EXPECT_EQ(finished, kRuns);
    for (const QString& failure : failures)
        ADD_FAILURE() << failure.toStdString();
}
