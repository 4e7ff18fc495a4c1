/*
 * Checks how trimming changes a clip's source range, its length on the timeline and whatever hangs
 * on it: zoom keyframes, annotations, camera clips and captions. The first fixture trims screen
 * clips by a range in source seconds, and the one derived from it adds trims to the playhead and
 * direct trims of audio clips and captions. Real generated media gives the source lengths, which
 * limit the ranges. Trims change the shared `state`, so tests that run several of them put the
 * track back in between.
 */
#include "editor/timeline/timeline_trims.h"
#include "editor/clips/clip_source_durations.h"

#include "editor/clips/screen_track_commit.h"
#include "support/media_generator.h"
#include "editor/support/timeline_editing_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::captionAnnotation;
using test::clipOf;
using test::textAnnotation;

// The animation leads up to the keyframe, so it occupies the seconds before `time`. Fields not set
// here keep their defaults.
ZelZoomKeyframe keyframe(double time, double percent, double animation)
{
    ZelZoomKeyframe k;
    k.time = time;
    k.zoomPercent = percent;
    k.animationDuration = animation;
    return k;
}

// A generated 12 s movie and a 3 s tone, shared by the trims.
class TimelineTrimTest : public test::TimelineEditingFixture {
protected:
    // Runs once per suite, so the derived fixture's suite generates its own files. The fixture
    // constructor reads `s_dir`, which works because this runs before the first test object is
    // built.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        test::GeneratedVideo video;
        video.width = 160;
        video.height = 120;
        video.fps = 10;
        video.seconds = 12;
        video.withAudio = false;
        ASSERT_TRUE(test::generateVideo(s_dir->filePath(QStringLiteral("take.mov")), video));
        ASSERT_TRUE(test::generateTone(s_dir->filePath(QStringLiteral("voice.m4a")), 3));
    }
    // Deleting the QTemporaryDir also removes the generated media from disk.
    static void TearDownTestSuite() { delete s_dir; }

    TimelineTrimTest()
    {
        movie = QUrl::fromLocalFile(s_dir->filePath(QStringLiteral("take.mov")));
        tone = QUrl::fromLocalFile(s_dir->filePath(QStringLiteral("voice.m4a")));
        segment = clipOf(movie, 0, 10);
        next = clipOf(movie, 10, 10);
        screenTrack() = {segment, next};
    }

    // The segment with the given rate and keyframes, not the owner.
    void setSegment(double rate, std::vector<ZelZoomKeyframe> keyframes)
    {
        segment.zoomPlaybackRate = rate;
        segment.duration = 10;
        segment.editorState = lookWith({});
        segment.editorState->mediaZoomKeyframes = std::move(keyframes);
        // Assigning the whole track also discards an earlier trim, so this can be called at the
        // start of each loop round.
        screenTrack() = {segment, next};
    }

    static inline QTemporaryDir* s_dir = nullptr;
    QUrl movie, tone;
    TimelineClip segment, next;
};

TEST_F(TimelineTrimTest, SourceLengthsComeFromTheMediaOrWhatTheClipShows)
{
    // The measured length of generated media can differ slightly from the requested one, hence the
    // tolerance.
    EXPECT_NEAR(sourceDurationForTrim(segment), 12, 0.05);
    EXPECT_NEAR(sourceDurationForCameraClip(segment), 12, 0.05);
    EXPECT_NEAR(sourceDurationForAudioClip(clipOf(tone, 0, 1)), 3, 0.05);
    const TimelineClip image = clipOf(QUrl::fromLocalFile(QStringLiteral("/m/still.png")), 0, 5);
    // A still image has no length of its own, so the length the clip shows stands in, but never
    // less than 2 s: 5 stays 5 and 1 becomes 2. The missing audio file below follows the same
    // rule.
    EXPECT_EQ(sourceDurationForTrim(image), 5);
    EXPECT_EQ(sourceDurationForTrim(clipOf(image.sourceURL, 0, 1)), 2);
    EXPECT_EQ(mediaDurationForScreenClip(QUrl::fromLocalFile(QStringLiteral("/m/gone.MOV"))), 0.1);
    EXPECT_EQ(sourceDurationForAudioClip(clipOf(QUrl::fromLocalFile("/m/gone.m4a"), 0, 1)), 2);
}

TEST_F(TimelineTrimTest, TheTimelineLengthFollowsTheSourceLengthAndRate)
{
    // The trim range is in source seconds, while the expected duration is in timeline seconds:
    // source length divided by rate.
    const struct {
        double rate, trimStart, trimEnd;
        double inPoint, duration;
    } cases[] = {
        {2, 2, 3, 2, 0.5},       // 1 s of source at rate 2
        {8, 2, 2, 2, 0.1},       // the least source at rate 8 is 0.4 s; the layout keeps 0.1 s
        {1, 30, 40, 11.95, 0.1}, // past the source's end
        {1, 4, 1, 4, 0.1},       // inverted: the least length from the in-point
    };
    for (const auto& c : cases) {
        setSegment(c.rate, {});
        applyTrimRangeToScreenClip(context, segment.id, sourceDurationForTrim(segment), c.trimStart,
                                   c.trimEnd, false);
        // The in-point past the end is the measured source length less 0.05 s, so this check needs
        // a wider tolerance than the durations.
        EXPECT_NEAR(screenAt(0).sourceStartOffset, c.inPoint, 0.06) << c.rate;
        EXPECT_NEAR(screenAt(0).duration, c.duration, 1e-9) << c.rate;
        // The next clip closes up to the trimmed one, so its start equals the new duration.
        EXPECT_NEAR(screenAt(1).startTime, c.duration, 1e-9) << c.rate;
    }
    // A source length that is not a number gives the shortest timeline length instead of spreading
    // through the layout.
    EXPECT_EQ(screenClipTimelineDuration(std::nan(""), 2), 0.05);
    // The least source is 0.05 s of timeline times the rate: 0.05 × 8 = 0.4.
    EXPECT_EQ(minimumSourceDuration(8), 0.4);
    // A rate below 0.5 counts as 0.5: the trim keeps 0.025 s of source, 0.05 s of timeline,
    // before the track's layout gives the clip its 0.1 s.
    EXPECT_EQ(minimumSourceDuration(0.25), 0.025);
    EXPECT_EQ(screenClipTimelineDuration(minimumSourceDuration(0.25), 0.25), 0.05);
}

TEST_F(TimelineTrimTest, ALaterInPointMovesTheZoomReferenceAndDropsEarlierKeyframes)
{
    // The reference moves by the in-point change in source seconds, whatever the rate.
    const std::pair<double, double> rates[] = {{1, 2}, {2, 1}};
    for (const auto& [rate, inPoint] : rates) {
        // Placed around the new in-point: the first keyframe lies before it and goes, and the
        // other two lie 0.5 s and 3 s after it.
        setSegment(rate, {keyframe(0.5, 150, 0.8), keyframe(inPoint + 0.5, 180, 0.8),
                          keyframe(inPoint + 3, 200, 4)});
        applyTrimRangeToScreenClip(context, segment.id, 12, inPoint, 12, true);
        const TimelineClip& trimmed = screenAt(0);
        EXPECT_NEAR(*trimmed.zoomReferenceStartOffset, inPoint, 1e-9) << rate;
        // The reference duration does not follow the trim: at rate 2 the clip shrinks to 11 / 2 =
        // 5.5 s but the reference stays 10.
        EXPECT_EQ(trimmed.zoomReferenceDuration, std::optional(10.0));
        const auto& kept = trimmed.editorState->mediaZoomKeyframes;
        ASSERT_EQ(kept.size(), 2u) << rate;
        // An animation cannot begin before the new in-point, so it is cut to the time left before
        // its keyframe: 0.8 becomes 0.5 and 4 becomes 3.
        EXPECT_NEAR(kept[0].animationDuration, 0.5, 1e-9);
        EXPECT_NEAR(kept[1].animationDuration, 3, 1e-9);
        EXPECT_EQ(trimmed.editorState->mediaZoomPercent, 200);
    }

    // An earlier in-point keeps reference and keyframes.
    setSegment(1, {keyframe(1, 150, 0.8)});
    // The clip starts 3 s into its source and the trim opens it to 1 s. No keyframe falls before
    // the new in-point, so there is nothing to drop or shift.
    segment.sourceStartOffset = 3;
    segment.zoomReferenceStartOffset = 3;
    screenTrack() = {segment, next};
    applyTrimRangeToScreenClip(context, segment.id, 12, 1, 11, true);
    EXPECT_EQ(screenAt(0).zoomReferenceStartOffset, std::optional(3.0));
    EXPECT_EQ(screenAt(0).editorState->mediaZoomKeyframes.size(), 1u);
}

TEST_F(TimelineTrimTest, WithEveryKeyframeDroppedTheZoomReturnsToItsDefaults)
{
    setSegment(1, {keyframe(1, 250, 0.8)});
    // The only keyframe is at 1, before the new in-point at 2. Its zoom of 250 must not linger as
    // the clip's zoom once the keyframe is gone.
    applyTrimRangeToScreenClip(context, segment.id, 12, 2, 12, true);
    const ZelEditorState& look = *screenAt(0).editorState;
    EXPECT_TRUE(look.mediaZoomKeyframes.empty());
    EXPECT_EQ(look.mediaZoomPercent, 100);
    EXPECT_EQ(look.mediaZoomAnimationDuration, 0.8);
    EXPECT_EQ(look.mediaZoomAnimationTimingRawValue, QStringLiteral("easeInOut"));
    EXPECT_NEAR(look.mediaZoomTransitionInEndNormalized, 0.1, 1e-9); // 1 / 10 s
    EXPECT_NEAR(look.mediaZoomTransitionOutStartNormalized, 0.9, 1e-9);
    // 1 s of a 1.5 s clip would be two thirds, so each transition is limited to half and the two
    // meet in the middle.
    EXPECT_EQ(defaultZoomTransitionNormalizedBounds(1.5), std::pair(0.5, 0.5));
}

TEST_F(TimelineTrimTest, NoZoomReferenceIsMadeAndAnUnchangedTrimCommitsNothing)
{
    setSegment(1, {});
    // Without an editor state there is no zoom to keep in place, so moving the in-point must not
    // create a reference.
    segment.editorState.reset();
    screenTrack() = {segment, next};
    // The range equals what the clip already shows, so nothing is saved even though saving is
    // requested.
    applyTrimRangeToScreenClip(context, segment.id, 12, 0, 10, true);
    EXPECT_EQ(screenAt(0), segment);
    EXPECT_EQ(saves, 0);
    applyTrimRangeToScreenClip(context, segment.id, 12, 1, 10, true);
    EXPECT_EQ(screenAt(0).zoomReferenceStartOffset, std::nullopt);
    EXPECT_EQ(saves, 1);
}

TEST_F(TimelineTrimTest, OwnedAnnotationsAndCameraCaptionsFollowAHeadTrim)
{
    // The camera clip covers 1…7. Cutting 2 s off the segment's head shifts it to -1…5, and the
    // part before 0 is taken from its source instead.
    const TimelineClip camera = clipOf(movie, 1, 6);
    cameraTrack() = {camera};
    const EditorAnnotation early = textAnnotation(0.5, 1);
    const EditorAnnotation later = textAnnotation(4, 2);
    const EditorAnnotation spoken =
        captionAnnotation(3, 2, QStringLiteral("a b"),
                          {CaptionWordTiming{QStringLiteral("a"), 0, 0.5},
                           CaptionWordTiming{QStringLiteral("b"), 1, 2}},
                          camera.id);
    screenAt(0).editorState = lookWith({early, later, spoken});
    own(screenAt(0), {early, later, spoken});
    // The selected annotation, 0.5…1.5, lies wholly in the removed 2 s. It is deleted, and the
    // selection must not keep pointing at it.
    state.selection.selectedAnnotationID = early.id;

    pushTimelineUndoEntry(context);
    applyTrimRangeToScreenClip(context, segment.id, 12, 2, 12, true);

    EXPECT_EQ(state.selection.selectedAnnotationID, std::nullopt);
    ASSERT_EQ(state.annotations.size(), 2u);
    const auto startOf = [&](const QUuid& id) {
        return *std::ranges::find(state.annotations, id, &EditorAnnotation::id)->startTime;
    };
    // Annotation times are timeline seconds, so a 2 s head trim moves this one from 4 to 2.
    EXPECT_NEAR(startOf(later.id), 2, 1e-9);
    // The camera clip lost its first second to the trim; its caption moved with its words.
    ASSERT_EQ(cameraTrack().size(), 1u);
    EXPECT_NEAR(cameraTrack()[0].startTime, 0, 1e-9);
    EXPECT_NEAR(cameraTrack()[0].sourceStartOffset, 1, 1e-9);
    EXPECT_NEAR(startOf(spoken.id), 1, 1e-9);
}

// Adds one item of each other kind at a different place: a camera clip at 2…6 with rate 2, audio
// at 12…14 and an annotation at 3…7. A playhead therefore lies inside some of them and outside
// others.
class PlayheadTrimTest : public TimelineTrimTest {
protected:
    PlayheadTrimTest()
    {
        camera = clipOf(movie, 2, 4);
        camera.zoomPlaybackRate = 2;
        cameraTrack() = {camera};
        audio = clipOf(tone, 12, 2);
        audioTrack() = {audio};
        annotation = textAnnotation(3, 4);
        own(screenAt(0), {annotation});
    }
    TimelineClip camera, audio;
    EditorAnnotation annotation;
};

TEST_F(PlayheadTrimTest, AvailabilityAgreesWithTheCommandForEverySelectionAndPlayhead)
{
    // The stale entry sets a screen id that matches no clip next to a valid camera id, so the
    // query and the command must resolve such a mix in the same way.
    const struct {
        const char* what;
        std::function<void(EditorSelection&)> select;
    } selections[] = {
        {"screen", [&](EditorSelection& s) { s.selectedScreenClipID = segment.id; }},
        {"camera", [&](EditorSelection& s) { s.selectedCameraClipID = camera.id; }},
        {"audio", [&](EditorSelection& s) { s.selectedAudioClipID = audio.id; }},
        {"annotation", [&](EditorSelection& s) { s.selectedAnnotationID = annotation.id; }},
        {"stale screen id, camera",
         [&](EditorSelection& s) {
             s.selectedScreenClipID = QUuid::createUuid();
             s.selectedCameraClipID = camera.id;
         }},
        {"nothing", [](EditorSelection&) {}},
    };
    // The values hit edges as well as interiors: 2 is the camera clip's start, 5.99 is 0.01 s
    // before its end, 3 and 7 are the annotation's edges, and 12.5 is inside the audio clip.
    const double playheads[] = {0, 2, 3, 5.99, 7, 12.5, 19};
    const TimelineProject original = state.editorTimeline;
    for (const auto& selection : selections) {
        for (const double playhead : playheads) {
            for (const TrimEdge edge : {TrimEdge::start, TrimEdge::end}) {
                // A successful trim changes the timeline and the working annotations, so both are
                // restored for each of the 84 combinations.
                state.editorTimeline = original;
                own(screenAt(0), {annotation});
                state.selection = {};
                selection.select(state.selection);
                history.clear();
                state.playbackTime = playhead;
                // Asked before the trim, because the trim changes the state that the answer
                // depends on.
                const bool can = canTrimSelectedTimelineClipToPlayhead(context, edge);
                const bool trimmed = trimSelectedTimelineClipToPlayhead(context, edge);
                EXPECT_EQ(can, trimmed) << selection.what << " at " << playhead;
                // One entry for a trim that happened and none for a refused one.
                EXPECT_EQ(history.undoEntries().size(), trimmed ? 1u : 0u);
            }
        }
    }
}

TEST_F(PlayheadTrimTest, EachKindTrimsToThePlayhead)
{
    // A camera clip at rate 2: the in-point moves twice the timeline distance, the start stays.
    state.selection.selectedCameraClipID = camera.id;
    state.playbackTime = 3;
    ASSERT_TRUE(trimSelectedTimelineClipToPlayhead(context, TrimEdge::start));
    EXPECT_NEAR(cameraTrack()[0].sourceStartOffset, 2, 1e-9);
    EXPECT_NEAR(cameraTrack()[0].duration, 3, 1e-9);
    EXPECT_EQ(cameraTrack()[0].startTime, 2);

    // End to a playhead closer than 0.05 s to the start: 0.05 s remain.
    state.selection = {};
    state.selection.selectedAudioClipID = audio.id;
    state.playbackTime = 12.01;
    ASSERT_TRUE(trimSelectedTimelineClipToPlayhead(context, TrimEdge::end));
    EXPECT_NEAR(audioTrack()[0].duration, 0.05, 1e-9);

    // Before the start nothing; past the end the last 0.05 s.
    audioTrack() = {audio};
    state.playbackTime = 11;
    // At 11 the playhead is before the clip's start, so a start trim has nothing to cut and is
    // refused.
    EXPECT_FALSE(trimSelectedTimelineClipToPlayhead(context, TrimEdge::start));
    state.playbackTime = 15;
    ASSERT_TRUE(trimSelectedTimelineClipToPlayhead(context, TrimEdge::start));
    // The clip ends at 14, so the start moves to 13.95 and the in-point by the same 1.95 s. Unlike
    // the camera clip above, an audio clip moves its start and keeps its end.
    EXPECT_NEAR(audioTrack()[0].startTime, 13.95, 1e-9);
    EXPECT_NEAR(audioTrack()[0].sourceStartOffset, 1.95, 1e-9);
}

TEST_F(PlayheadTrimTest, AudioTrimsStayInsideTheTimelineAndTheSource)
{
    // Dragged past the end of the 20 s timeline: it ends there.
    applyTimelineTrimToAudioClip(context, audio.id, 3, 19, 2, 0, false);
    EXPECT_NEAR(audioTrack()[0].startTime, 19, 1e-9);
    EXPECT_NEAR(audioTrack()[0].duration, 1, 1e-9);
    applyTimelineTrimToAudioClip(context, audio.id, 3, 19.99, 2, 0, false);
    EXPECT_NEAR(audioTrack()[0].startTime, 19.95, 1e-9); // pulled back to keep 0.05 s
    audioTrack() = {audio}; // a clip of 0.05 s is no longer listed for trimming
    // An in-point of 7 is past the 3 s source, so it is pulled back to 2.95 and only the last 0.05
    // s is left to play.
    applyTimelineTrimToAudioClip(context, audio.id, 3, 5, 2, 7, false);
    EXPECT_NEAR(audioTrack()[0].sourceStartOffset, 2.95, 1e-9);
    EXPECT_NEAR(audioTrack()[0].duration, 0.05, 1e-9);
}

TEST_F(PlayheadTrimTest, CaptionTrimsKeepTheirWordsOrDeleteTheCaption)
{
    // On the timeline the words lie at 2…2.8, 3…3.8 and 4…4.8, so a trim to 3…5 drops only "one".
    const EditorAnnotation spoken =
        captionAnnotation(2, 3, QStringLiteral("one two three"),
                          {CaptionWordTiming{QStringLiteral("one"), 0, 0.8},
                           CaptionWordTiming{QStringLiteral("two"), 1, 1.8},
                           CaptionWordTiming{QStringLiteral("three"), 2, 2.8}});
    own(screenAt(0), {spoken, annotation});
    applyTrimRangeToAnnotation(context, spoken.id, 20, 3, 5, true);
    // A reference into the working list, so it is read before the next edit changes that list.
    const auto& trimmed = state.annotations[0];
    EXPECT_EQ(trimmed.geometry.asText()->value, QStringLiteral("two three"));
    EXPECT_EQ(trimmed.animationTimingRawValue, QStringLiteral("wordByWord"));
    EXPECT_EQ(trimmed.startTime, std::optional(3.0));
    EXPECT_EQ(saves, 1);

    state.selection.selectedAnnotationID = spoken.id;
    // The inspector's rows refuse a range between the words and keep the caption as it was;
    // the timeline's edits delete it.
    const EditorAnnotation beforeRefusal = state.annotations[0];
    // The last word ends at 4.8, so 4.85…5 contains no word at all.
    EXPECT_FALSE(applyTrimRangeToAnnotation(context, spoken.id, 20, 4.85, 5, true,
                                            WordlessCaptionTrim::refuse));
    EXPECT_EQ(state.annotations[0], beforeRefusal);
    EXPECT_EQ(state.selection.selectedAnnotationID, std::optional(spoken.id));
    EXPECT_EQ(saves, 1);
    // Without the refuse option the same range counts as an edit: the caption is deleted, its
    // selection cleared and the project saved.
    EXPECT_TRUE(applyTrimRangeToAnnotation(context, spoken.id, 20, 4.85, 5, true));
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(state.annotations.size(), 1u);
    EXPECT_EQ(state.selection.selectedAnnotationID, std::nullopt);

    // The end lies before the start, so the start wins and the shortest length of 0.05 s is kept
    // from there. The caption is gone by now, so this annotation is first in the list.
    applyTrimRangeToAnnotation(context, annotation.id, 20, 6, 2, false); // inverted
    EXPECT_EQ(state.annotations[0].startTime, std::optional(6.0));
    EXPECT_NEAR(*state.annotations[0].duration, 0.05, 1e-9);
}

} // namespace
} // namespace frambolt
