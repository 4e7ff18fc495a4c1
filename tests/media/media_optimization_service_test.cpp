// Re-encoding library files with the real ffmpeg and Qt's image writers: formats chosen by
// the output's extension, sizes bounded by the resolution, and a failure that leaves every
// file as it was.

#include "media/media_optimization_service.h"

#include "core/atomic_file.h"
#include "media/hidden_output_file.h"
#include "media/media_probe.h"
#include "support/media_generator.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using Quality = MediaOptimizationQuality;
using Resolution = MediaOptimizationResolution;
using FPS = MediaOptimizationFPS;

// Googletest builds a new fixture object for each test, so every test starts with its own empty
// directory and its own service, and file names can repeat between tests.
class MediaOptimizationServiceTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static QUrl url(const QString& path) { return QUrl::fromLocalFile(path); }
    // Hidden outputs left beside the files.
    QStringList hiddenFiles() const
    {
        // Names that start with a dot are left out of a listing on Unix unless QDir::Hidden is
        // given. The filter then drops the ordinary files. Subdirectories such as out/ are not
        // searched.
        return QDir(m_dir.path())
            .entryList(QDir::Files | QDir::Hidden)
            .filter(QRegularExpression("^\\."));
    }
    QString picture(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
        // only in a void function. Saving under a name already used overwrites the earlier
        // picture.
        EXPECT_TRUE(image.save(path(name)));
        return path(name);
    }

    MediaOptimizationService service;

private:
    QTemporaryDir m_dir;
};

TEST(MediaOptimizationArguments, FiltersOnlyWhatChanges)
{
    // Quality stays balanced here, so any difference between two lists comes from the resolution
    // or the frame rate.
    const auto arguments = [](Resolution resolution, FPS fps) {
        return videoOptimizationArguments("in.mov", "out.mp4", Quality::balanced, resolution, fps);
    };
    const QStringList plain = arguments(Resolution::original, FPS::original);
    EXPECT_FALSE(plain.contains("-vf"));
    // The first nine arguments name the input and choose its streams: the first video stream is
    // required, while the question mark makes sound optional, so a silent movie is no error.
    EXPECT_EQ(plain.mid(0, 9), (QStringList{"-y", "-i", "in.mov", "-map_metadata", "0", "-map",
                                            "0:v:0", "-map", "0:a?"}));
    // The output comes last because ffmpeg applies options to the next file named after them.
    EXPECT_EQ(plain.mid(9), (QStringList{"-c:v", "libx264", "-preset", "medium", "-crf", "25",
                                         "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-c:a",
                                         "aac", "-b:a", "128k", "-ar", "44100", "out.mp4"}));
    const QStringList both = arguments(Resolution::p720, FPS::fps30);
    const auto vf = both.indexOf("-vf");
    // The filter follows directly on the nine opening arguments checked above.
    ASSERT_EQ(vf, 9);
    // The cap bounds the longer side, and -2 lets ffmpeg derive the other one in proportion,
    // rounded to an even number as yuv420p needs. A 1080 × 1920 input is not wider than tall, so
    // its height becomes min(1920, 1280) = 1280 and its width 720. The min keeps a smaller movie
    // from being enlarged, and the quotes keep the commas inside the expressions from ending the
    // filter.
    EXPECT_EQ(both[vf + 1], "scale=w='if(gt(iw,ih),min(iw,1280),-2)':h='if(gt(iw,ih),-2,"
                            "min(ih,1280))':flags=lanczos,fps=30");
    EXPECT_EQ(videoFilterString(Resolution::original, FPS::fps24), "fps=24");

    // The extension is matched whatever its case. Quality sets the sample rate, and the container
    // sets the byte order: little-endian for WAV, big-endian for AIFF.
    const auto wav = audioOptimizationCodecArguments("WAV", Quality::best);
    EXPECT_EQ(*wav, (QStringList{"-c:a", "pcm_s24le", "-ar", "48000"}));
    EXPECT_EQ(*audioOptimizationCodecArguments("aiff", Quality::compact),
              (QStringList{"-c:a", "pcm_s16be", "-ar", "32000"}));
    EXPECT_EQ(audioOptimizationCodecArguments("opus", Quality::high).error().description(),
              "Frambolt cannot optimize that audio format (OPUS).");
}

TEST_F(MediaOptimizationServiceTest, APortraitMovieAt720pIsCappedByItsHeight)
{
    ASSERT_TRUE(test::generateVideo(path("tall.mov"), {1080, 1920, 10, 0.5, true}));
    // The out directory does not exist yet, so this passes only if the service creates it.
    const auto result = service.optimizeVideo(url(path("tall.mov")), url(path("out/tall.mp4")),
                                              Quality::compact, Resolution::p720, FPS::original);
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ(result->outputURL, url(path("out/tall.mp4")));
    EXPECT_EQ(result->optimizedSizeBytes, QFileInfo(path("out/tall.mp4")).size());
    EXPECT_EQ(result->originalSizeBytes, QFileInfo(path("tall.mov")).size());
    const auto info = MediaProbe::probe(path("out/tall.mp4"));
    ASSERT_TRUE(info);
    // The height is the longer side: 1920 is cut to 1280, and the width follows as 1080 × 1280 /
    // 1920 = 720.
    EXPECT_EQ(info->videoSize, QSize(720, 1280));
    EXPECT_TRUE(info->hasAudio);
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(", ").toStdString();
}

TEST_F(MediaOptimizationServiceTest, PcmSoundsFollowTheQuality)
{
    ASSERT_TRUE(test::generateTone(path("tone.m4a"), 0.5));
    struct Case {
        Quality quality;
        const char* codec;
        int rate;
    };
    // Both runs write tone.wav, so a second run that left the first file in place would still show
    // pcm_s16le at 44100 and fail.
    for (const Case c :
         {Case{Quality::balanced, "pcm_s16le", 44100}, Case{Quality::best, "pcm_s24le", 48000}}) {
        // The second run replaces the first one's file.
        const auto result =
            service.optimizeAudio(url(path("tone.m4a")), url(path("tone.wav")), c.quality);
        ASSERT_TRUE(result) << result.error().description().toStdString();
        const auto info = MediaProbe::probe(path("tone.wav"));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->audioCodec, c.codec);
        EXPECT_EQ(info->audioSampleRate, c.rate);
    }
    EXPECT_TRUE(hiddenFiles().isEmpty());
}

TEST_F(MediaOptimizationServiceTest, PicturesAreBoundedNeverEnlargedAndTypedByExtension)
{
    struct Case {
        QSize size;
        Resolution resolution;
        const char* output;
        QSize expected;
        const char* format;
    };
    // The 1080p bound is 1920 on the longer side: 4000 becomes 1920 and 3000 becomes 3000 × 1920 /
    // 4000 = 1440. The second picture is already within it and keeps its size. The source is a PNG
    // each time, so the other formats can come only from the output's extension, in capitals or
    // not.
    const std::vector<Case> cases{
        {{4000, 3000}, Resolution::p1080, "big.png", {1920, 1440}, "png"},
        {{1000, 800}, Resolution::p1080, "small.JPG", {1000, 800}, "jpeg"},
        {{600, 900}, Resolution::original, "tall.tiff", {600, 900}, "tiff"}};
    for (const Case& c : cases) {
        const QString source = picture("source.png", c.size);
        const auto result = service.optimizeImage(url(source), url(path(c.output)),
                                                  Quality::balanced, c.resolution);
        ASSERT_TRUE(result) << result.error().description().toStdString();
        QImageReader written(path(c.output));
        EXPECT_EQ(written.size(), c.expected) << c.output;
        EXPECT_EQ(written.format(), c.format) << c.output;
    }
}

// Nothing is written and nothing replaced when the output cannot be made.
TEST_F(MediaOptimizationServiceTest, FailuresLeaveEveryFileAsItWas)
{
    const QString photo = picture("photo.png", {64, 48});
    const QByteArray photoBytes = readWholeFile(photo).value();
    EXPECT_EQ(
        service
            .optimizeImage(url(photo), url(path("photo.webp")), Quality::high, Resolution::original)
            .error()
            .description(),
        "Frambolt cannot replace that image format (WEBP). Use Save as New with PNG, JPG, "
        "TIFF, or HEIC.");

    // A file that is no movie, optimised in place, and one over an existing output.
    ASSERT_TRUE(writeFileAtomically(path("broken.mp4"), "not a movie"));
    ASSERT_TRUE(writeFileAtomically(path("kept.mp4"), "an older result"));
    // The source is broken.mp4 in both rounds. The first round has it as its own output, the
    // second aims at another file that already exists.
    for (const QString output : {"broken.mp4", "kept.mp4"}) {
        const auto failed = service.optimizeVideo(url(path("broken.mp4")), url(path(output)),
                                                  Quality::high, Resolution::p720, FPS::fps30);
        ASSERT_FALSE(failed);
        EXPECT_TRUE(failed.error().description().startsWith("Video optimization failed: "));
    }
    // Compared only after both failures, so an output opened for writing before the encoding had
    // succeeded would show up here as changed or emptied bytes.
    EXPECT_EQ(readWholeFile(path("broken.mp4")).value(), "not a movie");
    EXPECT_EQ(readWholeFile(path("kept.mp4")).value(), "an older result");
    EXPECT_EQ(readWholeFile(photo).value(), photoBytes);
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(", ").toStdString();

    // Without the tool (a search path that holds none) the format is checked first for movies,
    // the tool first for sounds, and the message says how to get it.
    const QString emptyPath = path("no-programs");
    ASSERT_TRUE(QDir().mkpath(emptyPath));
    // The service finds its tool through this function. The only directory searched is the empty
    // one just made, so an ffmpeg installed on the machine does not count.
    const MediaOptimizationService toolless(
        [emptyPath] { return findExecutableFile({}, QStringLiteral("ffmpeg"), {emptyPath}); });
    EXPECT_FALSE(toolless.isFFmpegAvailable());
    // Both the format and the tool are wrong here, and the complaint about AVI shows which check
    // came first.
    EXPECT_EQ(toolless
                  .optimizeVideo(url(photo), url(path("a.avi")), Quality::high,
                                 Resolution::original, FPS::original)
                  .error()
                  .description(),
              "Frambolt cannot optimize that video format (AVI).");
    // The extension is unknown as well, yet the message is about the missing tool.
    EXPECT_EQ(
        toolless.optimizeAudio(url(photo), url(path("a.xyz")), Quality::high).error().description(),
        "FFmpeg is required to optimize audio files. Install it with \u201csudo apt install "
        "ffmpeg\u201d, then try again.");
    // MP4 passes the format check, so the missing tool is what gets reported.
    EXPECT_EQ(toolless
                  .optimizeVideo(url(photo), url(path("a.mp4")), Quality::high,
                                 Resolution::original, FPS::original)
                  .error()
                  .description(),
              "FFmpeg is required to optimize videos. Install it with \u201csudo apt install "
              "ffmpeg\u201d, then try again.");
}

} // namespace
} // namespace frambolt
