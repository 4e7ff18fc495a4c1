/*
 * Exports stretches of generated media to audio files and checks them with ffprobe, or checks the
 * error and the absence of a file when the export can't succeed. The direct calls to
 * writeAIAudioExport block and return their result. The exporter object answers later through a
 * callback, so its test waits on the event loop. Sources and direct outputs live in the fixture's
 * temporary home; the exporter picks its own paths, and the files it hands over are the caller's
 * to delete.
 */
#include "editor/ai_jobs/ai_audio_export.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;

// In order: the error domain, the text that comes with code 1 (no audio) and the text that comes
// with code 2 (unreadable or absent source).
const AIAudioExportMessages kMessages{QStringLiteral("FramboltCaptionGeneration"),
                                      QStringLiteral("No audio."),
                                      QStringLiteral("Cannot prepare.")};

class AIAudioExportTest : public TempHomeTest {
protected:
    // One path serves all direct exports of a test, so a loop must clear it between successful
    // cases.
    QString out() const { return home.filePath(QStringLiteral("out.m4a")); }
    double durationOf(const QString& path)
    {
        return probeWithFfprobe(path)[QStringLiteral("format")][QStringLiteral("duration")]
            .toString()
            .toDouble();
    }
};

TEST_F(AIAudioExportTest, WritesTheStretchAsAACWithinOneFrame)
{
    const QString source = home.filePath(QStringLiteral("tone.m4a"));
    ASSERT_TRUE(generateTone(source, 5.0));
    // A negative offset still gives the full second asked for, and a stretch of 0.01 s is
    // lengthened to 0.05 s.
    const struct {
        double offset, duration, expected;
    } cases[] = {{1.0, 2.5, 2.5}, {-2.0, 1.0, 1.0}, {0.5, 0.01, 0.05}};
    for (const auto& c : cases) {
        // Without this the probe could read the file of the case before.
        QFile::remove(out());
        ASSERT_TRUE(writeAIAudioExport({QUrl::fromLocalFile(source), c.offset, c.duration}, out(),
                                       kMessages));
        const QJsonObject probe = probeWithFfprobe(out());
        EXPECT_EQ(
            ffprobeStream(probe, QStringLiteral("audio"))[QStringLiteral("codec_name")].toString(),
            QStringLiteral("aac"));
        // AAC is coded in frames of 1024 samples, about 0.021 s at 48 kHz, so a length can be off
        // by up to one frame.
        EXPECT_NEAR(durationOf(out()), c.expected, 1024.0 / 48000.0) << c.offset;
    }
}

TEST_F(AIAudioExportTest, FailuresSayWhyAndLeaveNoFile)
{
    const QString silent = home.filePath(QStringLiteral("silent.mp4"));
    ASSERT_TRUE(generateVideo(silent, {.seconds = 1, .withAudio = false}));
    const QString text = home.filePath(QStringLiteral("notes.m4a"));
    {
        // The block closes the file, which puts its text on disk before the export opens it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a movie");
    }
    const struct {
        QString source;
        int code;
        QString message;
    } cases[] = {{silent, 1, QStringLiteral("No audio.")},
                 {text, 2, QStringLiteral("Cannot prepare.")},
                 {home.filePath(QStringLiteral("gone.mov")), 2, QStringLiteral("Cannot prepare.")}};
    for (const auto& c : cases) {
        const auto written =
            writeAIAudioExport({QUrl::fromLocalFile(c.source), 0, 1}, out(), kMessages);
        ASSERT_FALSE(written) << c.source.toStdString();
        EXPECT_EQ(written.error(),
                  (FeatureError{QStringLiteral("FramboltCaptionGeneration"), c.code, c.message}));
        EXPECT_FALSE(QFileInfo::exists(out()));
    }
}

TEST_F(AIAudioExportTest, AStoppedExportIsACancellationWithoutAPartialCopy)
{
    const QString source = home.filePath(QStringLiteral("tone.m4a"));
    ASSERT_TRUE(generateTone(source, 3.0));
    std::stop_source stop;
    // Stopped before the call, so the outcome doesn't depend on how fast the export runs.
    stop.request_stop();
    const auto written =
        writeAIAudioExport({QUrl::fromLocalFile(source), 0, 3}, out(), kMessages, stop.get_token());
    ASSERT_FALSE(written);
    // Callers tell a cancellation from a failure by this domain.
    EXPECT_EQ(written.error().domain, QString::fromLatin1(kAIAudioExportCancelledDomain));
    EXPECT_FALSE(QFileInfo::exists(out()));
}

TEST_F(AIAudioExportTest, TheExporterHandsEachFileToTheMainThreadUnderANewName)
{
    const QString source = home.filePath(QStringLiteral("tone.m4a"));
    ASSERT_TRUE(generateTone(source, 1.0));
    AIAudioExporter exporter;
    std::vector<QString> paths;
    // Both exports start before either is awaited, with the same source and prefix, so the names
    // have to differ by themselves.
    for (int i = 0; i < 2; ++i)
        exporter.exportAudio({QUrl::fromLocalFile(source), 0, 1}, QStringLiteral("frambolt-test"),
                             kMessages, [&](std::expected<QString, FeatureError> written) {
                                 // A failed ASSERT leaves just this lambda; the path is then not
                                 // added and the wait below runs into its timeout.
                                 ASSERT_TRUE(written);
                                 paths.push_back(*written);
                             });
    ASSERT_TRUE(waitFor([&] { return paths.size() == 2; }, 30'000));
    EXPECT_NE(paths[0], paths[1]);
    for (const QString& path : paths) {
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("frambolt-test-")));
        EXPECT_TRUE(QFile::remove(path)); // the caller's
    }
}

} // namespace
} // namespace frambolt
