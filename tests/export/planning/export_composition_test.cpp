/*
 * Tests how a timeline becomes an export composition, from the sums for one clip up to whole
 * timelines over generated files. The first tests check the pure duration functions with a table
 * of cases. The others build a timeline, run the composition builder through one fixture and ask
 * the result which source belongs to an output time. Video frames carry a readable number, so a
 * decoded picture proves which source frame was chosen. Sound is checked through the segments and
 * the mix plan, without decoding it.
 */
#include "export/planning/export_composition_builder.h"

#include "export_planning_fixture.h"
#include "media/frame_reader.h"
#include "media/frame_stamp.h"
#include "support/media_generator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace frambolt {
namespace {

using test::exportClip;

// The frame rate becomes the timescale: frames(45, 30) is 45/30, or 1.5 s.
MediaTime frames(int64_t count, int32_t fps)
{
    return {count, fps};
}

// --- durations to insert ---------------------------------------------------------------------

struct InsertionCase {
    // Shown by the trace when the row fails, so it states the rule the row stands for.
    const char* name;
    int32_t fps;
    MediaTime desired;
    double rate;
    MediaTime remainingSource;
    // Empty means the timeline sets no limit; zero means no room is left.
    std::optional<MediaTime> remainingTimeline;
    // Empty means the clip is not to be placed at all. Otherwise it holds the source used, the
    // time that source plays and the slot the clip keeps on the timeline, in this order.
    std::optional<InsertionDurations> expected;
};

TEST(ExportInsertionDurations, FollowsTheTable)
{
    const MediaTime plenty = MediaTime::fromSeconds(100);
    // The slot is the desired length on the frame grid, cut to the timeline left: 0.1 s at 24 fps
    // is 2.4 and becomes 2 frames. The rate is held within 0.5 to 8, and slot times rate gives the
    // source wanted, cut to what is left. So 6 s at rate 2 is a slot of 180 frames that wants 360
    // source frames; with 10 s left it gets 300, which play for 150, and the slot stays at 180.
    // The other 30 frames have no source of their own.
    const InsertionCase cases[] = {
        {"0.1 s at 24 fps is 2 frames",
         24,
         alignedSeconds(0.1, 24),
         1,
         plenty,
         {},
         InsertionDurations{frames(2, 24), frames(2, 24), frames(2, 24)}},
        {"rate 2, 10 s left, 6 s keeps its 6 s slot",
         30,
         MediaTime::fromSeconds(6),
         2,
         MediaTime::fromSeconds(10),
         {},
         InsertionDurations{frames(300, 30), frames(150, 30), frames(180, 30)}},
        {"rate 20 plays at 8",
         30,
         MediaTime::fromSeconds(1),
         20,
         plenty,
         {},
         InsertionDurations{frames(240, 30), frames(30, 30), frames(30, 30)}},
        {"rate 0.1 plays at 0.5",
         30,
         MediaTime::fromSeconds(1),
         0.1,
         plenty,
         {},
         InsertionDurations{frames(15, 30), frames(30, 30), frames(30, 30)}},
        {"1.0 s at rate 2",
         30,
         MediaTime::fromSeconds(1),
         2,
         plenty,
         {},
         InsertionDurations{frames(60, 30), frames(30, 30), frames(30, 30)}},
        {"0.8 s of source left",
         30,
         MediaTime::fromSeconds(1),
         2,
         MediaTime::fromSeconds(0.8),
         {},
         InsertionDurations{frames(24, 30), frames(12, 30), frames(30, 30)}},
        {"0.01 s aligns to nothing", 30, MediaTime::fromSeconds(0.01), 1, plenty, {}, std::nullopt},
        {"no source left", 30, MediaTime::fromSeconds(1), 1, MediaTime::zero(), {}, std::nullopt},
        {"limited by the timeline left", 30, MediaTime::fromSeconds(3), 1, plenty,
         MediaTime::fromSeconds(1),
         InsertionDurations{frames(30, 30), frames(30, 30), frames(30, 30)}},
        {"no timeline left", 30, MediaTime::fromSeconds(3), 1, plenty, MediaTime::zero(),
         std::nullopt},
    };
    for (const InsertionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = scaledTimelineInsertionDurations(c.desired, c.rate, c.remainingSource,
                                                          c.remainingTimeline, c.fps);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        // Both sides are empty here, as the assertion above has made sure, so there is nothing to
        // compare.
        if (!got)
            continue;
        EXPECT_EQ(got->sourceDuration, c.expected->sourceDuration);
        EXPECT_EQ(got->timelineDuration, c.expected->timelineDuration);
        EXPECT_EQ(got->slotDuration, c.expected->slotDuration);
        // Equal times can have different timescales, so the comparison above would pass for a
        // result off the frame grid's scale. This pins the scale itself.
        EXPECT_EQ(got->sourceDuration.timescale, c.fps);
    }
}

TEST(ExportInsertionDurations, SourceStartStaysInsideTheTrack)
{
    // The track covers 1 s to 5 s. A start beyond it is moved to 5 s with nothing left, a negative
    // one to 1 s with all 4 s left, and an invalid track range gives zero for both.
    const ExportTimeRange track{MediaTime::fromSeconds(1), MediaTime::fromSeconds(4)};
    const auto past = sourceTrackStartAndRemainingDuration(MediaTime::fromSeconds(9), track);
    EXPECT_EQ(past.sourceStart, MediaTime::fromSeconds(5));
    EXPECT_EQ(past.remainingDuration, MediaTime::zero());
    const auto negative = sourceTrackStartAndRemainingDuration(MediaTime::fromSeconds(-2), track);
    EXPECT_EQ(negative.sourceStart, MediaTime::fromSeconds(1));
    EXPECT_EQ(negative.remainingDuration, MediaTime::fromSeconds(4));
    const auto invalid = sourceTrackStartAndRemainingDuration(
        MediaTime::fromSeconds(1), {MediaTime::invalid(), MediaTime::invalid()});
    EXPECT_EQ(invalid.sourceStart, MediaTime::zero());
    EXPECT_EQ(invalid.remainingDuration, MediaTime::zero());
}

// --- assembly over generated media -------------------------------------------------------------

class ExportCompositionAssembly : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A stamped H.264 clip of `count` frames at 30 fps with a tone.
    QString stampedClip(const QString& name, int count)
    {
        const QString path = m_dir.filePath(name);
        // A name is written once per test folder. Asking again with another count returns the
        // first file unchanged, so a different length needs a different name.
        if (!QFile::exists(path)) {
            EXPECT_TRUE(test::writeStampedClip(path, QSize(160, 96), count, 30, true));
        }
        return path;
    }
    QString stampedPicture(const QString& name, int number)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(test::stampedFrame(QSize(160, 96), number).save(path));
        return path;
    }
    QString tone(const QString& name, double seconds)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(test::generateTone(path, seconds));
        return path;
    }

    // Builds with the fixture's recorder. Reports are added up over all calls within one test, so
    // a second build finds the lines of the first still there.
    std::expected<ExportComposition, FeatureError> build(const TimelineProject& timeline,
                                                         bool sound = true, int fps = 30)
    {
        ExportPlanningSnapshot snapshot = test::planningSnapshot(timeline, fps);
        // Set after the snapshot is made, so the argument wins over the value the helper chose.
        snapshot.soundEnabled = sound;
        return buildExportComposition(snapshot, m_reports.reporter());
    }

    QTemporaryDir m_dir;
    test::RecordedReports m_reports;
};

// Every output frame shows the source frame the timeline promises: a clip from 1 s into its
// file, one at double speed, a picture, and a file that ends 1 s before its clip does.
TEST_F(ExportCompositionAssembly, EveryOutputFrameShowsTheStampedSourceFrame)
{
    // The file has 60 frames, or 2 s. The first clip reads frames 30 to 59; the second runs
    // through 0, 2, 4 up to 58 at double speed.
    const QString screen = stampedClip("screen.mp4", 60);
    const QString picture = stampedPicture("still.png", 500);
    const QString shortFile = stampedClip("short.mp4", 30);
    TimelineProject timeline = TimelineProject::empty("Demo");
    timeline.append(exportClip(screen, 0, 1, 1), TimelineTrackKind::screen);
    timeline.append(exportClip(screen, 1, 1, 0, 2), TimelineTrackKind::screen);
    timeline.append(exportClip(picture, 2, 0.5), TimelineTrackKind::screen);
    // A slot of 2 s over a file of 1 s: the last 30 output frames have to hold the final source
    // frame.
    timeline.append(exportClip(shortFile, 2.5, 2), TimelineTrackKind::screen);

    const auto composition = build(timeline);
    ASSERT_TRUE(composition) << composition.error().message.toStdString();
    ASSERT_EQ(composition->mainSegments.size(), 4u);
    // 1 + 1 + 0.5 + 2 s are 4.5 s, or 135 frames.
    EXPECT_EQ(composition->duration, frames(135, 30)) << "the short file keeps its 2 s slot";

    // A run of output frames, both ends included, in which the expected stamp grows by `step` for
    // each frame.
    struct Stretch {
        int firstFrame, lastFrame;
        QString path;
        int firstStamp, step;
        bool holds;
    };
    const Stretch table[] = {
        {0, 29, screen, 30, 1, false},      {30, 59, screen, 0, 2, false},
        {60, 74, picture, 500, 0, false},   {75, 104, shortFile, 0, 1, false},
        {105, 134, shortFile, 29, 0, true},
    };
    // One open reader per file, kept across the stretches, so a file is not opened again for each
    // output frame.
    std::map<QString, std::unique_ptr<FrameReader>> readers;
    for (const Stretch& stretch : table) {
        for (int n = stretch.firstFrame; n <= stretch.lastFrame; ++n) {
            SCOPED_TRACE(n);
            const auto shown = composition->mainSourceAt(MediaTime::ofFrame(n, 30));
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->sourcePath, stretch.path);
            EXPECT_EQ(shown->holdsLastFrame, stretch.holds);
            QImage image;
            // A still has no time of its own: its source time stays at zero, and the image is
            // loaded directly instead of through a frame reader.
            if (stretch.path == picture) {
                EXPECT_EQ(shown->sourceTime, MediaTime::zero());
                image.load(picture);
            } else {
                auto& reader = readers[stretch.path];
                if (!reader) {
                    auto opened = FrameReader::open(stretch.path);
                    ASSERT_TRUE(opened);
                    reader = std::move(*opened);
                }
                const auto frame = reader->frameAt(shown->sourceTime);
                ASSERT_TRUE(frame);
                image = frame->image;
            }
            // Output frame 40 is the 11th of the second stretch: 0 + (40 − 30) × 2 gives stamp 20.
            const int expected = stretch.firstStamp + (n - stretch.firstFrame) * stretch.step;
            EXPECT_EQ(test::readStamp(image), expected);
        }
    }
    // The end is exclusive: 134 is the last frame, and 135 has no source.
    EXPECT_FALSE(composition->mainSourceAt(frames(135, 30)));

    // The sound follows the same slots and stays silent where the short file has ended.
    const AudioMixPlan mix = audioMixPlan(*composition);
    EXPECT_EQ(mix.duration, frames(135, 30));
    ASSERT_EQ(mix.tracks.size(), 1u);
    // Three segments for four clips, because the picture brings no sound.
    ASSERT_EQ(mix.tracks[0].segments.size(), 3u);
    const AudioMixSegment& fast = mix.tracks[0].segments[1];
    EXPECT_EQ(fast.outputStart, frames(30, 30));
    EXPECT_EQ(fast.sourceDuration, frames(60, 30));
    EXPECT_DOUBLE_EQ(fast.rate, 2.0);
    const AudioMixSegment& ending = mix.tracks[0].segments[2];
    EXPECT_EQ(ending.outputStart, frames(75, 30));
    // The slot is 60 frames long but the file has sound for 30; sound is not held the way the last
    // picture is.
    EXPECT_EQ(ending.outputDuration(), frames(30, 30));
}

TEST_F(ExportCompositionAssembly, ReportsProgressAndSkipsWhatCannotBePlaced)
{
    const QString screen = stampedClip("screen.mp4", 30);
    TimelineProject timeline = TimelineProject::empty("Demo");
    timeline.append(exportClip(screen, 0, 1), TimelineTrackKind::screen);
    // The offset of 5 s lies behind the end of a file of 1 s, so no source is left and the clip is
    // skipped.
    timeline.append(exportClip(screen, 1, 1, 5), TimelineTrackKind::screen); // offset past end
    timeline.append(exportClip(m_dir.filePath("missing.png"), 2, 1), TimelineTrackKind::screen);
    timeline.append(exportClip(screen, 3, 1), TimelineTrackKind::screen);

    const auto composition = build(timeline);
    ASSERT_TRUE(composition);
    std::vector<double> fractions;
    for (const EditorExportProgressUpdate& update : m_reports.updates)
        fractions.push_back(update.progress);
    // The start at 0.03, one update per screen clip from 0.04 in steps of 0.015, and a last one at
    // 0.11. Skipped clips report too, or the list would be shorter than six.
    const std::vector<double> expected{0.03, 0.04, 0.055, 0.07, 0.085, 0.11};
    ASSERT_EQ(fractions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(fractions[i], expected[i], 1e-9);
    EXPECT_EQ(m_reports.updates[2].detail, "Adding screen clip 2 of 4.");
    EXPECT_TRUE(m_reports.logged("Skipped video clip with zero aligned duration: screen.mp4"));
    EXPECT_TRUE(m_reports.logged("Skipped image clip that could not load: missing.png"));

    // Clips left out keep their time: the last clip still starts at 3 s.
    ASSERT_EQ(composition->mainSegments.size(), 2u);
    // Segment 1 is the fourth clip of the timeline, since the two between were left out; its start
    // at frame 90 is 3 s.
    EXPECT_EQ(composition->mainSegments[1].placement.compositionRange.start, frames(90, 30));
    // 1.5 s falls in the slot of a skipped clip. The gap stays empty and neither neighbour is
    // stretched over it.
    EXPECT_FALSE(composition->mainSourceAt(MediaTime::fromSeconds(1.5)));
}

TEST_F(ExportCompositionAssembly, NothingPlaceableIsAnError)
{
    const QString screen = stampedClip("screen.mp4", 30);
    TimelineProject timeline = TimelineProject::empty("Demo");
    // Each clip fails for a reason of its own, one by its offset and one by its missing file. A
    // single skipped clip is only logged, but with none left the build itself fails.
    timeline.append(exportClip(screen, 0, 1, 5), TimelineTrackKind::screen);
    timeline.append(exportClip(m_dir.filePath("missing.png"), 1, 1), TimelineTrackKind::screen);

    const auto composition = build(timeline);
    ASSERT_FALSE(composition);
    EXPECT_EQ(composition.error(),
              (FeatureError{"Frambolt.Export", 4, "No exportable media clips found."}));
}

TEST_F(ExportCompositionAssembly, MutedOrLinkedScreenClipsBringNoOwnSound)
{
    const QString screen = stampedClip("screen.mp4", 30);
    TimelineProject timeline = TimelineProject::empty("Demo");
    TimelineClip muted = exportClip(screen, 0, 1);
    muted.isMuted = true;
    const TimelineClip linked = exportClip(screen, 1, 1);
    TimelineClip audible = exportClip(screen, 2, 1);
    audible.audioVolume = 0.4;
    timeline.append(muted, TimelineTrackKind::screen);
    timeline.append(linked, TimelineTrackKind::screen);
    timeline.append(audible, TimelineTrackKind::screen);
    TimelineClip linkedSound = exportClip(tone("voice.m4a", 1), 1, 1);
    // The link is what silences the screen clip at 1 s: its sound now comes from this audio clip,
    // and playing both would double it.
    linkedSound.linkedClipID = linked.id;
    timeline.append(linkedSound, TimelineTrackKind::audio);

    const auto composition = build(timeline);
    ASSERT_TRUE(composition);
    ASSERT_TRUE(composition->mainAudio);
    ASSERT_EQ(composition->mainAudio->segments.size(), 1u);
    // The one segment left starts at frame 60, or 2 s, which is the clip that is neither muted nor
    // linked.
    EXPECT_EQ(composition->mainAudio->segments[0].compositionRange.start, frames(60, 30));
    EXPECT_DOUBLE_EQ(audioMixPlan(*composition).tracks.at(0).volumeAt(frames(60, 30)), 0.4);
    EXPECT_EQ(composition->overlayAudioSegmentCount(), 1);

    // The same timeline with sound switched off must lose both the screen sound and the separate
    // audio clip.
    const auto silent = build(timeline, false);
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->mainAudio);
    EXPECT_TRUE(silent->overlayAudio.empty());
    EXPECT_FALSE(silent->hasAudio());
    EXPECT_TRUE(audioMixPlan(*silent).tracks.empty());
    EXPECT_TRUE(m_reports.lines.last().startsWith("Video export stage size 320x180 @ 30fps"));
    // The recorder still holds the first build, whose overlay count is 1, so a summary with 0 can
    // only come from the silent one.
    EXPECT_TRUE(std::ranges::any_of(m_reports.lines, [](const QString& line) {
        return line.startsWith("Track summary") && line.contains("overlayAudioSegments=0");
    }));
}

TEST_F(ExportCompositionAssembly, OverlaySoundFitsTheCompositionAndItsLinkedClip)
{
    const QString screen = stampedClip("screen.MOV", 90);
    const QString voice = tone("voice.m4a", 6);
    TimelineProject timeline = TimelineProject::empty("Demo");
    // The clip asks for 3 s at rate 2, which would take 6 s of a file of 3 s. It keeps its slot,
    // so the composition still ends at 3 s, and the audio clips below are fitted to that end.
    TimelineClip fast = exportClip(screen, 0, 3, 0, 2);
    timeline.append(fast, TimelineTrackKind::screen);
    TimelineClip atEnd = exportClip(voice, 3, 1);
    TimelineClip nearEnd = exportClip(voice, 2, 3);
    TimelineClip sped = exportClip(voice, 0, 1);
    // The audio clip sets no rate itself; it has to follow the rate 2 of the screen clip it is
    // linked to.
    sped.linkedClipID = fast.id;
    TimelineClip orphan = exportClip(voice, 0, 1);
    // This link points to no clip on the timeline. The sound must still be placed, at rate 1.
    orphan.linkedClipID = QUuid::createUuid();
    TimelineClip sameMovie = exportClip(screen, 0, 1);
    for (const TimelineClip& clip : {atEnd, nearEnd, sped, orphan, sameMovie})
        timeline.append(clip, TimelineTrackKind::audio);

    const auto composition = build(timeline);
    ASSERT_TRUE(composition);
    // Keyed by clip, because the checks below ask for single clips and should not depend on track
    // order.
    std::map<QUuid, ExportTrackSegment> placed;
    for (const ExportAudioTrack& track : composition->overlayAudio)
        placed.emplace(*track.clipID, track.segments.at(0));
    EXPECT_FALSE(placed.contains(atEnd.id));
    EXPECT_FALSE(placed.contains(sameMovie.id)) << "a screen movie's own sound is not doubled";
    // Asserted before the lookup, since `operator[]` would add an empty segment for a missing key
    // and hide the cause.
    ASSERT_TRUE(placed.contains(nearEnd.id));
    // The clip wants 2 s to 5 s but the composition ends at 3 s, so 1 s remains.
    EXPECT_EQ(placed[nearEnd.id].compositionRange.duration, frames(30, 30));
    ASSERT_TRUE(placed.contains(sped.id));
    // One second on the timeline at rate 2 uses two seconds of source: 60 frames in, 30 frames
    // played.
    EXPECT_EQ(placed[sped.id].sourceRange.duration, frames(60, 30));
    EXPECT_EQ(placed[sped.id].playedDuration, frames(30, 30));
    ASSERT_TRUE(placed.contains(orphan.id));
    EXPECT_DOUBLE_EQ(placed[orphan.id].rate(), 1.0);
}

// One camera clip that cannot be read leaves only itself out, with a log line.
TEST_F(ExportCompositionAssembly, CameraClipsAreTriedOneByOne)
{
    const QString screen = stampedClip("screen.mp4", 60);
    const QString camera = stampedClip("camera.mp4", 60);
    const QString broken = m_dir.filePath("broken.mp4");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie");
    // Closed before the build, so the builder finds the bytes on disk and fails on their content,
    // not on an empty file.
    file.close();
    TimelineProject timeline = TimelineProject::empty("Demo");
    timeline.append(exportClip(screen, 0, 2), TimelineTrackKind::screen);
    // The broken clip is added first, so a builder that gave up at the first failure would lose
    // both good clips as well.
    timeline.append(exportClip(broken, 0.01, 0.5), TimelineTrackKind::camera);
    const TimelineClip good = exportClip(camera, 0.6, 1);
    timeline.append(good, TimelineTrackKind::camera);
    timeline.append(exportClip(camera, 0.01, 0.4), TimelineTrackKind::camera);

    const auto composition = build(timeline);
    ASSERT_TRUE(composition);
    EXPECT_TRUE(composition->hasCameraTrack);
    ASSERT_EQ(composition->cameraSegments.size(), 2u);
    // Camera clips keep their own start, which need not lie on the frame grid.
    EXPECT_EQ(composition->cameraSegments[0].placement.compositionRange.start, MediaTime(6, 600));
    // Segments come in order of time, not of adding: the clip from 0.01 s was added last and
    // stands before this one from 0.6 s.
    EXPECT_EQ(composition->cameraSegments[1].clip.id, good.id);
    EXPECT_EQ(std::ranges::count_if(m_reports.lines,
                                    [](const QString& line) {
                                        return line.startsWith(
                                            "Camera PiP export skipped (broken.mp4)");
                                    }),
              1);
    const auto shown = composition->cameraSourceAt(MediaTime::fromSeconds(1));
    ASSERT_TRUE(shown);
    // At 1 s the clip from 0.6 s has run for 0.4 s, which is frame 12 at 30 fps.
    EXPECT_EQ(shown->sourceTime, MediaTime(12, 30));
}

} // namespace
} // namespace frambolt
