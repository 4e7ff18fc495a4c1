// Timeline waveforms: which file an item's sound comes from, the bars a width draws and the
// levels of the played range, and loading them from the real cache on generated media.

#include "editor/model/timeline/timeline_waveforms.h"
#include "media/audio_reader.h"
#include "editor/support/one_segment_editor_fixture.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "editor/timeline/timeline_controller.h"

#include <QTemporaryDir>

namespace frambolt {
namespace {

// Checks timeline waveforms in three stages: the plain rules for bar counts and bar levels, the
// choice of the clip whose sound an item draws, and loading through the editor's waveform
// controller. The rule tests call free functions on hand-made values. The source tests share media
// generated once for the suite, while the load fixture has its own media and cache folders. Load
// progress is read from a map of states keyed by a file's cache identity, which the test polls
// until the expected phase appears.
TEST(TimelineWaveformRulesTest, BarCountsComeInStepsOf24FromA42PointClip)
{
    // 41.9 still gives no bars and 42 gives the first 24, so the width is not rounded before the
    // limit is applied. 480 is 20 steps of 24.
    const struct {
        double width;
        int bars;
    } cases[] = {{41, 0}, {41.9, 0}, {42, 24}, {100, 48}, {10000, 480}};
    for (const auto& c : cases)
        EXPECT_EQ(timelineWaveformBarCount(c.width), c.bars) << c.width;
}

TEST(TimelineWaveformRulesTest, LevelsCoverThePlayedRange)
{
    // 10 s in 10 levels: the first half loud, the second silent.
    CachedTimelineWaveform waveform{10, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}};
    TimelineClip clip;
    clip.duration = 5;
    // The clip plays 0 to 5 s, which is levels 0 to 4. The last bar is checked as well, because it
    // would fall below 1 if the range reached into the silent level 5.
    const auto loud = timelineWaveformDisplayLevels(clip, waveform, 24);
    ASSERT_EQ(loud.size(), 24u);
    EXPECT_EQ(loud.front(), 1);
    EXPECT_EQ(loud.back(), 1);
    clip.sourceStartOffset = 5;
    // The same 5 s window now covers levels 5 to 9. A first bar above 0 would mean that the loud
    // level 4 leaked in.
    const auto silent = timelineWaveformDisplayLevels(clip, waveform, 24);
    EXPECT_EQ(silent.front(), 0);
    // An offset past the end plays the last 0.05 s.
    clip.sourceStartOffset = 50;
    EXPECT_EQ(timelineWaveformDisplayLevels(clip, waveform, 4).size(), 12u); // at least 12 bars
    EXPECT_EQ(timelineWaveformDisplayLevels(clip, waveform, 4).front(), 0);
    // One level: each bar is the larger of 0.84 × peak and the mean, within 0 … 1.
    const auto single = timelineWaveformDisplayLevels({}, {2, {0.5f}}, 12);
    // 0.84 × 0.5 is 0.42 and the mean of a single level is 0.5, so the mean wins here.
    EXPECT_NEAR(single.front(), 0.5, 1e-6);
    EXPECT_EQ(timelineWaveformDisplayLevels({}, {2, {3.0f}}, 12).front(), 1);
    EXPECT_EQ(timelineWaveformDisplayLevels({}, {2, {-1.0f}}, 12).front(), 0);
    // Without levels there are no bars at all, even though 12 were asked for.
    EXPECT_TRUE(timelineWaveformDisplayLevels({}, {2, {}}, 12).empty());
}

class TimelineWaveformSourceTest : public ::testing::Test {
protected:
    // Generates the files once for the whole suite. The && chain stops at the first failure, and
    // the outcome is kept in s_ok for the test to assert before it relies on the files.
    static void SetUpTestSuite()
    {
        s_media = new QTemporaryDir;
        test::GeneratedVideo withSound;
        test::GeneratedVideo silent;
        silent.withAudio = false;
        s_ok = test::generateVideo(s_media->filePath("TAKE.MOV"), withSound) &&
               test::generateVideo(s_media->filePath("silent.mp4"), silent) &&
               test::generateTone(s_media->filePath("mic.m4a"), 2);
    }
    // Deleting the QTemporaryDir removes the generated files, so it has to wait until the suite is
    // done.
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }
    // Builds the URL without looking at the disk, so a test can also name a file that was not
    // generated, such as gone.m4a.
    static QUrl file(const char* name) { return QUrl::fromLocalFile(s_media->filePath(name)); }
    // Takes a new id on each call, so clips of the same file stay separate entries in the lookups.
    static TimelineClip clip(const QUrl& url)
    {
        TimelineClip result;
        result.id = QUuid::createUuid();
        result.sourceURL = url;
        result.duration = 2;
        return result;
    }
    static EditorTimelineClipItem item(EditorTimelineSelectionTarget target)
    {
        EditorTimelineClipItem result;
        result.selectionTarget = target;
        return result;
    }

    static inline QTemporaryDir* s_media = nullptr;
    static inline bool s_ok = false;
};

TEST_F(TimelineWaveformSourceTest, EachKindOfItemTakesTheSoundItPlays)
{
    ASSERT_TRUE(s_ok);
    TimelineWaveformLookups lookups;
    const TimelineClip movie = clip(file("TAKE.MOV"));
    TimelineClip mutedMovie = clip(file("TAKE.MOV"));
    mutedMovie.isMuted = true;
    const TimelineClip silentMovie = clip(file("silent.mp4"));
    const TimelineClip still = clip(file("still.png"));
    for (const TimelineClip& c : {movie, mutedMovie, silentMovie, still})
        lookups.screen.emplace(c.id, c);
    const auto source = [&](EditorTimelineSelectionTarget target) {
        const auto found = timelineWaveformSourceClip(item(target), lookups);
        // "No source" becomes a null id, so both outcomes can be compared as plain ids.
        return found ? found->id : QUuid();
    };
    EXPECT_EQ(source(selection::Screen{movie.id}), movie.id); // "MOV" in capitals qualifies
    EXPECT_TRUE(source(selection::Screen{mutedMovie.id}).isNull());
    EXPECT_TRUE(source(selection::Screen{silentMovie.id}).isNull());
    EXPECT_TRUE(source(selection::Screen{still.id}).isNull());
    EXPECT_TRUE(source(selection::Screen{QUuid::createUuid()}).isNull());
    // The target carries the id of a movie that does have sound, so it is the kind of target that
    // rules it out.
    EXPECT_TRUE(source(selection::Annotation{movie.id, QUuid::createUuid()}).isNull());

    // A camera clip plays its linked microphone clip, else its own sound.
    const TimelineClip camera = clip(file("TAKE.MOV"));
    lookups.camera.emplace(camera.id, camera);
    TimelineClip mic = clip(file("mic.m4a"));
    // The link is stored on the microphone clip and points at the camera clip, so the source is
    // found by searching the audio clips.
    mic.linkedClipID = camera.id;
    mic.sourceStartOffset = 0.5;
    lookups.audio.emplace(mic.id, mic);
    const auto linked = timelineWaveformSourceClip(item(selection::Camera{camera.id}), lookups);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->id, mic.id);
    EXPECT_EQ(linked->sourceStartOffset, 0.5); // the microphone's own played range
    // The lookups hold copies. Changing the local mic here would have no effect on the result.
    lookups.audio[mic.id].isMuted = true;
    EXPECT_EQ(source(selection::Camera{camera.id}), camera.id);
    lookups.audio[mic.id].isMuted = false;
    lookups.audio[mic.id].sourceURL = file("gone.m4a");
    EXPECT_EQ(source(selection::Camera{camera.id}), camera.id);
    TimelineClip silentCamera = clip(file("silent.mp4"));
    lookups.camera.emplace(silentCamera.id, silentCamera);
    // No microphone clip links to this camera clip and its file has no sound, so neither choice is
    // left.
    EXPECT_TRUE(source(selection::Camera{silentCamera.id}).isNull());

    TimelineClip audio = clip(file("mic.m4a"));
    lookups.audio.emplace(audio.id, audio);
    EXPECT_EQ(source(selection::Audio{audio.id}), audio.id);
    lookups.audio[audio.id].isHidden = true;
    EXPECT_TRUE(source(selection::Audio{audio.id}).isNull());
}

class TimelineWaveformLoadTest : public test::OneSegmentEditorTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::generateTone(media.filePath("tone.m4a"), 2));
        editor->controllers().timeline().waveforms().setTimelineWaveformCache(&cache);
    }
    QUrl tone() const { return QUrl::fromLocalFile(media.filePath("tone.m4a")); }
    // The key under which the states map files the tone. It is derived from the path, so the test
    // can compute it without asking the controller.
    QString identity() const
    {
        return TimelineWaveformCacheService::cacheIdentity(media.filePath("tone.m4a"));
    }
    // Returns no value when the map has no entry, which keeps "not loaded" apart from the phases
    // an entry can have.
    std::optional<TimelineWaveformState::Phase> phase() const
    {
        const auto found =
            editor->controllers().timeline().waveforms().timelineWaveformStates().find(identity());
        if (found == editor->controllers().timeline().waveforms().timelineWaveformStates().end())
            return std::nullopt;
        return found->second.phase;
    }

    QTemporaryDir media;
    QTemporaryDir cacheFolder;
    // Must be declared after cacheFolder, whose path its initializer reads. It is then also
    // destroyed before the folder is removed.
    TimelineWaveformCacheService cache{cacheFolder.path(), waveformPcmSource()};
};

TEST_F(TimelineWaveformLoadTest, ALoadEndsReadyAndACancelledOneLeavesNoEntry)
{
    editor->controllers().timeline().waveforms().ensureTimelineWaveformLoaded(tone());
    // The entry exists as soon as the call returns, before any events are processed.
    EXPECT_EQ(phase(), TimelineWaveformState::Phase::loading);
    // Cancelled while loading: the entry goes, so the file can load again later.
    editor->controllers().timeline().waveforms().retainTimelineWaveformLoads({});
    EXPECT_EQ(phase(), std::nullopt);

    editor->controllers().timeline().waveforms().ensureTimelineWaveformLoaded(tone());
    ASSERT_TRUE(test::waitFor([&] { return phase() == TimelineWaveformState::Phase::ready; }));
    const auto& waveform = editor->controllers()
                               .timeline()
                               .waveforms()
                               .timelineWaveformStates()
                               .at(identity())
                               .waveform;
    EXPECT_NEAR(waveform.sourceDuration, 2, 0.1);
    EXPECT_FALSE(waveform.levels.empty());
    // A finished entry stays when it is no longer shown.
    editor->controllers().timeline().waveforms().retainTimelineWaveformLoads({});
    EXPECT_EQ(phase(), TimelineWaveformState::Phase::ready);

    editor->controllers().timeline().waveforms().ensureTimelineWaveformLoaded(
        QUrl::fromLocalFile(media.filePath("missing.m4a")));
    const QString missing =
        TimelineWaveformCacheService::cacheIdentity(media.filePath("missing.m4a"));
    // at() throws for an unknown key, so this also relies on the entry being added during the call
    // above. A file that cannot be loaded keeps an entry marked unavailable.
    ASSERT_TRUE(test::waitFor([&] {
        return editor->controllers()
                   .timeline()
                   .waveforms()
                   .timelineWaveformStates()
                   .at(missing)
                   .phase == TimelineWaveformState::Phase::unavailable;
    }));
}

} // namespace
} // namespace frambolt
