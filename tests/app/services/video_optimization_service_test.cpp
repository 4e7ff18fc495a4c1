/*
 * Checks three things: the ffmpeg argument list built for a quality, what the optimization service
 * does to a recording on disk, and the log line for an outcome. Most service tests swap ffmpeg for
 * small shell scripts, so output sizes and error texts are exact; two use the installed ffmpeg and
 * skip without it. Each service test puts a recording in a temporary folder, calls optimizeVideo,
 * then compares the result, the recording's size and what lies beside it. The stop test runs that
 * blocking call on a second thread while the test thread watches the ffmpeg process.
 */
#include "app/flows/capture/capture_flow.h"
#include "app/services/video_optimization_service.h"

#include "media/media_probe.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/thread_processors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stop_token>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

namespace frambolt {
namespace {

// Recording, fake encoders and the service's working copies share one folder per test, so a
// forgotten copy shows up in leftovers() and everything goes when the fixture does.
class VideoOptimizationTest : public ::testing::Test {
protected:
    QTemporaryDir folder;

    // The bytes are no real video, which is enough for the scripted encoders, as they never read
    // their input. The file is flushed and closed when `file` goes out of scope, so its size on
    // disk is right once the path is returned.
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
        // The size is part of the name, so cases with different sizes never share a script.
        const QString path = folder.filePath(QStringLiteral("encoder-%1.sh").arg(size));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The empty shell loop walks all arguments and leaves the final one in `last`. With a size
        // of 0 the redirection still creates the file, so that case gives an empty copy rather
        // than none.
        script.write(QStringLiteral("#!/bin/sh\nfor last; do :; done\nhead -c %1 /dev/zero > "
                                    "\"$last\"\n")
                         .arg(size)
                         .toUtf8());
        // The script has to be closed before it is run: its text may still be buffered, and Linux
        // refuses to execute a file that is open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList leftovers() const
    {
        // The working copies have names that begin with a dot. Without QDir::Hidden the list would
        // be empty whatever was left behind, and the checks on it would prove nothing.
        return QDir(folder.path()).entryList({".frambolt-opt-*"}, QDir::Files | QDir::Hidden);
    }
};

TEST_F(VideoOptimizationTest, ArgumentsFollowTheQuality)
{
    // The question mark in 0:a? makes the sound optional, so a silent recording does not make
    // ffmpeg fail. 0:v:0 takes the first video stream only.
    const QStringList common{"-y",   "-i",    "in.mov", "-map_metadata", "0",
                             "-map", "0:v:0", "-map",   "0:a?",          "-c:v"};
    const QStringList best = videoOptimizationArguments(
        "in.mov", "out.mov", videoOptimizationProfile(RecordingQuality::best));
    // ffmpeg applies options to the output that follows them, so the output path has to come last.
    // The hvc1 tag belongs to the libx265 profile alone; the libx264 list below goes without it.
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
    // x265's pool size goes to the HEVC profile only, just before the output.
    EXPECT_EQ(videoOptimizationArguments(
                  "in.mov", "out.mov", videoOptimizationProfile(RecordingQuality::best), "pools=2"),
              best.mid(0, best.size() - 1) + (QStringList{"-x265-params", "pools=2", "out.mov"}));
    EXPECT_EQ(videoOptimizationArguments("in.mov", "out.mov",
                                         videoOptimizationProfile(RecordingQuality::compact),
                                         "pools=2"),
              compact);
    // The two qualities not spelled out above are only sampled, by one value each.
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
    // The margin is 16384 bytes and a saving has to exceed it. A copy of 83616 bytes saves exactly
    // 16384 and is dropped; one of 83615 saves 16385 and replaces the recording. An empty copy
    // would save the most of all, yet it must count as no copy.
    for (const Case& c :
         {Case{original - 16384, false}, Case{original - 16385, true}, Case{0, false}}) {
        SCOPED_TRACE(c.candidate);
        // The recording is written afresh in each round, because a round that replaces it leaves a
        // smaller file under the same name.
        const QString path = writeBytes("recording.mov", original);
        const QString encoder = encoderWriting(c.candidate);
        // The first argument is the margin in bytes, the second a function that supplies the
        // encoder's path.
        VideoOptimizationService service(16384, [encoder] { return encoder; });
        const auto result = service.optimizeVideo(QUrl::fromLocalFile(path), VideoExportFormat::mov,
                                                  RecordingQuality::high);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->didReplaceOriginal, c.replaced);
        EXPECT_EQ(result->method,
                  c.replaced ? VideoOptimizationMethod::ffmpeg : VideoOptimizationMethod::skipped);
        EXPECT_EQ(result->originalSizeBytes, original);
        // When nothing is replaced the result reports the original size twice, so a caller that
        // subtracts the two gets a saving of zero.
        EXPECT_EQ(result->optimizedSizeBytes, c.replaced ? c.candidate : original);
        EXPECT_EQ(QFileInfo(path).size(), c.replaced ? c.candidate : original);
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(VideoOptimizationTest, AFailedFinalRenameLeavesTheOriginalWhole)
{
    const QString path = writeBytes("recording.mov", 100000);
    const QString encoder = encoderWriting(1000);
    // The third argument takes the place of the final rename. The scripted copy has 1000 bytes and
    // saves 99000, well past the margin, so the service does get as far as renaming.
    VideoOptimizationService service(
        16384, [encoder] { return encoder; },
        [](const QString&, const QString&, QString* error) {
            *error = QStringLiteral("Disk unplugged.");
            return false;
        });
    const auto result = service.optimizeVideo(QUrl::fromLocalFile(path), VideoExportFormat::mov,
                                              RecordingQuality::high);
    ASSERT_FALSE(result);
    // The text the rename puts in `error` must reach the caller unchanged, and the finished copy
    // must be removed although it never took the recording's place.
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
    // mpeg4 at quantiser 1 spends far more bits than the compact profile needs, so the saving
    // clears the margin without depending on an exact output size.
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
    // The replaced file is probed again to show that the swap left a playable recording: length
    // kept within a fifth of a second, sound still there.
    EXPECT_NEAR(probed->durationSeconds, 2.0, 0.2);
    EXPECT_TRUE(probed->hasAudio);
    EXPECT_TRUE(leftovers().isEmpty());

    // A source that is not there is an error with its own message, not a skipped result.
    const auto missing = service.optimizeVideo(QUrl::fromLocalFile(folder.filePath("gone.mov")),
                                               VideoExportFormat::mov, RecordingQuality::compact);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description(), "Source video file was not found.");
}

// A shrink from a thread held to two processors (as `taskset -c 0,1` holds a process): ffmpeg
// runs at the lowest priority, every thread of it, x265's pool and frame threads included,
// keeps to the two processors while it encodes, and a stop ends it at once, the recording as
// it was and nothing left beside it.
TEST_F(VideoOptimizationTest, AHeldShrinkKeepsToItsProcessorsRunsLowAndStopsAtOnce)
{
    if (!VideoOptimizationService::installedFFmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    // With two processors or fewer every thread would stay within the pair anyway, and the test
    // would pass without showing anything.
    if (sysconf(_SC_NPROCESSORS_ONLN) <= 2)
        GTEST_SKIP() << "the machine has no processor beyond the two the shrink is held to";
    const QString path = folder.filePath("recording.mp4");
    test::GeneratedVideo recording;
    recording.width = 1280;
    recording.height = 720;
    recording.seconds = 30; // far longer to encode at the best quality than the test runs
    // This preset only shortens the making of the source clip; it has no part in the encode under
    // test.
    recording.extraArguments = {"-preset", "ultrafast"};
    ASSERT_TRUE(test::generateVideo(path, recording));
    const qint64 size = QFileInfo(path).size();

    VideoOptimizationService service;
    std::stop_source stop;
    std::set<int> held;
    std::atomic<bool> ended = false;
    std::optional<std::expected<VideoOptimizationResult, VideoOptimizationError>> result;
    std::thread shrinking([&] {
        // The hold is taken inside the thread that calls the service, since on Linux a child
        // process inherits the processor set of the thread that starts it. An empty set means the
        // hold was not granted, and then no encode is started.
        test::HeldToProcessors holding(2);
        held = holding.processors();
        if (!held.empty())
            result = service.optimizeVideo(QUrl::fromLocalFile(path), VideoExportFormat::mp4,
                                           RecordingQuality::best, stop.get_token());
        // Set on both paths, so the polling below gives up at once when there was no encode or it
        // ended early, instead of waiting out its 30 seconds.
        ended = true;
    });
    // Once the smaller copy has its first bytes the encoder is open and its threads started.
    std::vector<qint64> ffmpeg;
    std::map<qint64, std::set<int>> threads;
    const auto encoding = [&] {
        const QStringList candidates = leftovers();
        return !candidates.isEmpty() && QFileInfo(folder.filePath(candidates[0])).size() > 0;
    };
    const bool allHeld = test::waitFor(
        [&] {
            // Until there is exactly one ffmpeg child with some output, this returns false and is
            // polled again. If the shrinking thread has already ended it returns true to stop the
            // wait, so a true `allHeld` alone proves nothing; the later check also wants `threads`
            // to be filled.
            ffmpeg = test::childProcessesNamed("ffmpeg");
            if (ended || ffmpeg.size() != 1 || !encoding())
                return ended.load();
            threads = test::threadProcessors(ffmpeg[0]);
            // std::ranges::includes needs sorted input, which std::set gives. With 0 and 1 held, a
            // thread allowed on 1 passes and one allowed on 0 and 2 fails; a failure is polled
            // again until the time runs out.
            return std::ranges::all_of(threads, [&](const auto& thread) {
                return std::ranges::includes(held, thread.second);
            });
        },
        30000);
    // Read before the stop, while the process still exists. With no single ffmpeg it stays empty,
    // which never equals 19.
    const std::optional<int> nice =
        ffmpeg.size() == 1 ? test::niceLevelOf(ffmpeg[0]) : std::nullopt;
    stop.request_stop();
    const bool gone =
        test::waitFor([&] { return ended && test::childProcessesNamed("ffmpeg").empty(); }, 2000);
    // Nothing may leave the test before this join, because destroying a thread that is still
    // joinable terminates the program. The skip and the ASSERT checks, which return early,
    // therefore come after it.
    shrinking.join();
    if (held.empty())
        GTEST_SKIP() << "this test may not run on two processors";
    for (const auto& [thread, processors] : threads)
        std::printf("ffmpeg thread %lld: processors %s\n", static_cast<long long>(thread),
                    qPrintable(test::processorListText(processors)));
    EXPECT_TRUE(allHeld && !threads.empty())
        << "some of ffmpeg's " << threads.size() << " threads may run outside "
        << test::processorListText(held).toStdString();
    EXPECT_EQ(nice, 19);
    EXPECT_TRUE(gone) << "ffmpeg still runs 2 s after the stop";
    // The outer optional tells whether optimizeVideo was called at all; the expected inside it
    // holds the outcome, which must be an error here.
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().code, VideoOptimizationError::Code::stopped);
    EXPECT_EQ(QFileInfo(path).size(), size);
    EXPECT_TRUE(leftovers().isEmpty());
}

// An optimisation that makes nothing says why: no ffmpeg, or the error ffmpeg ended with (a
// full disk by name); "no smaller output" is only for a copy that saved too little.
TEST_F(VideoOptimizationTest, AFailedShrinkSaysWhy)
{
    const QString path = writeBytes("recording.mov", 100000);
    // The text becomes the printf format, so the escapes in it turn into real line ends, and it
    // must hold no percent sign or single quote. The script writes it to standard error and exits
    // with 1 without making an output file.
    const auto failingEncoder = [&](const QString& name, const QString& lines) {
        const QString script = folder.filePath(name);
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nprintf '%1' >&2\nexit 1\n").arg(lines).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    };
    struct Case {
        std::optional<QString> encoder;
        QString reason;
    };
    // An empty encoder means that no ffmpeg was found, while the path in the final case names a
    // file that does not exist, so starting it fails. In the full-disk case the telling message
    // follows a progress text that ends in a carriage return, and another line comes after it, so
    // reading just the last line would miss it.
    const Case cases[] = {
        {std::nullopt, "The ffmpeg tool is not installed."},
        {failingEncoder("full.sh", "frame=  10 fps=0.0\\rav_interleaved_write_frame(): No space "
                                   "left on device\\nConversion failed!\\n"),
         "The disk is full: ffmpeg had no room for the smaller copy."},
        {failingEncoder("bad.sh", "in.mov: Invalid data found when processing input\\n"),
         "ffmpeg failed: in.mov: Invalid data found when processing input"},
        {folder.filePath("not-there"), "The ffmpeg tool could not be started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        VideoOptimizationService service(16384, [&c] { return c.encoder; });
        const auto result = service.optimizeVideo(QUrl::fromLocalFile(path), VideoExportFormat::mov,
                                                  RecordingQuality::high);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().description(), c.reason);
        // Every kind of failure must leave the recording at its full size.
        EXPECT_EQ(QFileInfo(path).size(), 100000);
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST(VideoOptimizationLog, OutcomeLinesShowSizesAndSaving)
{
    // Of 1600000 bytes 600000 are saved, and 600000 / 1600000 is 37.5%. An original size of 0 must
    // print 0.0% rather than divide by zero.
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
