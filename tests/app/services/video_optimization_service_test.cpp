#include "app/flows/capture/capture_flow.h"
#include "app/services/video_optimization_service.h"

#include "media/media_probe.h"
#include "support/media_generator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class VideoOptimizationTest : public ::testing::Test {
protected:
    QTemporaryDir folder;

    QString writeBytes(const QString& name, qint64 size)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'o'));
        return path;
    }
    // An encoder that writes exactly `size` bytes to its output (the last argument). The real
    // ffmpeg cannot be made to hit a byte count; the size rule needs one.
    QString encoderWriting(qint64 size)
    {
        const QString path = folder.filePath(QStringLiteral("encoder-%1.sh").arg(size));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nfor last; do :; done\nhead -c %1 /dev/zero > "
                                    "\"$last\"\n")
                         .arg(size)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList leftovers() const
    {
        return QDir(folder.path()).entryList({".frambolt-opt-*"}, QDir::Files | QDir::Hidden);
    }
};

TEST_F(VideoOptimizationTest, ArgumentsFollowTheQuality)
{
    const QStringList common{"-y",   "-i",    "in.mov", "-map_metadata", "0",
                             "-map", "0:v:0", "-map",   "0:a?",          "-c:v"};
    const QStringList best = videoOptimizationArguments(
        "in.mov", "out.mov", videoOptimizationProfile(RecordingQuality::best));
    EXPECT_EQ(best,
              common + (QStringList{"libx265",  "-preset", "medium",    "-crf",       "24",
                                    "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-c:a",
                                    "aac",      "-b:a",    "160k",      "-ac",        "2",
                                    "-ar",      "48000",   "-tag:v",    "hvc1",       "out.mov"}));
    const QStringList compact = videoOptimizationArguments(
        "in.mov", "out.mov", videoOptimizationProfile(RecordingQuality::compact));
    EXPECT_EQ(compact,
              common + (QStringList{"libx264", "-preset", "slow", "-crf", "28", "-pix_fmt",
                                    "yuv420p", "-movflags", "+faststart", "-c:a", "aac", "-b:a",
                                    "96k", "-ac", "2", "-ar", "48000", "out.mov"}));
    EXPECT_EQ(videoOptimizationProfile(RecordingQuality::high).crf, 22);
    EXPECT_EQ(videoOptimizationProfile(RecordingQuality::balanced).audioBitrate, "128k");
}

TEST_F(VideoOptimizationTest, OnlyASavingBeyondTheMarginReplacesTheOriginal)
{
    constexpr qint64 original = 100000;
    struct Case {
        qint64 candidate;
        bool replaced;
    };
    for (const Case& c :
         {Case{original - 16384, false}, Case{original - 16385, true}, Case{0, false}}) {
        SCOPED_TRACE(c.candidate);
        const QString path = writeBytes("recording.mov", original);
        const QString encoder = encoderWriting(c.candidate);
        VideoOptimizationService service(16384, [encoder] { return encoder; });
        const auto result = service.optimizeVideo(QUrl::fromLocalFile(path), VideoExportFormat::mov,
                                                  RecordingQuality::high);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->didReplaceOriginal, c.replaced);
        EXPECT_EQ(result->method,
                  c.replaced ? VideoOptimizationMethod::ffmpeg : VideoOptimizationMethod::skipped);
        EXPECT_EQ(result->originalSizeBytes, original);
        EXPECT_EQ(result->optimizedSizeBytes, c.replaced ? c.candidate : original);
        EXPECT_EQ(QFileInfo(path).size(), c.replaced ? c.candidate : original);
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(VideoOptimizationTest, AFailedFinalRenameLeavesTheOriginalWhole)
{
    const QString path = writeBytes("recording.mov", 100000);
    const QString encoder = encoderWriting(1000);
    VideoOptimizationService service(
        16384, [encoder] { return encoder; },
        [](const QString&, const QString&, QString* error) {
            *error = QStringLiteral("Disk unplugged.");
            return false;
        });
    const auto result = service.optimizeVideo(QUrl::fromLocalFile(path), VideoExportFormat::mov,
                                              RecordingQuality::high);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().description(), "Disk unplugged.");
    EXPECT_EQ(QFileInfo(path).size(), 100000);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(VideoOptimizationTest, TheRealEncoderShrinksALooselyEncodedRecording)
{
    if (!VideoOptimizationService::installedFFmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString path = folder.filePath("recording.mov");
    test::GeneratedVideo loose;
    loose.videoCodec = "mpeg4";
    loose.extraArguments = {"-q:v", "1"};
    ASSERT_TRUE(test::generateVideo(path, loose));
    VideoOptimizationService service;
    const auto result = service.optimizeVideo(QUrl::fromLocalFile(path), VideoExportFormat::mov,
                                              RecordingQuality::compact);
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_TRUE(result->didReplaceOriginal);
    EXPECT_LT(result->optimizedSizeBytes + 16384, result->originalSizeBytes);
    const auto probed = MediaProbe::probe(path);
    ASSERT_TRUE(probed);
    EXPECT_NEAR(probed->durationSeconds, 2.0, 0.2);
    EXPECT_TRUE(probed->hasAudio);
    EXPECT_TRUE(leftovers().isEmpty());

    const auto missing = service.optimizeVideo(QUrl::fromLocalFile(folder.filePath("gone.mov")),
                                               VideoExportFormat::mov, RecordingQuality::compact);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description(), "Source video file was not found.");
}

TEST(VideoOptimizationLog, OutcomeLinesShowSizesAndSaving)
{
    const QUrl file = QUrl::fromLocalFile("/tmp/recording.mov");
    const QString replaced = optimizationOutcomeLine(
        {file, 1600000, 1000000, true, VideoOptimizationMethod::ffmpeg}, "screen");
    EXPECT_TRUE(replaced.startsWith("Optimized screen recording [FFMPEG]: "));
    EXPECT_TRUE(replaced.endsWith("(37.5% smaller)")) << replaced.toStdString();
    EXPECT_TRUE(
        optimizationOutcomeLine({file, 0, 10, true, VideoOptimizationMethod::ffmpeg}, "camera")
            .endsWith("(0.0% smaller)"));
    EXPECT_TRUE(optimizationOutcomeLine({file, 500, 500, false, VideoOptimizationMethod::skipped},
                                        "screen media")
                    .startsWith("Skipped screen media optimization [SKIPPED] (no smaller "
                                "output): "));
}

} // namespace
} // namespace frambolt
