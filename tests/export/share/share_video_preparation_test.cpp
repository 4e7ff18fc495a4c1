/*
 * Checks how a small share copy of a video is made, from bitrate arithmetic up to real encodes.
 * The tests without a fixture compare plain values: rates for a budget and a length, the tool's
 * argument list, and the times read from its output. The fixture tests work on generated media in
 * a temporary directory and hand the preparation a lookup that counts its calls. What the lookup
 * returns, the real tool, nothing or a failing script, decides whether the tool, the built-in
 * transcode or the error handling is exercised.
 */
#include "export/share/share_copy_settings.h"
#include "export/share/share_video_preparation.h"

#include "media/hidden_output_file.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

namespace frambolt {
namespace {

using ShareCode = FramboltShareServiceError::Code;

// Where the top-level box `type` starts in an MP4 file; -1 when it has none.
qint64 topLevelBoxOffset(const QString& path, const QByteArray& type)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // A box starts with a 4-byte big-endian size that includes its own header, then a 4-byte type.
    // Adding the size therefore lands on the next box: a 32-byte box at 0 is followed by one at
    // 32. Boxes nested inside another are stepped over.
    qint64 offset = 0;
    while (offset + 8 <= file.size()) {
        file.seek(offset);
        // Sixteen bytes take in the 64-bit size that may follow the type. Close to the end of the
        // file fewer come back, but the loop condition leaves at least the 8 that size and type
        // need.
        const QByteArray header = file.read(16);
        quint64 size = (quint64(uchar(header[0])) << 24) | (quint64(uchar(header[1])) << 16) |
                       (quint64(uchar(header[2])) << 8) | quint64(uchar(header[3]));
        // Compared before the size is judged, so a last box with size 0, which in MP4 means it
        // runs to the end of the file, is still found.
        if (header.mid(4, 4) == type)
            return offset;
        // A 32-bit size of 1 says that the real size is in the next 8 bytes.
        if (size == 1 && header.size() == 16) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | uchar(header[i]);
        }
        // No box is smaller than its header, and a step of 0 would read the same box forever.
        if (size < 8)
            return -1;
        offset += qint64(size);
    }
    return -1;
}

TEST(ShareCopySettings, BitratesFollowTheBudgetAndTheDuration)
{
    struct Case {
        double seconds;
        std::int64_t budget;
        std::int64_t audio;
        std::int64_t video;
    };
    // The expected video rate is budget × 8 / seconds, rounded down, less the audio rate. The
    // first budget is 234,881,024 bits: over 120 s that is 1,957,341 a second, and 96,000 for
    // sound leaves 1,861,341. Sound drops to 64,000 as soon as the length passes 240 s. At 3600 s
    // only 65,244 bits a second are available, so the video rate stops at its floor of 180,000 and
    // no longer follows the budget.
    const std::vector<Case> cases = {
        {120, shareCopyByteBudgets[0], 96'000, 1'861'341},
        {120, shareCopyByteBudgets[1], 96'000, 1'509'020},
        {600, shareCopyByteBudgets[0], 64'000, 327'468},
        {600, shareCopyByteBudgets[1], 64'000, 257'004},
        {3600, shareCopyByteBudgets[0], 64'000, 180'000},
        {3600, shareCopyByteBudgets[1], 64'000, 180'000},
        {240, shareCopyByteBudgets[0], 96'000, 978'670 - 96'000},
        {240.5, shareCopyByteBudgets[0], 64'000, 976'636 - 64'000},
        // Shorter than a second (or unmeasured) counts as one second.
        {0.5, shareCopyByteBudgets[0], 96'000, 234'881'024 - 96'000},
        {std::nan(""), shareCopyByteBudgets[0], 96'000, 234'881'024 - 96'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(shareCopyBitrates(c.budget, c.seconds), (ShareCopyBitrates{c.audio, c.video}));
    }
    // Whole-number arithmetic: 29,360,128 × 82 / 100 is 24,075,304 bytes, which is where 1,509,020
    // for 120 s comes from.
    EXPECT_EQ(shareCopyByteBudgets[1], shareCopyByteBudgets[0] * 82 / 100);

    const QStringList arguments =
        shareCopyFFmpegArguments("/in/a b.mov", "/tmp/out.mp4", shareCopyByteBudgets[0], 120);
    // Fatal on a mismatch, because the checks below index into the list: 10 leading arguments, the
    // filter at index 10 and 25 after it.
    ASSERT_EQ(arguments.size(), 36);
    // The question mark in 0:a? makes the sound optional; without it ffmpeg gives up on a source
    // that has no audio stream. The path with a space stays one argument, with no quotes added.
    EXPECT_EQ(arguments.mid(0, 10), (QStringList{"-y", "-i", "/in/a b.mov", "-map_metadata", "-1",
                                                 "-map", "0:v:0", "-map", "0:a?", "-vf"}));
    // The box is 1920×1080 for wide or square pictures and 1080×1920 for tall ones, and min()
    // keeps small sources from being enlarged. The second scale rounds both sides down to even
    // numbers, which yuv420p needs with libx264.
    EXPECT_EQ(arguments[10], "scale=w='if(gte(iw,ih),min(1920,iw),min(1080,iw))':"
                             "h='if(gte(iw,ih),min(1080,ih),min(1920,ih))':"
                             "force_original_aspect_ratio=decrease,"
                             "scale='trunc(iw/2)*2':'trunc(ih/2)*2',fps=fps=30");
    // The peak rate equals the target rate, and the buffer holds two seconds of it: 2 × 1,861,341
    // = 3,722,682.
    EXPECT_EQ(arguments.mid(11),
              (QStringList{"-c:v",       "libx264",  "-preset",    "medium",   "-b:v",
                           "1861341",    "-maxrate", "1861341",    "-bufsize", "3722682",
                           "-pix_fmt",   "yuv420p",  "-profile:v", "high",     "-movflags",
                           "+faststart", "-c:a",     "aac",        "-b:a",     "96000",
                           "-ac",        "2",        "-ar",        "44100",    "/tmp/out.mp4"}));
}

class ShareVideoPreparationTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to an invalid
    // directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Copies are written into the fixture's directory. Passing std::nullopt plays a machine
    // without the tool. The lookup captures the fixture, so the preparation must not outlive the
    // test.
    ShareVideoPreparation preparation(std::optional<QString> ffmpeg)
    {
        return ShareVideoPreparation({[this, ffmpeg] {
                                          ++lookups;
                                          return ffmpeg;
                                      },
                                      dir.path()});
    }
    // A stand-in for the tool, for its failures only: a script run in its place.
    QString script(const QString& name, const QString& body)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        // Closed before it is run: a system may refuse to execute a file that is still open for
        // writing.
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    QTemporaryDir dir;
    // How often the preparation asked for the tool. Zero shows that it gave up before it got that
    // far.
    int lookups = 0;
};

TEST(ShareCopySettings, ProgressIsTheLastTimeTheToolReported)
{
    struct Case {
        const char* piece;
        std::optional<double> seconds;
    };
    // The time is hours × 3600 + minutes × 60 + seconds, so 01:02:03.5 is 3600 + 120 + 3.5 =
    // 3723.5. The tool ends its progress lines with a carriage return, so one piece of output may
    // hold several. Text without a readable time gives no value, not zero, which would look like a
    // jump back to the start.
    const std::vector<Case> cases = {
        {"frame=  120 fps= 45 q=28.0 size=     256kB time=00:00:04.00 bitrate= 524.3kbits/s "
         "speed=1.5x    \r",
         4.0},
        // Minutes and hours count; of two lines in one piece the later one does.
        {"size=  1024kB time=00:00:59.50 bitrate=141.0kbits/s\rsize=  1040kB time=00:01:05.03 "
         "bitrate=131.0kbits/s\r",
         65.03},
        {"time=01:02:03.5", 3723.5},
        {"time=12:00:00", 43200.0},
        {"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'source.mp4':", std::nullopt},
        {"size=       0kB time=N/A bitrate=N/A speed=N/A", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        const auto seconds = ffmpegProgressSeconds(QByteArray(c.piece));
        // Presence is compared first, so that the expected value is dereferenced only when there
        // is one.
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
        if (seconds) {
            EXPECT_DOUBLE_EQ(*seconds, *c.seconds);
        }
    }
}

TEST_F(ShareVideoPreparationTest, TheToolShrinksALargeSourceToAStandardCopy)
{
    // 1440p at two pictures a second: the copy is still made at 30 a second, which the rate
    // check below then shows, while the encoder's work on repeated pictures is a fraction of
    // what moving ones cost. A few seconds show the progress the tool reports; how it counts
    // past a minute is read from its lines above.
    const QString source = dir.filePath("source.mp4");
    ASSERT_TRUE(test::generateVideo(
        source, {2560, 1440, 2, 6, true, "libx264", "aac", {"-preset", "ultrafast"}}));
    const auto ffmpeg = ffmpegExecutable();
    ASSERT_TRUE(ffmpeg);
    std::vector<double> fractions;
    // This call blocks until the copy is finished and reports progress along the way, so the
    // fractions can be read right after it.
    const auto prepared =
        preparation(ffmpeg).prepare(source, "0123456789abcdef0123456789abcdef",
                                    [&](double fraction) { fractions.push_back(fraction); });
    ASSERT_TRUE(prepared) << prepared.error().description().toStdString();

    EXPECT_EQ(prepared->path, dir.filePath("frambolt-share-0123456789abcdef0123456789abcdef.mp4"));
    EXPECT_LE(prepared->fileSizeBytes, maxShareSizeBytes);
    EXPECT_EQ(prepared->fileSizeBytes, QFileInfo(prepared->path).size());
    EXPECT_EQ(prepared->width, 1920);
    EXPECT_EQ(prepared->height, 1080);
    EXPECT_NEAR(prepared->durationSeconds, 6, 0.2);
    ASSERT_FALSE(fractions.empty());
    // Progress may repeat a value but must not go back. The last one only has to pass 0.9, as it
    // comes from the times the tool prints and need not reach the very end.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_GT(fractions.back(), 0.9);

    const QJsonObject probe = test::probeWithFfprobe(prepared->path);
    const QJsonObject video = test::ffprobeStream(probe, "video");
    const QJsonObject audio = test::ffprobeStream(probe, "audio");
    EXPECT_EQ(video["codec_name"].toString(), "h264");
    EXPECT_EQ(video["profile"].toString(), "High");
    EXPECT_EQ(video["pix_fmt"].toString(), "yuv420p");
    EXPECT_EQ(video["width"].toInt(), 1920);
    EXPECT_EQ(video["height"].toInt(), 1080);
    // The source has 2 pictures a second, so this rate can only come from the conversion.
    EXPECT_EQ(video["avg_frame_rate"].toString(), "30/1");
    EXPECT_EQ(audio["codec_name"].toString(), "aac");
    EXPECT_EQ(audio["channels"].toInt(), 2);
    EXPECT_EQ(audio["sample_rate"].toString(), "44100");
    const qint64 moov = topLevelBoxOffset(prepared->path, "moov");
    // A missing box gives -1, which would pass the comparison below; this makes sure there is an
    // index at all.
    ASSERT_GE(moov, 0);
    EXPECT_LT(moov, topLevelBoxOffset(prepared->path, "mdat")) << "the index is at the front";
}

TEST_F(ShareVideoPreparationTest, PortraitStaysPortraitAndRotationIsMeasuredAsShown)
{
    const QString portrait = dir.filePath("portrait.mp4");
    ASSERT_TRUE(test::generateVideo(portrait, {1080, 1920, 30, 1, false}));
    // The portrait source already fits its box and keeps its size. Fitted into the landscape box
    // instead, it would be 1080 high and only about 607 wide.
    const auto prepared = preparation(ffmpegExecutable()).prepare(portrait, "p");
    ASSERT_TRUE(prepared) << prepared.error().description().toStdString();
    EXPECT_EQ(prepared->width, 1080);
    EXPECT_EQ(prepared->height, 1920);

    // The same kind of picture, to be shown turned a quarter: the stream carries a display
    // matrix.
    const QString landscape = dir.filePath("landscape.mp4");
    const QString turned = dir.filePath("turned.mp4");
    ASSERT_TRUE(test::generateVideo(landscape, {320, 240, 30, 1, false}));
    // Copying the stream leaves the coded pixels at 320×240, so the swapped sides measured below
    // can only come from the rotation.
    ASSERT_TRUE(
        test::runFfmpeg({"-i", landscape, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned}));
    const auto measured = measureShareVideo(turned);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->width, 240);
    EXPECT_EQ(measured->height, 320);
}

TEST_F(ShareVideoPreparationTest, WithoutAVideoStreamNothingIsEncoded)
{
    const QString tone = dir.filePath("tone.m4a");
    ASSERT_TRUE(test::generateTone(tone, 1.0));
    const auto prepared = preparation(ffmpegExecutable()).prepare(tone, "t");
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().description(), "Frambolt could not prepare the share video export.");
    // The source is checked for a picture before the tool is looked up, so a file with sound alone
    // costs no search and leaves no output behind.
    EXPECT_EQ(lookups, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("frambolt-share-t.mp4")));
}

TEST_F(ShareVideoPreparationTest, WithoutTheToolOurOwnTranscodeWritesTheCopyOffTheMainThread)
{
    const QString source = dir.filePath("source.mov");
    ASSERT_TRUE(test::generateVideo(source, {2560, 1440, 24, 3, true}));
    QObject context;
    std::vector<double> fractions;
    // Empty until the outcome arrives, which tells a run that is still going, or timed out, from
    // one that failed.
    std::optional<std::expected<PreparedShareVideo, FramboltShareServiceError>> result;
    const ShareVideoPreparer preparer =
        preparation(std::nullopt).preparer(&context, [&](double fraction) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            fractions.push_back(fraction);
        });
    preparer(source, "f", [&](auto outcome) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        result = std::move(outcome);
    });
    QElapsedTimer timer;
    timer.start();
    // Outcome and progress are delivered on this thread, so its event loop has to be kept turning.
    // The limit of 120 s turns a lost outcome into a failure instead of a hang.
    while (!result && timer.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result) << (*result).error().description().toStdString();
    const PreparedShareVideo& copy = **result;
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(copy.width, 1920);
    EXPECT_EQ(copy.height, 1080);
    EXPECT_NEAR(copy.durationSeconds, 3, 0.1);
    EXPECT_LE(copy.fileSizeBytes, maxShareSizeBytes);
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);

    const QJsonObject probe = test::probeWithFfprobe(copy.path);
    const QJsonObject video = test::ffprobeStream(probe, "video");
    const QJsonObject audio = test::ffprobeStream(probe, "audio");
    EXPECT_EQ(video["codec_name"].toString(), "h264");
    EXPECT_EQ(video["profile"].toString(), "High");
    // The source runs at 24 pictures a second, so the built-in transcode changes the rate to 30
    // just as the tool does.
    EXPECT_EQ(video["avg_frame_rate"].toString(), "30/1");
    EXPECT_EQ(audio["codec_name"].toString(), "aac");
    EXPECT_EQ(audio["channels"].toInt(), 2);
    EXPECT_EQ(audio["sample_rate"].toString(), "44100");
    EXPECT_LT(topLevelBoxOffset(copy.path, "moov"), topLevelBoxOffset(copy.path, "mdat"));
}

TEST_F(ShareVideoPreparationTest, TheToolLookupPassesOverFilesThatCannotRun)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("fixed"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("path-a"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("path-b"));
    const auto plainFile = [](const QString& path, bool executable) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    plainFile(dir.filePath("fixed/ffmpeg"), false);
    plainFile(dir.filePath("path-a/ffmpeg"), false);
    plainFile(dir.filePath("path-b/ffmpeg"), true);
    // Fixed places come before the search directories. The fixed file and the one in path-a exist
    // but lack the execute bit, and missing/ffmpeg does not exist, so path-b is the first that
    // counts.
    EXPECT_EQ(findExecutableFile({dir.filePath("fixed/ffmpeg"), dir.filePath("missing/ffmpeg")},
                                 "ffmpeg", {dir.filePath("path-a"), dir.filePath("path-b")}),
              dir.filePath("path-b/ffmpeg"));
    EXPECT_EQ(findExecutableFile({}, "ffmpeg", {dir.filePath("path-a")}), std::nullopt);
    // Written again, now executable: the fixed place wins although path-b has a file that could
    // run too.
    plainFile(dir.filePath("fixed/ffmpeg"), true);
    EXPECT_EQ(
        findExecutableFile({dir.filePath("fixed/ffmpeg")}, "ffmpeg", {dir.filePath("path-b")}),
        dir.filePath("fixed/ffmpeg"));
}

TEST_F(ShareVideoPreparationTest, FailedRunsTryTheSmallerBudgetThenReportTheLastFailure)
{
    const QString source = dir.filePath("source.mp4");
    ASSERT_TRUE(test::generateVideo(source, {320, 240, 30, 1, false}));
    const QString runs = dir.filePath("runs.txt");

    // Each run appends a line to the log, so the log counts the attempts. The message goes to
    // stderr, where the preparation picks it up.
    const QString failing =
        script("failing", "echo run >> '" + runs + "'\necho 'Unknown encoder libx264' >&2\nexit 1");
    auto failed = preparation(failing).prepare(source, "a");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ShareCode::exportFailed);
    // The tool's own words are passed on with their line end. The source could be decoded, yet no
    // copy came back: the built-in transcode does not step in for a tool that was found and
    // failed.
    EXPECT_EQ(failed.error().description(), "Unknown encoder libx264\n");
    QFile log(runs);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Two runs, one for each budget.
    EXPECT_EQ(log.readAll(), "run\nrun\n");

    // Each run writes 32,000,000 bytes to the output (its last argument).
    const QString oversized =
        script("oversized", "for last; do :; done\ntruncate -s 32000000 \"$last\"");
    auto tooLarge = preparation(oversized).prepare(source, "b");
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().code, ShareCode::fileTooLarge);
    EXPECT_EQ(tooLarge.error().byteCount, 32'000'000);
    // Megabytes are decimal here: 32,000,000 bytes read as 32.0 MB.
    EXPECT_EQ(tooLarge.error().description(),
              "The optimized share video is 32.0 MB. Shared videos must be under 30 MB.");
    // A copy that is too large is removed, not left in the directory.
    EXPECT_FALSE(QFile::exists(dir.filePath("frambolt-share-b.mp4")));
}

} // namespace
} // namespace frambolt
