/*
 * Builds short timelines from generated clips with known content, exports them, and judges the
 * result by what comes back: decoded frames, probed streams, sound samples, and recorded progress
 * and log lines. Most of the tests take the same path: write a source, place clips on a timeline,
 * freeze it into a snapshot, export, then read the output. exportTimeline covers the whole export,
 * while two tests also drive the render loop directly with a sink of their own to watch single
 * frames arrive. The fixture's recorder hands out the run for an export and keeps what that run
 * reported, so it is read after the export returns. The worker count test stands apart: it changes
 * the processor mask of the calling thread and puts it back at the end.
 */
#include "export/video/video_export.h"

#include "export/reporting/export_errors.h"
#include "export/formats/export_profile.h"
#include "export/annotations/annotation_picture_source.h"
#include "export/rendering/export_render_loop.h"
#include "export/sources/reader_frame_source.h"
#include "export/stills/still_image_export.h"
#include "media/media_probe.h"
#include "render/compositor/planar_projection.h"
#include "core/cpu_level.h"

#include "media/frame_stamp.h"
#include "support/ffprobe_json.h"
#include "support/image_compare.h"
#include "support/media_generator.h"
#include "support/tone_analysis.h"
#include "../video_export_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <expected>
#include <utility>

#include <sched.h>

namespace frambolt {
namespace {

// The render loop's sink as a function of the test.
template <class Take>
class SinkOf final : public ExportFrameSink {
public:
    // The type of the callable is deduced from this argument, so a test can write SinkOf
    // sink(lambda) without naming the lambda's type.
    explicit SinkOf(Take take) : m_take(std::move(take)) {}
    std::expected<void, FeatureError> take(const ExportRenderedFrame& frame, int64_t index) override
    {
        // The callable's result goes back to the loop unchanged, so a test that returns an error
        // here reports it as the sink's own.
        return m_take(frame, index);
    }

private:
    // Held by value, but a lambda that captures by reference still points at the test's locals,
    // which therefore have to be declared before the sink and outlive it.
    Take m_take;
};

constexpr QSize kSmallStage(320, 180);

// Temporaries go to a folder of the test's own, so what an export leaves behind is seen.
class VideoExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test reaches the
        // override below while it is still empty.
        ASSERT_TRUE(m_dir.isValid());
        m_temporaries.emplace(m_dir.path());
    }
    // Sources and outputs share this folder with the export's temporaries, so exportTemporaries
    // has to tell them apart rather than expect an empty folder.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList exportTemporaries() const { return m_temporaries->exportTemporaries(); }

    std::expected<void, FeatureError> exportTimeline(const ExportPlanningSnapshot& snapshot,
                                                     const VideoExportJob& job,
                                                     const QString& output,
                                                     const VideoExportHooks& hooks = {},
                                                     ExportPictureServices pictures = {})
    {
        // Fills in the shipped backgrounds where the caller gave none. The services are taken by
        // value, so the caller's own object stays as it was.
        if (!pictures.backgroundPictures)
            pictures.backgroundPictures = test::shippedBackgroundPictures();
        // The run lives for this one call. What it reported stays in m_recorded, where the tests
        // look for phases, progress and log lines afterwards.
        VideoExportRun run = m_recorded.makeRun();
        return exportVideo(snapshot, pictures, job, output, run, hooks);
    }

    QTemporaryDir m_dir;
    // Optional because the folder's path is known to be usable once SetUp has checked it. Declared
    // after m_dir, so the override is destroyed before the folder it points at.
    std::optional<test::TemporaryFolderOverride> m_temporaries;
    test::RecordedRun m_recorded;
};

// Each output frame shows the source frame its time puts there: a clip at rate 1, one at
// rate 2 and one trimmed to start 2 s into the source.
TEST_F(VideoExportTest, EveryFrameShowsTheSourceFrameTheTimelinePutsThere)
{
    const QString source = path("stamped.mp4");
    // 150 frames at 30 per second give 5 s of source. The highest stamp the three clips ask for is
    // 60 + 29 = 89, so none of them runs past the end.
    ASSERT_TRUE(test::writeStampedClip(source, kSmallStage, 150, 30, false));
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("stamps"));
    timeline.append(test::videoClip(source, 0, 1), TimelineTrackKind::screen);
    timeline.append(test::videoClip(source, 1, 1, 0.5, 2), TimelineTrackKind::screen);
    timeline.append(test::videoClip(source, 2, 1, 2), TimelineTrackKind::screen);
    const auto snapshot = test::exportSnapshot(timeline, kSmallStage, test::fullStageLook());

    const QString output = path("stamps.mov");
    auto exported =
        exportTimeline(snapshot, test::videoJob(snapshot, VideoExportFormat::mov, 30), output);
    ASSERT_TRUE(exported) << exported.error().message.toStdString();
    const auto frames = test::decodedFrames(output);
    // Three clips of 1 s at 30 frames per second. This has to be fatal, because the loop below
    // indexes the frames without a check of its own.
    ASSERT_EQ(frames.size(), 90u);
    for (int i = 0; i < 90; ++i) {
        const int second = i / 30;
        const int within = i % 30;
        // The middle clip starts 0.5 s into the source, which is frame 15, and moves two source
        // frames for each output frame. Output frame 40 has second 1 and within 10, so it must
        // show 15 + 20 = 35; frame 60 opens the trimmed clip at source frame 60.
        const int expected = second == 0 ? within : second == 1 ? 15 + 2 * within : 60 + within;
        EXPECT_EQ(test::readStamp(frames[size_t(i)].image), expected) << "output frame " << i;
    }
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// Whether the movie's index ("moov") comes before its samples ("mdat") at the top level.
bool moovBeforeMdat(const QString& path)
{
    QFile file(path);
    // An unreadable file counts as not having its index first, the same answer as for a file in
    // which neither box is found.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    qsizetype at = 0;
    // A box starts with a 4-byte size and a 4-byte type, so 8 bytes must remain before either is
    // read.
    while (at + 8 <= bytes.size()) {
        // The size is stored big-endian. The casts to quint8 matter where char is signed: a byte
        // such as 0xF0 would otherwise widen to a negative number and spoil the bits above it.
        const quint32 size = (quint8(bytes[at]) << 24) | (quint8(bytes[at + 1]) << 16) |
                             (quint8(bytes[at + 2]) << 8) | quint8(bytes[at + 3]);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "moov")
            return true;
        if (type == "mdat")
            return false;
        // The size counts its own 8-byte header, so a smaller value gives no usable step, and 0
        // would keep the loop on the same box for good. The type is tested first, so a moov or
        // mdat box is recognised whatever its size field holds.
        if (size < 8)
            return false;
        // Steps over the whole box without looking inside: a 32-byte box at 0 puts the next header
        // at 32. Names nested in a box's content are thus not mistaken for top-level ones.
        at += size;
    }
    return false;
}

struct ProbeCase {
    VideoExportFormat format;
    int fps;
};

// Joins the fixture's folder, recorder and export helper with a parameter, so the one test body
// below runs once per format and rate.
class ExportedFileProbe : public VideoExportTest,
                          public ::testing::WithParamInterface<ProbeCase> {};

// A 6 s project (a stamped clip with tone, a rate-2 clip, a camera bubble, a caption and the
// recorded pointer) as the file a player sees it. The caption is drawn by the planner's
// rectangle stand-in, since the annotation painter is not part of the export module. Codecs,
// tags, rates and timing do not depend on the stage's size: the source's own 640 × 360 keeps the
// encoders' work (HEVC at 60 fps above all) to what the checks need.
TEST_P(ExportedFileProbe, HasTheAskedStreamsTimingAndTags)
{
    const ProbeCase c = GetParam();
    const QString screen = path("screen.mp4");
    const QString camera = path("camera.mp4");
    // 240 frames at 30 per second last 8 s. The first clip plays source seconds 0 to 4 in 4 s, and
    // the rate-2 clip plays the same 4 s again in 2 s, which makes the 6 s project.
    ASSERT_TRUE(test::writeStampedClip(screen, QSize(640, 360), 240, 30, true));
    test::GeneratedVideo cameraVideo;
    cameraVideo.width = 160;
    cameraVideo.height = 120;
    cameraVideo.seconds = 6;
    cameraVideo.withAudio = false;
    ASSERT_TRUE(test::generateVideo(camera, cameraVideo));

    ZelEditorState look = test::fullStageLook();
    look.paddingAmount = 60;
    look.cornerRadius = 24;
    ZelAnnotation caption;
    caption.id = QUuid::createUuid();
    caption.toolRawValue = QStringLiteral("rectangle");
    caption.geometry = ZelAnnotationGeometry::rect(ZelRect{0.1, 0.8, 0.8, 0.1});
    caption.startTime = 1;
    caption.duration = 3;
    look.annotations = {caption};
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("probe"));
    timeline.append(test::videoClip(screen, 0, 4), TimelineTrackKind::screen);
    timeline.append(test::videoClip(screen, 4, 2, 0, 2), TimelineTrackKind::screen);
    // The camera covers 0.5 s to 5.5 s, so the project has stretches without it at both ends and
    // its length is set by the screen track.
    timeline.append(test::videoClip(camera, 0.5, 5), TimelineTrackKind::camera);
    ExportPlanningSnapshot snapshot = test::exportSnapshot(timeline, QSize(640, 360), look, c.fps);
    // The key is the standardized form of the source's file URL, not the plain path the clip was
    // made from.
    snapshot.frames.mouseTraces[FileSystem::standardizedFileURL(QUrl::fromLocalFile(screen))] =
        test::pointerTrace(8);
    ExportPictureServices pictures;
    pictures.annotations =
        std::make_shared<RectangleAnnotationPictureSource>(QRect(64, 288, 512, 40), Qt::white);

    // The expected extension, codec, index position and number of stages are taken from the
    // profile, so the checks follow the format under test instead of listing it twice.
    const ExportProfile& profile = exportProfile(c.format);
    const QString output = path("probe." + profile.containerProfile().extension);
    auto exported =
        exportTimeline(snapshot, test::videoJob(snapshot, c.format, c.fps), output, {}, pictures);
    ASSERT_TRUE(exported) << exported.error().message.toStdString();

    // The tolerance for durations is one output frame: about 0.017 s at 60 fps and 0.042 s at 24
    // fps.
    const double frame = 1.0 / c.fps;
    const QJsonObject probe = test::probeWithFfprobe(output);
    const QJsonObject video = test::ffprobeStream(probe, "video");
    // 60 fps MP4 exports are HEVC first, tagged "hvc1" as players expect.
    const bool hevc = profile.offersPassthroughAndHevc && c.fps == 60;
    EXPECT_EQ(video["codec_name"].toString(), hevc ? "hevc" : "h264");
    EXPECT_EQ(video["profile"].toString(), hevc ? "Main" : "High");
    EXPECT_EQ(video["codec_tag_string"].toString(), hevc ? "hvc1" : "avc1");
    EXPECT_EQ(video["width"].toInt(), 640);
    EXPECT_EQ(video["height"].toInt(), 360);
    EXPECT_EQ(video["avg_frame_rate"].toString(), QStringLiteral("%1/1").arg(c.fps));
    EXPECT_EQ(video["color_primaries"].toString(), "bt709");
    EXPECT_EQ(video["color_transfer"].toString(), "bt709");
    EXPECT_EQ(video["color_space"].toString(), "bt709");
    const double videoDuration = video["duration"].toString().toDouble();
    EXPECT_NEAR(videoDuration, 6.0, frame);
    EXPECT_NEAR(probe["format"].toObject()["duration"].toString().toDouble(), 6.0, frame);

    int audioStreams = 0;
    // Counted over the whole stream list, since looking up one audio stream would not reveal a
    // second one beside it.
    for (const auto& stream : probe["streams"].toArray())
        audioStreams += stream.toObject()["codec_type"].toString() == "audio";
    EXPECT_EQ(audioStreams, 1);
    const QJsonObject audio = test::ffprobeStream(probe, "audio");
    EXPECT_EQ(audio["codec_name"].toString(), "aac");
    EXPECT_EQ(audio["sample_rate"].toString(), "48000");
    EXPECT_EQ(audio["channels"].toInt(), 2);
    EXPECT_NEAR(audio["start_time"].toString().toDouble(), 0.0, 0.001);
    // Compared with the measured length of the picture rather than with 6 s, so that sound and
    // picture cannot drift apart by a frame in opposite directions.
    EXPECT_NEAR(audio["duration"].toString().toDouble(), videoDuration, frame);
    EXPECT_EQ(moovBeforeMdat(output), profile.containerProfile().fastStart);
    // Formats that render to an intermediate file go through a second stage. Its mixing phase is
    // expected at 0.9286, the same value RangeProgressSpans checks as b for the range 0.22 to
    // 0.97, and the last update at that range's end.
    if (profile.rendersThroughIntermediate) {
        const auto updates = m_recorded.updates();
        const auto mixing = std::ranges::find(updates, QStringLiteral("Mixing final audio"),
                                              [](const auto& u) { return u.phase.value_or(""); });
        ASSERT_NE(mixing, updates.end());
        EXPECT_NEAR(mixing->progress, 0.9286, 1e-9);
        EXPECT_NEAR(updates.back().progress, 0.97, 1e-9);
        EXPECT_EQ(updates.back().phase, QStringLiteral("Encoding final MP4"));
        EXPECT_FALSE(m_recorded.linesStartingWith("Editor: Stage 1 diagnostics ").isEmpty());
        EXPECT_FALSE(
            m_recorded.linesStartingWith("Editor: Stage 2: using one mixed audio track").isEmpty());
    }
    // The summary line must appear exactly once, also when the export has two stages.
    EXPECT_EQ(m_recorded.linesStartingWith("Editor: Export diagnostics requested=").size(), 1);
    EXPECT_TRUE(exportTemporaries().isEmpty()) << exportTemporaries().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(FormatsAndRates, ExportedFileProbe,
                         ::testing::Values(ProbeCase{VideoExportFormat::mp4, 60},
                                           ProbeCase{VideoExportFormat::mp4, 30},
                                           ProbeCase{VideoExportFormat::mp4, 24},
                                           ProbeCase{VideoExportFormat::mov, 30},
                                           ProbeCase{VideoExportFormat::mov, 24}));

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// Shrinks the picture to 32 × 18 first, so 576 pixels are summed instead of all of them. The
// result runs from 0 for black to 255 for white, which is enough to pick out a white frame among
// black ones.
double meanLuma(const QImage& image)
{
    const QImage small = image.scaled(32, 18).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            sum += qGray(small.pixel(x, y));
    return sum / (small.width() * small.height());
}

// A source with one white frame (frame 45) and a 20 ms beep at the same instant comes out with
// both within one frame of each other, in an MP4 whose picture and sound take separate paths.
TEST_F(VideoExportTest, AFlashAndItsBeepStayInSync)
{
    const QString source = path("flash.mp4");
    // Frame 45 at 30 per second falls at 1.5 s, where the tone also starts. The commas inside the
    // expressions are escaped because the filter syntax would otherwise read them as separators
    // between filters; the bar separates the two sound channels.
    ASSERT_TRUE(
        test::runFfmpeg({"-f", "lavfi", "-i",
                         "color=c=black:s=320x180:r=30:d=3,format=yuv420p,"
                         "drawbox=color=white:t=fill:enable='eq(n\\,45)'",
                         "-f", "lavfi", "-i",
                         "aevalsrc='if(between(t\\,1.5\\,1.52)\\,0.8*sin(2*PI*1000*t)\\,0)|"
                         "if(between(t\\,1.5\\,1.52)\\,0.8*sin(2*PI*1000*t)\\,0)':s=48000:d=3",
                         "-c:v", "libx264", "-g", "30", "-c:a", "aac", "-shortest", source}));
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("sync"));
    // Trimming 0.2 s off the start moves flash and beep from 1.5 s in the source to 1.3 s in the
    // output, so a path that ignored the trim would show up as well.
    timeline.append(test::videoClip(source, 0, 2.5, 0.2), TimelineTrackKind::screen);
    const auto snapshot = test::exportSnapshot(timeline, kSmallStage, test::fullStageLook());

    const QString output = path("sync.mp4");
    auto exported =
        exportTimeline(snapshot, test::videoJob(snapshot, VideoExportFormat::mp4, 30), output);
    ASSERT_TRUE(exported) << exported.error().message.toStdString();

    const auto frames = test::decodedFrames(output);
    ASSERT_FALSE(frames.empty());
    // Picks the brightest frame rather than testing a threshold, so the codec's loss in the white
    // does not matter.
    const auto brightest =
        std::ranges::max_element(frames, {}, [](const VideoFrame& f) { return meanLuma(f.image); });
    const double flash = brightest->time.seconds();
    EXPECT_NEAR(flash, 1.3, 1.0 / 30 + 1e-6);

    const std::vector<float> sound = test::decodeStereo48k(output);
    ASSERT_FALSE(sound.empty());
    double beep = -1;
    // The samples are interleaved stereo, hence the division by 2 before the one by 48000. A 2 ms
    // window moves in 1 ms steps, and the first loud one counts as the start. A full 0.8 sine has
    // an RMS level of about 0.57, so 0.2 is crossed early in the beep.
    for (double t = 0; t + 0.002 < sound.size() / 2 / 48000.0; t += 0.001) {
        if (test::rmsLevel(sound, t, 0.002) > 0.2) {
            beep = t;
            break;
        }
    }
    // Still -1 if no window was loud enough; without this check a missing beep would be reported
    // as a sync error.
    ASSERT_GE(beep, 0);
    EXPECT_LE(std::abs(beep - flash), 1.0 / 30) << "flash " << flash << " beep " << beep;
}

// Exported frames 15 and 45 and a frame in the middle of a fade, decoded, look like the frame
// the compositor draws for the same instant, and less like the neighbouring instant.
TEST_F(VideoExportTest, FramesMatchTheCompositorAtTheSameInstant)
{
    // Big enough that colour subsampling of the sharp test patterns stays below the codec loss.
    const QSize stage(640, 360);
    const QString first = path("first.mp4");
    const QString second = path("second.mp4");
    ASSERT_TRUE(test::writeStampedClip(first, stage, 90, 30, false));
    test::GeneratedVideo moving;
    moving.width = 640;
    moving.height = 360;
    moving.seconds = 3;
    moving.withAudio = false;
    ASSERT_TRUE(test::generateVideo(second, moving));
    ZelEditorState look = test::fullStageLook();
    look.paddingAmount = 40;
    look.cornerRadius = 12;
    // The clip carries its own copy of the look, which differs from the project's in the
    // transition fields alone: padding and corners stay equal on both clips, and the fade belongs
    // to the first.
    TimelineClip fading = test::videoClip(first, 0, 2);
    ZelEditorState fadingLook = look;
    fadingLook.sceneTransitionStyleRawValue = QStringLiteral("fade");
    fadingLook.sceneTransitionAnimationDuration = 1.0;
    fadingLook.sceneTransitionAnimationTimingRawValue = QStringLiteral("easeIn");
    fading.editorState = fadingLook;
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("golden"));
    timeline.append(fading, TimelineTrackKind::screen);
    timeline.append(test::videoClip(second, 2, 2), TimelineTrackKind::screen);
    const auto snapshot = test::exportSnapshot(timeline, stage, look);

    const QString output = path("golden.mov");
    auto exported =
        exportTimeline(snapshot, test::videoJob(snapshot, VideoExportFormat::mov, 30), output);
    ASSERT_TRUE(exported) << exported.error().message.toStdString();
    const auto frames = test::decodedFrames(output);
    ASSERT_EQ(frames.size(), 120u);

    int midFade = -1;
    for (int i = 0; i < 120 && midFade < 0; ++i) {
        // Asks the planner for the same snapshot that was exported and keeps the first frame whose
        // fade has reached 0.4. Finding it this way avoids working out by hand where the easing
        // curve puts that point.
        const auto plan = planFrame(snapshot.frames, i / 30.0);
        if (plan.sceneTransition && plan.sceneTransition->progress >= 0.4)
            midFade = i;
    }
    ASSERT_GE(midFade, 0);
    // Draws the frame again from the snapshot with a reader of its own, independent of the
    // export's decoding. A failure is noted with EXPECT because ASSERT cannot be used in a lambda
    // that returns a value; the null image then goes into the comparison.
    auto composed = [&](int frame) {
        auto image =
            composeStillImage(snapshot.frames, frame / 30.0, std::make_shared<ReaderFrameSource>(),
                              test::shippedBackgroundPictures());
        EXPECT_TRUE(image);
        return image ? *image : QImage();
    };
    for (const int frame : {15, 45, midFade}) {
        const QImage exportedFrame = frames[size_t(frame)].image;
        const double same = test::compareImages(exportedFrame, composed(frame)).psnr;
        // A likeness of 35 dB alone could also be met by a picture one frame off where little
        // moves. Requiring the next instant to match less well ties the exported frame to its own
        // time.
        const double neighbour = test::compareImages(exportedFrame, composed(frame + 1)).psnr;
        EXPECT_GE(same, 35.0) << "frame " << frame;
        EXPECT_LT(neighbour, same) << "frame " << frame;
    }
}

// A 10 s MOV reports the export's plan in order: assembly, layers, renderer start, then the
// render stage rising to 0.96, with nothing left in the temporary folder.
TEST_F(VideoExportTest, ProgressRisesThroughThePlanAndNoTemporaryStays)
{
    const QString source = path("ten.mp4");
    ASSERT_TRUE(test::writeStampedClip(source, QSize(160, 90), 240, 24, true));
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("progress"));
    timeline.append(test::videoClip(source, 0, 10), TimelineTrackKind::screen);
    const auto snapshot = test::exportSnapshot(timeline, QSize(160, 90), test::fullStageLook(), 24);

    auto exported = exportTimeline(snapshot, test::videoJob(snapshot, VideoExportFormat::mov, 24),
                                   path("ten.mov"));
    ASSERT_TRUE(exported) << exported.error().message.toStdString();
    const auto updates = m_recorded.updates();
    ASSERT_FALSE(updates.empty());
    EXPECT_NEAR(updates.front().progress, 0.03, 1e-9);
    // The phase is optional, so updates without one are compared as an empty string. The search
    // gives the first match, and the range checks below begin right after it.
    const auto start = std::ranges::find(updates, QStringLiteral("Starting renderer"),
                                         [](const auto& u) { return u.phase.value_or(""); });
    ASSERT_NE(start, updates.end());
    EXPECT_NEAR(start->progress, 0.2, 1e-9);
    // Compares each update with its successor and stops one short of the end. This relies on the
    // list not being empty, which was asserted above.
    for (auto u = updates.begin(); u + 1 != updates.end(); ++u)
        EXPECT_LE(u->progress, (u + 1)->progress + 1e-12) << u->phase.value_or("").toStdString();
    for (auto u = start + 1; u != updates.end(); ++u) {
        EXPECT_GE(u->progress, 0.22 - 1e-9);
        EXPECT_LE(u->progress, 0.96 + 1e-9);
    }
    EXPECT_NEAR(updates.back().progress, 0.96, 1e-9);
    int framesReported = 0;
    // Updates that carry no frame count add 0, so the maximum is the last count reached: 10 s at
    // 24 fps is 240.
    for (const auto& u : updates)
        framesReported = std::max(framesReported, u.completedFrames.value_or(0));
    EXPECT_EQ(framesReported, 240);
    EXPECT_TRUE(exportTemporaries().isEmpty());
}

TEST(RangeProgressSpans, SplitTheRangeAsPlanned)
{
    // The range is 0.75 wide, and 0.28 lies 0.06, or 8 %, into it. Then 0.9286 is 94 % of the way
    // from 0.28 to 0.97, and 0.936052 is 18 % of the way from 0.9286 to 0.97.
    const RangeProgressSpans spans = rangeProgressSpans(0.22, 0.97);
    EXPECT_NEAR(spans.a, 0.28, 1e-12);
    EXPECT_NEAR(spans.b, 0.9286, 1e-12);
    EXPECT_NEAR(spans.c, 0.936052, 1e-12);
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// The loop hands every frame to the encoder once, in order, and never holds more than
// 2N + 2 frames, also when the encoder is the slowest part.
TEST_F(VideoExportTest, TheRenderLoopKeepsFrameOrderAndBoundsFramesInFlight)
{
    const QString source = path("order.mp4");
    ASSERT_TRUE(test::writeStampedClip(source, kSmallStage, 60, 30, false));
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("order"));
    timeline.append(test::videoClip(source, 0, 2), TimelineTrackKind::screen);
    ExportRenderInput input;
    input.snapshot = test::exportSnapshot(timeline, kSmallStage, test::fullStageLook()).frames;
    input.pictures = test::shippedBackgroundPictures();
    input.rate = ExportFrameRate::perSecond(30);
    input.frameCount = 60;
    // One worker gives a limit of 2 × 1 + 2 = 4 frames, three give 8. With several workers frames
    // can finish out of order, which is where the order of the hand-over is put to the test.
    for (const int workers : {1, 3}) {
        input.workers = workers;
        // A new run for each pass, so the telemetry checked at the end counts 60 frames and not
        // the sum of both passes.
        VideoExportRun run = m_recorded.makeRun();
        run.configureRenderStage({60, 0, 0.2, 0.9, "p", "d"}, 320, 180);
        std::vector<int64_t> order;
        std::vector<std::optional<int>> stamps;
        // The two vectors are filled without a lock, so this sink depends on the loop handing over
        // one frame at a time.
        SinkOf sink([&](const ExportRenderedFrame& frame,
                        int64_t index) -> std::expected<void, FeatureError> {
            order.push_back(index);
            stamps.push_back(test::readStamp(frame.image));
            EXPECT_FALSE(frame.image.scaled(1280, 720).isNull()); // a slow encoder
            return {};
        });
        auto stats = runExportRenderLoop(input, run, sink);
        ASSERT_TRUE(stats);
        EXPECT_EQ(stats->workers, workers);
        EXPECT_EQ(stats->maxInFlight, 2 * workers + 2);
        EXPECT_LE(stats->peakInFlight, stats->maxInFlight);
        ASSERT_EQ(order.size(), 60u);
        // The index proves the order of the hand-over, and the stamp read from the picture proves
        // that the image is the one belonging to that index.
        for (int i = 0; i < 60; ++i) {
            EXPECT_EQ(order[size_t(i)], i);
            EXPECT_EQ(stamps[size_t(i)], i);
        }
        EXPECT_EQ(run.telemetry().finishedFrames, 60);
        // As many render calls as frames: none was drawn twice or dropped and drawn again.
        EXPECT_EQ(run.telemetry().renderCalls, 60);
    }
}

// A zoomed, tilted window that fills the stage, with the camera and a caption over it: every
// frame is drawn straight into the encoder's planes, and the export shows what the export
// drawn in pixels shows and what the still of each instant shows (within the encoder's loss).
TEST_F(VideoExportTest, AWindowFillingTheStageIsDrawnInTheEncodersPlanesAsInPixels)
{
    const QString screen = path("screen.mp4");
    const QString camera = path("camera.mp4");
    // Tagged with the export's colours, so that its planes go over as they are.
    ASSERT_TRUE(test::generateVideo(
        screen, {640,
                 360,
                 30,
                 2,
                 false,
                 QStringLiteral("libx264"),
                 QStringLiteral("aac"),
                 {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"}}));
    ASSERT_TRUE(test::generateVideo(camera, {160, 120, 30, 2, false}));
    ZelEditorState look = test::fullStageLook();
    ZelZoomKeyframe zoom;
    zoom.id = QUuid::createUuid();
    zoom.zoomPercent = 150;
    zoom.anchorX = 0.4;
    zoom.anchorY = 0.5;
    zoom.animationTimingRawValue = "linear";
    zoom.rotationXDegrees = 12;
    zoom.rotationYDegrees = -10;
    zoom.perspectiveAmount = 0.5;
    look.mediaZoomKeyframes = {zoom};
    look.cameraPiPPositionRawValue = "bottomRight";
    look.cameraPiPShapeRawValue = "circle";
    ZelAnnotation caption = test::whiteCaption();
    caption.textBackgroundColor = RGBAColorData{0, 0, 0, 0.6};
    look.annotations = {caption};
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("planes"));
    timeline.append(test::videoClip(screen, 0, 2), TimelineTrackKind::screen);
    timeline.append(test::videoClip(camera, 0, 2), TimelineTrackKind::camera);
    const ExportPlanningSnapshot snapshot = test::exportSnapshot(timeline, QSize(640, 360), look);
    ExportPictureServices pictures;
    pictures.backgroundPictures = test::shippedBackgroundPictures();
    pictures.annotations = std::make_shared<PainterAnnotationPictureSource>(
        FrameAnnotationServices{}, frameTimelineDuration(timeline), std::nullopt);

    // The render loop draws every frame in planes where this process samples planes with its
    // vector unit (at the plain level it keeps to pixels), and none when told not to.
    const bool planesAreFast = planarProjectionIsFast();
    for (const bool planar : {true, false}) {
        ExportRenderInput input;
        input.snapshot = snapshot.frames;
        input.pictures = pictures.backgroundPictures;
        input.rate = ExportFrameRate::perSecond(30);
        input.frameCount = 20;
        // With encoder settings present, each frame must arrive with a picture for the encoder in
        // both passes. The planar switch changes how that picture is drawn, not whether there is
        // one.
        input.encoderPictures = VideoEncoderSettings{};
        input.encoderPictures->size = QSize(640, 360);
        input.planarFrames = planar;
        VideoExportRun run = m_recorded.makeRun();
        run.configureRenderStage({20, 0, 0.2, 0.9, "p", "d"}, 640, 360);
        int pictured = 0;
        SinkOf sink(
            [&](const ExportRenderedFrame& frame, int64_t) -> std::expected<void, FeatureError> {
                pictured += frame.picture.isNull() ? 0 : 1;
                return {};
            });
        auto stats = runExportRenderLoop(input, run, sink);
        ASSERT_TRUE(stats);
        EXPECT_EQ(pictured, 20);
        // The count depends on the processor: 20 where planes are sampled fast and 0 where they
        // are not, and 0 in the second pass on any machine. The level is printed so that a failure
        // can be placed.
        EXPECT_EQ(stats->planarFrames, planar && planesAreFast ? 20 : 0)
            << "at the " << cpuLevelName(cpuLevel()) << " level";
    }

    // Calls exportVideo directly because both exports must share these picture services, caption
    // painter included, and differ in the planar hook alone.
    const auto exportTo = [&](const QString& output, bool planar) {
        VideoExportHooks hooks;
        hooks.planarFrames = planar;
        VideoExportRun run = m_recorded.makeRun();
        return exportVideo(snapshot, pictures, test::videoJob(snapshot), output, run, hooks)
            .has_value();
    };
    ASSERT_TRUE(exportTo(path("planes.mp4"), true));
    ASSERT_TRUE(exportTo(path("pixels.mp4"), false));
    for (const double time : {0.5, 1.5}) {
        SCOPED_TRACE(time);
        const auto planes = generatedVideoFrameImage(path("planes.mp4"), time);
        const auto pixels = generatedVideoFrameImage(path("pixels.mp4"), time);
        auto still = composeStillImage(snapshot.frames, time, std::make_shared<ReaderFrameSource>(),
                                       pictures.backgroundPictures, FrameAnnotationServices{});
        // All three are dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(planes && pixels && still);
        const auto argb = [](const QImage& image) {
            return image.convertToFormat(QImage::Format_ARGB32);
        };
        // Both files went through the encoder, so they must agree more closely, at 34 dB, than a
        // file and the still, which was never encoded, at 28 dB. All are brought to one pixel
        // format before they are compared.
        EXPECT_GE(test::compareImages(argb(*planes), argb(*pixels)).psnr, 34);
        EXPECT_GE(test::compareImages(argb(*planes), argb(*still)).psnr, 28);
    }
}

// A process held to some of the machine's processors starts one worker fewer than it may use,
// at least one.
TEST(ExportWorkerCount, FollowsTheProcessorsThisProcessMayRunOn)
{
    cpu_set_t allowed;
    // Process id 0 means the calling thread. The mask is kept whole so that the last line can
    // restore it.
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    // The expected count is the larger of 1 and held - 1: one or two processors give 1 worker,
    // three give 2. Sizes this machine cannot offer are skipped.
    for (const auto& [held, workers] : {std::pair{1, 1}, {2, 1}, {3, 2}}) {
        if (size_t(held) > processors.size())
            continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        // Picks from the processors already allowed, since their numbers need not start at 0 or be
        // consecutive, for example inside a container.
        for (int i = 0; i < held; ++i)
            CPU_SET(processors[size_t(i)], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
        // Not fatal on purpose: a wrong count is reported and the loop goes on, so the original
        // mask is still restored for tests that run later in this process.
        EXPECT_EQ(defaultExportWorkerCount(), workers) << held << " processors";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
}

} // namespace
} // namespace frambolt
