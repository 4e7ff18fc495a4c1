// The real application binary quitting while a recording is being shrunk, as a user does it:
// a long generated recording whose shrink a quit stopped before is begun again at the start
// (the real ffmpeg, at the best quality, far from done when the quit comes), then the running
// copy is asked to quit as a newer copy asks. The process and its ffmpeg must be gone within
// 2 s, the recording as it was, and a new start must open its window and take the shrink up
// again.
#include "app/flows/capture/unfinished_optimizations.h"
#include "app/windows/shell/single_instance.h"
#include "platform/settings_store.h"

#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/thread_processors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt {
// Named, not anonymous: the unity build compiles this file with other app tests.
namespace quit_during_shrink {

QString applicationBinary()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/frambolt"));
}

class QuitDuringShrinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(applicationBinary()).isExecutable())
            GTEST_SKIP() << "the application binary is not built: "
                         << qPrintable(applicationBinary());
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("tmp"))));
        environment = QProcessEnvironment::systemEnvironment();
        // The copies' sockets and temporary files lie in this test's own folder.
        environment.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    }

    std::unique_ptr<QProcess> launch()
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(applicationBinary(), {});
        return process;
    }

    // Asks the running copy to quit as a newer copy would; true when it agreed.
    bool askToQuit()
    {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(test::helperProgram(QStringLiteral("single_instance_child")),
                    {SingleInstance::defaultServerName(), QStringLiteral("quit")});
        return child.waitForFinished(20000) && child.exitCode() == 0;
    }

    int logLinesContaining(const QString& text) const
    {
        QFile log(home.filePath(QStringLiteral(".local/state/Frambolt/frambolt.log")));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(log.readAll().count(text.toUtf8()));
    }

    // The ffmpeg the running copy started, once its encoder has begun writing.
    std::optional<qint64> runningShrink(const QProcess& copy) const
    {
        const auto ffmpeg = test::childProcessesNamed(QStringLiteral("ffmpeg"), copy.processId());
        const QStringList candidates =
            QDir(QFileInfo(recording).absolutePath())
                .entryList({QStringLiteral(".frambolt-opt-*")}, QDir::Files | QDir::Hidden);
        if (ffmpeg.size() != 1 || candidates.isEmpty())
            return std::nullopt;
        return ffmpeg[0];
    }

    test::TempHome home;
    QProcessEnvironment environment;
    QString recording;
};

TEST_F(QuitDuringShrinkTest, QuitStopsTheShrinkAtOnceAndTheNextStartTakesItUp)
{
    recording = home.filePath(QStringLiteral("Desktop/take.mp4"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(recording).absolutePath()));
    test::GeneratedVideo take;
    take.width = 1280;
    take.height = 720;
    take.seconds = 60; // minutes of work for x265 at the best quality
    take.extraArguments = {"-preset", "ultrafast"};
    ASSERT_TRUE(test::generateVideo(recording, take));
    const qint64 size = QFileInfo(recording).size();
    {
        SettingsStore settings(SettingsStore::standardFilePath());
        settings.setValue(QStringLiteral("frambolt.pref.optimizeVideoAfterRecording"), true);
        settings.setValue(QStringLiteral("frambolt.pref.recordingQuality"), QStringLiteral("Best"));
        settings.setValue(
            UnfinishedOptimizations::key(),
            QString::fromUtf8(
                QJsonDocument(QJsonArray{QJsonObject{{"path", recording}, {"label", "screen"}}})
                    .toJson(QJsonDocument::Compact)));
        settings.sync();
    }

    auto first = launch();
    ASSERT_TRUE(first->waitForStarted(10000));
    std::optional<qint64> shrink;
    ASSERT_TRUE(test::waitFor([&] { return (shrink = runningShrink(*first)).has_value(); }, 60000))
        << "no shrink began\n"
        << first->readAll().toStdString();
    EXPECT_EQ(logLinesContaining("Resuming background optimization for screen recording: "
                                 "take.mp4"),
              1);

    ASSERT_TRUE(askToQuit()) << first->readAll().toStdString();
    const bool ended = test::waitFor([&] { return first->state() == QProcess::NotRunning; }, 2000);
    EXPECT_TRUE(ended) << "the quit copy still runs 2 s later";
    EXPECT_TRUE(test::waitFor(
        [&] { return !QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(*shrink)); }, 2000))
        << "its ffmpeg still runs";
    if (!ended) {
        first->kill();
        first->waitForFinished(5000);
    }
    EXPECT_EQ(QFileInfo(recording).size(), size);
    EXPECT_EQ(logLinesContaining("Stopped 1 background optimization(s) at quit"), 1);

    // The next start opens its window and begins the shrink again.
    const int windowsShown = logLinesContaining("First window shown");
    auto second = launch();
    ASSERT_TRUE(second->waitForStarted(10000));
    EXPECT_TRUE(test::waitFor(
        [&] { return logLinesContaining("First window shown") > windowsShown; }, 30000))
        << second->readAll().toStdString();
    EXPECT_TRUE(test::waitFor([&] { return runningShrink(*second).has_value(); }, 60000));
    EXPECT_EQ(second->state(), QProcess::Running) << second->readAll().toStdString();
    EXPECT_TRUE(askToQuit());
    EXPECT_TRUE(test::waitFor([&] { return second->state() == QProcess::NotRunning; }, 2000));
    if (second->state() != QProcess::NotRunning) {
        second->kill();
        second->waitForFinished(5000);
    }
    EXPECT_EQ(QFileInfo(recording).size(), size);
}

} // namespace quit_during_shrink
} // namespace frambolt
