/*
 * Pins down how a finished recording is described: the duration it settles on, the pointer trace
 * stretched to that end, the videos picked for optimisation and the measured camera file. The
 * first three tests work on values alone, with paths that need not exist. The last one generates
 * real media in a temporary folder and reads it back. The tests share no state, so their order
 * does not matter.
 */
#include "capture/recording/recording_artifacts.h"

#include "support/media_generator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace frambolt {
namespace {

TEST(RecordingArtifacts, RecordingDurationSettles)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The measured length wins when it is just above the latest one (10.2 over 10) but not when it
    // is 0.3 s above or a second below. A latest value that is zero, negative or not finite yields
    // to a usable measurement. Without one, or when the latest is tiny (0.05), the result is the
    // 0.1 s floor.
    const struct {
        double latest, measured, expected;
    } cases[] = {{10, 10.2, 10.2}, {10, 10.3, 10}, {10, 9, 10},   {0, 4, 4},      {0, 0, 0.1},
                 {0.05, 0, 0.1},   {nan, 3, 3},    {10, inf, 10}, {-1, nan, 0.1}, {inf, 2, 2}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(resolvedScreenRecordingDuration(c.latest, c.measured), c.expected)
            << c.latest << " / " << c.measured;
}

TEST(RecordingArtifacts, TraceIsExtendedOnceToTheEnd)
{
    MouseTraceSample last;
    last.timeOffsetSeconds = 4.99995;
    last.screenX = 12;
    last.cursorKindRawValue = QStringLiteral("arrow");
    // The last sample is 0.00005 s short of the end, close enough that no second one is added.
    EXPECT_EQ(extendedMouseTraceSamples({last}, 5.0).size(), 1u);
    // With a whole second missing, a copy of the last sample is placed at 6.0, so the pointer
    // rests where it was.
    const auto extended = extendedMouseTraceSamples({last}, 6.0);
    ASSERT_EQ(extended.size(), 2u);
    EXPECT_DOUBLE_EQ(extended.back().timeOffsetSeconds, 6.0);
    EXPECT_EQ(extended.back().screenX, 12);
    EXPECT_EQ(extended.back().cursorKindRawValue, "arrow");
    // An empty trace has no sample to copy and stays empty; an end of 0 leaves the samples as they
    // were.
    EXPECT_TRUE(extendedMouseTraceSamples({}, 6.0).empty());
    EXPECT_EQ(extendedMouseTraceSamples({last}, 0).size(), 1u);
}

TimelineClip clipOf(const QString& path)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.sourceURL = QUrl::fromLocalFile(path);
    clip.duration = 1;
    return clip;
}

TEST(RecordingArtifacts, OptimisationTargetsAreTheFirstRecordedVideos)
{
    using Targets = std::vector<RecordingOptimizationTarget>;
    const auto timeline = [](std::vector<std::pair<TimelineTrackKind, QStringList>> tracks) {
        TimelineProject project;
        for (const auto& [kind, files] : tracks) {
            TimelineTrack track{QUuid::createUuid(), kind, {}};
            for (const QString& file : files)
                track.clips.push_back(clipOf(file));
            project.tracks.push_back(track);
        }
        return project;
    };
    // Targets come out screen first although the camera track leads the timeline, with `x/..`
    // resolved and the second screen clip ignored.
    const QUrl screen = QUrl::fromLocalFile("/c/screen.mov");
    const QUrl camera = QUrl::fromLocalFile("/c/camera.mp4");
    const struct {
        const char* name;
        TimelineProject project;
        Targets expected;
    } cases[] = {
        {"both",
         timeline({{TimelineTrackKind::camera, {"/c/camera.mp4"}},
                   {TimelineTrackKind::screen, {"/c/x/../screen.mov", "/c/later.mov"}}}),
         Targets{{screen, "screen"}, {camera, "camera"}}},
        {"still screen",
         timeline({{TimelineTrackKind::screen, {"/c/shot.png"}},
                   {TimelineTrackKind::camera, {"/c/camera.mp4"}}}),
         Targets{{camera, "camera"}}},
        {"capital extension", timeline({{TimelineTrackKind::screen, {"/c/SHOT.PNG"}}}), Targets{}},
        {"other extension", timeline({{TimelineTrackKind::screen, {"/c/a.webm"}}}),
         Targets{{QUrl::fromLocalFile("/c/a.webm"), "screen"}}},
        {"empty first track",
         timeline({{TimelineTrackKind::screen, {}}, {TimelineTrackKind::screen, {"/c/s.mov"}}}),
         Targets{}},
        {"no tracks", timeline({}), Targets{}},
    };
    // A still image gives no target, whatever the case of its extension. An empty first screen
    // track is not made up for by a later one, so `/c/s.mov` is not chosen.
    for (const auto& c : cases)
        EXPECT_EQ(optimizationTargetsForRecordingTimeline(c.project), c.expected) << c.name;
}

TEST(RecordingArtifacts, CameraArtifactMeasuresItsFile)
{
    QTemporaryDir dir;
    test::GeneratedVideo video;
    video.seconds = 1;
    ASSERT_TRUE(test::generateVideo(dir.filePath("cam.mov"), video));
    video.withAudio = false;
    ASSERT_TRUE(test::generateVideo(dir.filePath("silent.mov"), video));
    QFile broken(dir.filePath("broken.mov"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no media here");
    broken.close();

    // No folder `x` exists, so the path has to be cleaned before the file can be opened.
    const auto withAudio =
        CameraRecordingArtifact::measured(QUrl::fromLocalFile(dir.filePath("x/../cam.mov")));
    EXPECT_EQ(withAudio.url, QUrl::fromLocalFile(dir.filePath("cam.mov")));
    EXPECT_NEAR(withAudio.duration, 1.0, 0.1);
    EXPECT_TRUE(withAudio.hasAudioTrack);
    EXPECT_FALSE(CameraRecordingArtifact::measured(QUrl::fromLocalFile(dir.filePath("silent.mov")))
                     .hasAudioTrack);
    const auto unreadable =
        CameraRecordingArtifact::measured(QUrl::fromLocalFile(dir.filePath("broken.mov")));
    EXPECT_FALSE(unreadable.hasAudioTrack);
    // Unreadable media measures as exactly 0 rather than as an error, and so does a file that does
    // not exist.
    EXPECT_EQ(unreadable.duration, 0);
    EXPECT_EQ(loadedMediaDuration(QUrl::fromLocalFile(dir.filePath("missing.mov"))), 0);
}

} // namespace
} // namespace frambolt
