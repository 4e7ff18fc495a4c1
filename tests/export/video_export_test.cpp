/*
 * Exports generated timelines to real movie files, then judges them from outside by decoding the
 * frames again and by reading the container with ffprobe. The fixture redirects TMPDIR for the
 * length of one test, and its export helper fills in default pictures and routes progress updates
 * and log lines into a recorder that the tests read once the export has returned. A first test
 * checks frame mapping through numbers stamped into the source. The parameterised one runs a
 * single mixed project through several format and rate pairs.
 */
#include "export/video_export.h"

#include "export/export_errors.h"
#include "export/reader_frame_source.h"
#include "export/still_image_export.h"
#include "media/media_probe.h"

#include "media/frame_stamp.h"
#include "support/ffprobe_json.h"
#include "support/image_compare.h"
#include "support/media_generator.h"
#include "support/tone_analysis.h"
#include "video_export_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt {
namespace {

// Serves as both the stamped source's size and the stage size, so with a look that has no padding
// the stamps come back unscaled.
constexpr QSize kSmallStage(320, 180);

// Temporaries go to a folder of the test's own, so what an export leaves behind is seen.
class VideoExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QTemporaryDir made its folder when the fixture was constructed, before TMPDIR changes,
        // so it lies in the ordinary temporary folder and "tmp" lies inside it.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("tmp")));
        m_oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toUtf8());
    }
    void TearDown() override
    {
        // qgetenv gives an empty array for an unset variable and for an empty one, so both end up
        // unset here.
        if (m_oldTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTemp);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList exportTemporaries() const
    {
        return QDir(m_dir.filePath(QStringLiteral("tmp")))
            .entryList({QStringLiteral("frambolt-export-*")}, QDir::Files);
    }

    // Updates and lines add up in m_recorded over all calls of one test. The recorder must outlive
    // the run, whose callbacks point at it; as a fixture member it does.
    std::expected<void, FeatureError> exportTimeline(const ExportPlanningSnapshot& snapshot,
                                                     const VideoExportSettings& settings,
                                                     const QString& output,
                                                     const VideoExportHooks& hooks = {},
                                                     ExportPictureServices pictures = {})
    {
        // Only a missing background source is replaced, so a test can pass just the services it
        // cares about.
        if (!pictures.backgroundPictures)
            pictures.backgroundPictures = test::shippedBackgroundPictures();
        VideoExportRun run = m_recorded.makeRun();
        return exportVideo(snapshot, pictures, settings, output, run, hooks);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldTemp;
    test::RecordedRun m_recorded;
};

// Each output frame shows the source frame its time puts there: a clip at rate 1, one at
// rate 2 and one trimmed to start 2 s into the source.
TEST_F(VideoExportTest, EveryFrameShowsTheSourceFrameTheTimelinePutsThere)
{
    const QString source = path("stamped.mp4");
    ASSERT_TRUE(test::writeStampedClip(source, kSmallStage, 150, 30, false));
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("stamps"));
    timeline.append(test::videoClip(source, 0, 1), TimelineTrackKind::screen);
    // Starting 0.5 s in means source frame 15, and rate 2 covers 2 s of source in 1 s, so each
    // output frame moves on by two source frames.
    timeline.append(test::videoClip(source, 1, 1, 0.5, 2), TimelineTrackKind::screen);
    timeline.append(test::videoClip(source, 2, 1, 2), TimelineTrackKind::screen);
    const auto snapshot = test::exportSnapshot(timeline, kSmallStage, test::fullStageLook());

    const QString output = path("stamps.mov");
    auto exported = exportTimeline(snapshot, {VideoExportFormat::mov, 30}, output);
    ASSERT_TRUE(exported) << exported.error().message.toStdString();
    const auto frames = test::decodedFrames(output);
    // Three one-second clips at 30 frames a second. This has to be fatal, because the loop below
    // indexes 90 frames without looking at the size again.
    ASSERT_EQ(frames.size(), 90u);
    for (int i = 0; i < 90; ++i) {
        const int second = i / 30;
        const int within = i % 30;
        // For example, output frame 40 is second 1, within 10, so it shows source frame 15 + 20 =
        // 35; frame 89 shows 60 + 29 = 89.
        const int expected = second == 0   ? within
                             : second == 1 ? 15 + 2 * within
                                           : 60 + within;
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
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    qsizetype at = 0;
    // Each box starts with a 4-byte big-endian length, which counts the header too, and a 4-byte
    // type. A 32-byte "ftyp" at 0 therefore puts the next header at 32.
    while (at + 8 <= bytes.size()) {
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and overwrite the higher bytes.
        const quint32 size = (quint8(bytes[at]) << 24) | (quint8(bytes[at + 1]) << 16) |
                             (quint8(bytes[at + 2]) << 8) | quint8(bytes[at + 3]);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "moov")
            return true;
        if (type == "mdat")
            return false;
        // Lengths 0 (up to the end of the file) and 1 (a 64-bit length follows) are not followed;
        // stopping here also keeps a length of 0 from looping forever. The type is tested first,
        // so an "mdat" with such a length has already given its answer.
        if (size < 8)
            return false;
        at += size;
    }
    return false;
}

// Both ends are sampled: 8 seconds give 241 samples, from 0 to 8.0 s.
MouseTraceFile pointerTrace(double seconds)
{
    MouseTraceFile trace;
    trace.captureAreaOnScreen = {0, 0, 640, 360};
    trace.sampleIntervalSeconds = 1.0 / 30;
    trace.cursorSampleIntervalSeconds = 1.0 / 30;
    trace.recordedDurationSeconds = seconds;
    for (int i = 0; i <= int(seconds * 30); ++i) {
        MouseTraceSample sample;
        sample.timeOffsetSeconds = i / 30.0;
        // Wraps every 90 samples, or 3 s: sample 45 is at 0.5 (screenX 320) and sample 90 is back
        // at 0.
        sample.normalizedX = std::fmod(i / 90.0, 1.0);
        sample.normalizedY = 0.5;
        sample.screenX = 640 * *sample.normalizedX;
        sample.screenY = 180;
        sample.isInsideCaptureBounds = true;
        sample.cursorKindRawValue = QStringLiteral("arrow");
        trace.samples.push_back(sample);
    }
    trace.cursorSamples = trace.samples;
    return trace;
}

struct ProbeCase {
    VideoExportFormat format;
    int fps;
};

// Building on the fixture gives each parameter its own folder and recorder, so counts of log lines
// start from zero.
class ExportedFileProbe : public VideoExportTest,
                          public ::testing::WithParamInterface<ProbeCase> {};

// A 6 s project (a stamped clip with tone, a rate-2 clip, a camera bubble, a caption and the
// recorded pointer) as the file a player sees it. The caption is drawn by the planner's
// rectangle stand-in, since the annotation painter is not part of the export module.
TEST_P(ExportedFileProbe, HasTheAskedStreamsTimingAndTags)
{
    const ProbeCase c = GetParam();
    const QString screen = path("screen.mp4");
    const QString camera = path("camera.mp4");
    ASSERT_TRUE(test::writeStampedClip(screen, QSize(640, 360), 240, 30, true));
    test::GeneratedVideo cameraVideo;
    cameraVideo.width = 160;
    cameraVideo.height = 120;
    cameraVideo.seconds = 6;
    // Leaves the screen clips as the only source of sound.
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
    // Runs from 0.5 to 5.5 s, inside the 6 s of the two screen clips, so it does not lengthen the
    // movie.
    timeline.append(test::videoClip(camera, 0.5, 5), TimelineTrackKind::camera);
    ExportPlanningSnapshot snapshot = test::exportSnapshot(timeline, QSize(1920, 1080), look,
                                                           c.fps);
    // The key is standardized just as exportSnapshot does for sourceFacts. The trace spans the
    // whole 8 s source, beyond the 4 s that the clips use.
    snapshot.frames.mouseTraces[FileSystem::standardizedFileURL(QUrl::fromLocalFile(screen))] =
        pointerTrace(8);
    ExportPictureServices pictures;
    pictures.annotations =
        std::make_shared<RectangleAnnotationPictureSource>(QRect(200, 860, 1500, 120), Qt::white);

    const bool mp4 = c.format == VideoExportFormat::mp4;
    const QString output = path(mp4 ? "probe.mp4" : "probe.mov");
    auto exported = exportTimeline(snapshot, {c.format, c.fps}, output, {}, pictures);
    ASSERT_TRUE(exported) << exported.error().message.toStdString();

    // One output frame is the tolerance for durations: about 0.033 s at 30 and 0.042 s at 24.
    const double frame = 1.0 / c.fps;
    const QJsonObject probe = test::probeWithFfprobe(output);
    const QJsonObject video = test::ffprobeStream(probe, "video");
    EXPECT_EQ(video["codec_name"].toString(), "h264");
    EXPECT_EQ(video["profile"].toString(), "High");
    EXPECT_EQ(video["width"].toInt(), 1920);
    EXPECT_EQ(video["height"].toInt(), 1080);
    EXPECT_EQ(video["avg_frame_rate"].toString(), QStringLiteral("%1/1").arg(c.fps));
    EXPECT_EQ(video["color_primaries"].toString(), "bt709");
    EXPECT_EQ(video["color_transfer"].toString(), "bt709");
    EXPECT_EQ(video["color_space"].toString(), "bt709");
    const double videoDuration = video["duration"].toString().toDouble();
    EXPECT_NEAR(videoDuration, 6.0, frame);
    EXPECT_NEAR(probe["format"].toObject()["duration"].toString().toDouble(), 6.0, frame);

    int audioStreams = 0;
    for (const auto& stream : probe["streams"].toArray())
        audioStreams += stream.toObject()["codec_type"].toString() == "audio";
    EXPECT_EQ(audioStreams, 1);
    const QJsonObject audio = test::ffprobeStream(probe, "audio");
    EXPECT_EQ(audio["codec_name"].toString(), "aac");
    EXPECT_EQ(audio["sample_rate"].toString(), "48000");
    EXPECT_EQ(audio["channels"].toInt(), 2);
    // Tight enough to catch AAC priming showing up as a late start, since one 1024-sample frame at
    // 48 kHz is already about 21 ms.
    EXPECT_NEAR(audio["start_time"].toString().toDouble(), 0.0, 0.001);
    EXPECT_NEAR(audio["duration"].toString().toDouble(), videoDuration, frame);
    if (mp4) {
        EXPECT_TRUE(moovBeforeMdat(output));
        const auto updates = m_recorded.updates();
        const auto mixing = std::ranges::find(updates, QStringLiteral("Mixing final audio"),
                                              [](const auto& u) { return u.phase.value_or(""); });
        // Fatal, since the iterator is dereferenced next; finding it also proves that
        // updates.back() exists.
        ASSERT_NE(mixing, updates.end());
        EXPECT_NEAR(mixing->progress, 0.6802, 1e-9);
        // The last update of the run is 0.97, not 1, so completion cannot be read from the
        // progress alone.
        EXPECT_NEAR(updates.back().progress, 0.97, 1e-9);
        EXPECT_EQ(updates.back().phase, QStringLiteral("Encoding final MP4"));
        EXPECT_FALSE(m_recorded.linesStartingWith("Editor: Stage 1 diagnostics ").isEmpty());
        EXPECT_FALSE(
            m_recorded.linesStartingWith("Editor: Stage 2: using one mixed audio track").isEmpty());
    }
    EXPECT_EQ(m_recorded.linesStartingWith("Editor: Export diagnostics requested=").size(), 1);
    EXPECT_TRUE(exportTemporaries().isEmpty()) << exportTemporaries().join(' ').toStdString();
}

// At 24 the output rate differs from the 30 of the stamped source, so source and output frames no
// longer pair one to one.
INSTANTIATE_TEST_SUITE_P(FormatsAndRates, ExportedFileProbe,
                         ::testing::Values(ProbeCase{VideoExportFormat::mp4, 30},
                                           ProbeCase{VideoExportFormat::mp4, 24},
                                           ProbeCase{VideoExportFormat::mov, 30},
                                           ProbeCase{VideoExportFormat::mov, 24}));

} // namespace
} // namespace frambolt
