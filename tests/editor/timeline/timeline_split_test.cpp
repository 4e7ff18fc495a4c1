/*
 * Checks how splitting a clip divides the clip, its annotations and its captions between two
 * halves. The first tests call the pure functions that cut one clip and partition annotations; the
 * fixtures then run the whole command on a project, where the selection and the playhead choose
 * the clip. Splits commit to the shared `state` and `history`, so loops put the track back before
 * each round. The left half keeps the old id and the right one gets a new id, so most checks
 * follow ids to see which half something landed in.
 */
#include "editor/timeline/audio_split.h"
#include "editor/timeline/timeline_split.h"

#include "editor/timeline/timeline_undo.h"
#include "editor/support/timeline_editing_test_support.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::captionAnnotation;
using test::clipOf;
using test::textAnnotation;

// Word times count from the caption's own start, not from the start of the timeline: in a caption
// at 3…7, a word at 2.5 is spoken at 5.5.
CaptionWordTiming word(const char* text, double start, double end)
{
    return {QString::fromUtf8(text), start, end};
}

// Returns null when the id is absent, so callers assert before they dereference. The pointer
// refers into the given list and must not be used after that list changes, for instance through an
// undo.
const EditorAnnotation* withID(const std::vector<EditorAnnotation>& list, const QUuid& id)
{
    auto found = std::ranges::find(list, id, &EditorAnnotation::id);
    return found == list.end() ? nullptr : &*found;
}

TEST(SplitTimelineClipIfNeeded, CutsOrDropsAShortSideOrLeavesTheClip)
{
    // The clip covers 2…6 on the timeline. Rate 2 makes timeline and source distances differ, so
    // an offset that ignored the rate would show up below.
    TimelineClip clip = clipOf(QUrl::fromLocalFile(QStringLiteral("/m/cam.mov")), 2, 4);
    clip.zoomPlaybackRate = 2;
    clip.sourceStartOffset = 1;
    clip.appliedAudioSourceStartOffset = 0.5;
    clip.audioVolume = 1.4;

    // A cut at 3 leaves 1 s on the left and 3 s on the right, both above the 0.05 s minimum passed
    // last, so two pieces come back.
    const auto pieces = splitTimelineClipIfNeeded(clip, 3, 0.05);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].id, clip.id);
    EXPECT_NE(pieces[1].id, clip.id);
    EXPECT_EQ(pieces[0].duration, 1);
    EXPECT_EQ(pieces[1].startTime, 3);
    EXPECT_EQ(pieces[1].duration, 3);
    // The cut is 1 s into the clip, which is 2 s of source at rate 2: the source offset goes from
    // 1 to 3 and the separate audio offset from 0.5 to 2.5.
    EXPECT_EQ(pieces[1].sourceStartOffset, 3);
    EXPECT_EQ(pieces[1].appliedAudioSourceStartOffset, std::optional(2.5));
    // The volume of 1.4 does not carry over as it is; the right piece comes out limited to 1.
    EXPECT_EQ(pieces[1].audioVolume, 1);

    // Only 0.03 s would remain on the left, less than the minimum, so that side is dropped. The
    // remaining piece is the only one and therefore keeps the clip's id.
    const auto headless = splitTimelineClipIfNeeded(clip, 2.03, 0.05);
    ASSERT_EQ(headless.size(), 1u);
    EXPECT_EQ(headless[0].id, clip.id);
    EXPECT_NEAR(headless[0].startTime, 2.03, 1e-9);
    // A cut 0.00005 s after the start counts as lying on the edge, and 7 is outside 2…6. Both
    // return the clip unchanged instead of dropping a side, which is why the first case differs
    // from the cut at 2.03.
    EXPECT_EQ(splitTimelineClipIfNeeded(clip, 2.00005, 0.05), std::vector{clip});
    EXPECT_EQ(splitTimelineClipIfNeeded(clip, 7, 0.05), std::vector{clip});
}

TEST(PartitionAnnotationsForSplit, EveryAnnotationLandsInAHalf)
{
    // The map leads from the segment's id to the id of its right half. Annotations that go right
    // are re-pointed through it, while those on the left keep the old source id.
    const QUuid segment = QUuid::createUuid();
    const QUuid rightHalf = QUuid::createUuid();
    const QHash<QUuid, QUuid> map{{segment, rightHalf}};
    // Segment 0…10 of a 20 s timeline split at 5.
    const struct {
        const char* what;
        std::optional<double> start, duration;
        // Expected start and duration in timeline seconds for each half; an empty value means the
        // half must hold nothing.
        std::optional<std::pair<double, double>> left, right;
        // The right piece keeps the id when it is the only piece and gets a new one when a left
        // piece exists too. The tie row has no right piece, so its flag is not read.
        bool rightKeepsID;
    } cases[] = {
        {"across", 2, 6, {{2, 3}}, {{5, 3}}, false},
        {"too short on the left", 4.97, 3.03, std::nullopt, {{5, 3}}, true},
        {"0.0499 s piece", 4.9501, 3.0499, {{4.9501, 0.05}}, {{5, 3}}, false},
        {"outside the segment", 12, 2, std::nullopt, {{12, 2}}, true},
        {"no piece long enough", 4.97, 0.07, std::nullopt, {{4.97, 0.07}}, true},
        {"no piece, tie goes left", 4.96875, 0.0625, {{4.96875, 0.0625}}, std::nullopt, true},
        {"whole timeline", std::nullopt, std::nullopt, {{0, 5}}, {{5, 5}}, false},
    };
    // An annotation with no piece of 0.05 s goes whole to the side with the larger share:
    // 4.97…5.04 has 0.03 s left and 0.04 s right, so it goes right. The tie uses 0.03125 s on each
    // side, which binary floating point holds exactly, so the shares really are equal. A piece of
    // 0.0499 s is still accepted and lengthened to 0.05 s.
    for (const auto& c : cases) {
        EditorAnnotation annotation = textAnnotation(0, 1);
        annotation.startTime = c.start;
        annotation.duration = c.duration;
        annotation.sourceClipID = segment;
        // The segment is 0…10 in a timeline of 20 s. An annotation without a start and duration is
        // cut to the segment, so its right piece ends at 10 and not at 20.
        const auto split = partitionAnnotationsForSplit({annotation}, 0, 5, 10, map, 20);
        ASSERT_EQ(split.left.size(), c.left ? 1u : 0u) << c.what;
        ASSERT_EQ(split.right.size(), c.right ? 1u : 0u) << c.what;
        if (c.left) {
            EXPECT_EQ(split.left[0].id, annotation.id) << c.what;
            EXPECT_EQ(split.left[0].sourceClipID, segment) << c.what;
            EXPECT_NEAR(*split.left[0].startTime, c.left->first, 1e-9) << c.what;
            EXPECT_NEAR(*split.left[0].duration, c.left->second, 1e-9) << c.what;
        }
        if (c.right) {
            EXPECT_EQ(split.right[0].id == annotation.id, c.rightKeepsID) << c.what;
            EXPECT_EQ(split.right[0].sourceClipID, rightHalf) << c.what;
            EXPECT_NEAR(*split.right[0].startTime, c.right->first, 1e-9) << c.what;
            EXPECT_NEAR(*split.right[0].duration, c.right->second, 1e-9) << c.what;
        }
    }
}

TEST(PartitionAnnotationsForSplit, CaptionsKeepTheirOwnWords)
{
    const QUuid other = QUuid::createUuid();
    // The split at 5 is 2 s into this caption: "one" and "two" end before it, at 1 and 1.8, and
    // "three" starts after it, at 2.5.
    const EditorAnnotation across =
        captionAnnotation(3, 4, QStringLiteral("one two three"),
                          {word("one", 0, 1), word("two", 1, 1.8), word("three", 2.5, 3.5)}, other);
    const EditorAnnotation early =
        captionAnnotation(3, 4, QStringLiteral("early"), {word("early", 0, 1)}, std::nullopt);
    // Four words of text but only two timings, so the text cannot be divided by word. The timings
    // can, with "a" before the cut and "b" after it.
    const EditorAnnotation mismatched = captionAnnotation(
        3, 4, QStringLiteral("a b c d"), {word("a", 0, 1), word("b", 2.5, 3)}, other);
    // With an empty map the right pieces keep the source id they came with.
    const auto split = partitionAnnotationsForSplit({across, early, mismatched}, 0, 5, 10, {}, 20);

    const EditorAnnotation* left = withID(split.left, across.id);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->geometry.asText()->value, QStringLiteral("one two"));
    EXPECT_EQ(left->animationTimingRawValue, QStringLiteral("wordByWord"));
    // The right half holds the second pieces of `across` and `mismatched`. `early` adds none,
    // although its time range 3…7 reaches past the split, because its only word ends at 4.
    ASSERT_EQ(split.right.size(), 2u);
    const auto right =
        std::ranges::find(split.right, QStringLiteral("three"),
                          [](const EditorAnnotation& a) { return a.geometry.asText()->value; });
    ASSERT_NE(right, split.right.end());
    EXPECT_NE(right->id, across.id);
    EXPECT_EQ(right->sourceClipID, other);
    // Word times are rebased to the new piece's start: 2.5 s into the old caption, less the 2 s
    // left of the cut, is 0.5.
    EXPECT_NEAR((*right->wordAnimationTimings)[0].startSeconds, 0.5, 1e-9);
    // All words before the split: one piece, on the left.
    EXPECT_TRUE(withID(split.left, early.id));
    // Text and timings disagree: both pieces keep the whole text.
    for (const auto* list : {&split.left, &split.right}) {
        const auto piece = std::ranges::find_if(*list, [&](const EditorAnnotation& a) {
            return a.geometry.asText()->value == QStringLiteral("a b c d");
        });
        ASSERT_NE(piece, list->end());
        EXPECT_EQ(piece->wordAnimationTimings->size(), 1u);
    }
}

TEST(PartitionAnnotationsForSplit, RandomSetsLoseNothing)
{
    // The fixed seed repeats the same sets on each run, so a failing round number can be
    // reproduced.
    QRandomGenerator random(29);
    for (int round = 0; round < 50; ++round) {
        std::vector<EditorAnnotation> annotations;
        for (int i = 0; i < 20; ++i) {
            EditorAnnotation annotation =
                textAnnotation(random.bounded(12.0), random.bounded(0.2) + random.bounded(3.0));
            // Every third annotation is a caption whose only word ends after 0.01 s. Its range
            // often crosses the split while its words do not, which is the case where a caption
            // could vanish from both halves.
            if (i % 3 == 0)
                annotation =
                    captionAnnotation(*annotation.startTime, *annotation.duration,
                                      QStringLiteral("w"), {word("w", 0, 0.01)}, std::nullopt);
            annotations.push_back(annotation);
        }
        // The split stays between 0.5 and 9.5, inside the segment 0…10, while annotations may
        // start as late as 12 and so lie wholly outside it.
        const double splitTime = 0.5 + random.bounded(9.0);
        const auto split = partitionAnnotationsForSplit(annotations, 0, splitTime, 10, {}, 12);
        // A set is enough because the rule is only that no id disappears: a cut annotation leaves
        // its id on one piece and its other piece adds a new one.
        QSet<QUuid> present;
        for (const auto* list : {&split.left, &split.right})
            for (const EditorAnnotation& annotation : *list)
                present.insert(annotation.id);
        for (const EditorAnnotation& annotation : annotations)
            EXPECT_TRUE(present.contains(annotation.id)) << round;
    }
}

// `segment` is a template, not the clip in the track: tests change it and assign it to the track
// again, which also undoes the split of the previous round.
class ScreenSplitTest : public test::TimelineEditingFixture {
protected:
    ScreenSplitTest()
    {
        segment = clipOf(media.file("screen.mov"), 0, 10);
        screenTrack() = {segment};
        state.currentProjectBaselineDuration = 10;
    }

    // Valid only after a successful split; before that the track has a single clip.
    TimelineClip& right() { return screenAt(1); }

    test::MediaFolder media;
    TimelineClip segment;
};

TEST_F(ScreenSplitTest, TheRightHalfStartsLaterInItsSourceAtTheClampedRate)
{
    // The shift is the playhead's 3 s times the rate, with the rate held to 0.5…8: 2 gives 6, 0.25
    // counts as 0.5 and gives 1.5, and 10 counts as 8 and gives 24.
    const std::pair<double, double> cases[] = {{2, 6}, {0.25, 1.5}, {10, 24}};
    for (const auto& [rate, shift] : cases) {
        segment.zoomPlaybackRate = rate;
        segment.sourceStartOffset = 1;
        screenTrack() = {segment};
        state.playbackTime = 3;
        // From the second round on, the selection still names the right half of the previous
        // round, which is no longer in the track. Such a selection must not block the split.
        ASSERT_TRUE(splitSelectedScreenClipAtPlayhead(context)) << rate;
        ASSERT_EQ(screenTrack().size(), 2u);
        EXPECT_EQ(screenAt(0).id, segment.id);
        EXPECT_NE(right().id, segment.id);
        EXPECT_NEAR(right().sourceStartOffset, 1 + shift, 1e-9) << rate;
        // The zoom reference moves by the same source distance as the in-point, while its duration
        // stays that of the unsplit clip, 10 s. Both halves thus keep measuring zoom against the
        // original clip.
        EXPECT_NEAR(*right().zoomReferenceStartOffset - *screenAt(0).zoomReferenceStartOffset,
                    shift, 1e-9)
            << rate;
        EXPECT_EQ(screenAt(0).zoomReferenceDuration, std::optional(10.0));
        EXPECT_EQ(right().linkedClipID, std::nullopt);
        EXPECT_EQ(state.selection.selectedScreenClipID, right().id);
        // The playhead is moved 0.001 s past the cut so that it lies inside the newly selected
        // right half and not on the shared edge.
        EXPECT_NEAR(state.playbackTime, 3.001, 1e-9);
    }
}

TEST_F(ScreenSplitTest, RefusedNearAnEdgeOrWhenAnotherItemIsSelected)
{
    // A screen clip needs more than 0.1 s on both sides of the cut: exactly 0.1 is refused, 0.1001
    // passes, and the same holds mirrored at the end.
    const std::pair<double, bool> margins[] = {
        {0.1, false}, {0.1001, true}, {9.9, false}, {9.8999, true}};
    for (const auto& [playhead, splits] : margins) {
        screenTrack() = {segment};
        history.clear();
        state.playbackTime = playhead;
        EXPECT_EQ(splitSelectedScreenClipAtPlayhead(context), splits) << playhead;
        // A refused split must leave no undo entry, or the next undo would appear to do nothing.
        EXPECT_EQ(history.undoEntries().size(), splits ? 1u : 0u) << playhead;
    }

    screenTrack() = {segment, clipOf(media.file("other.mov"), 10, 10)};
    state.playbackTime = 15;
    state.selection.selectedScreenClipID = segment.id; // the selection wins over the playhead
    EXPECT_FALSE(splitSelectedScreenClipAtPlayhead(context));
    state.selection = {};
    // This id matches no clip, yet a camera selection alone is enough to refuse, even with the
    // playhead inside the second screen clip.
    state.selection.selectedCameraClipID = QUuid::createUuid();
    EXPECT_FALSE(splitSelectedScreenClipAtPlayhead(context));
    EXPECT_EQ(screenTrack().size(), 2u);
}

TEST_F(ScreenSplitTest, CameraClipsAnnotationsAndUnreadableRecordsFollowTheirHalf)
{
    // Around the cut at 5, `crossing` covers 2…8 and `offline` 3…7, so both give two pieces.
    // `headOnly` has just 0.03 s before the cut and gives one, which makes five clips.
    const TimelineClip crossing = clipOf(media.file("cam.mov"), 2, 6);
    const TimelineClip offline = clipOf(media.missing("gone.mov"), 3, 4);
    const TimelineClip headOnly = clipOf(media.file("late.mov"), 4.97, 2);
    cameraTrack() = {crossing, offline, headOnly};
    const EditorAnnotation onCamera = captionAnnotation(
        3, 4, QStringLiteral("a b"), {word("a", 0, 1), word("b", 3, 3.5)}, crossing.id);
    const EditorAnnotation onSegment = textAnnotation(1, 6);
    // A stored record whose tool the editor does not recognise. It starts at 7, so it belongs to
    // the right half, and it has to survive although it never becomes an editor annotation.
    ZelAnnotation unreadable = serializeAnnotation(textAnnotation(7, 1));
    unreadable.toolRawValue = QStringLiteral("hologram");
    segment.editorState = lookWith({onCamera, onSegment});
    segment.editorState->annotations.push_back(unreadable);
    screenTrack() = {segment};
    const TimelineProject before = state.editorTimeline;

    state.playbackTime = 5;
    ASSERT_TRUE(splitSelectedScreenClipAtPlayhead(context));

    ASSERT_EQ(cameraTrack().size(), 5u);
    EXPECT_EQ(cameraTrack()[0].id, crossing.id);
    EXPECT_EQ(cameraTrack()[0].duration, 3);
    EXPECT_EQ(cameraTrack()[1].id, offline.id); // an offline clip is split, not dropped
    const auto headOnlyNow = std::ranges::find(cameraTrack(), headOnly.id, &TimelineClip::id);
    ASSERT_NE(headOnlyNow, cameraTrack().end());
    EXPECT_EQ(headOnlyNow->startTime, 5);
    // Three camera clips start at 5 after the split and their order is not fixed here. This may
    // therefore pick the right half of `offline`, which is why the caption check below also
    // accepts any other clip in the track except `crossing`.
    const QUuid rightCamera =
        cameraTrack()[2].id == headOnly.id ? cameraTrack()[3].id : cameraTrack()[2].id;

    const auto annotationsOf = [&](const TimelineClip& clip) {
        return editorAnnotations(*clip.editorState, context.annotationLayout());
    };
    const auto left = annotationsOf(screenAt(0));
    const auto right = annotationsOf(screenAt(1));
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_TRUE(withID(left, onSegment.id));
    EXPECT_FALSE(withID(right, onSegment.id)); // both pieces survive: the right one is new
    const auto rightCaption = std::ranges::find_if(right, &EditorAnnotation::isCaption);
    ASSERT_NE(rightCaption, right.end());
    EXPECT_TRUE(rightCaption->sourceClipID == rightCamera ||
                std::ranges::any_of(cameraTrack(), [&](const TimelineClip& clip) {
                    return clip.id == rightCaption->sourceClipID && clip.id != crossing.id;
                }));
    EXPECT_NE(rightCaption->sourceClipID, crossing.id);
    // Compared as a whole record, so the split has to move it without rewriting any field.
    EXPECT_EQ(std::ranges::count(screenAt(1).editorState->annotations, unreadable), 1);
    EXPECT_EQ(std::ranges::count(screenAt(0).editorState->annotations, unreadable), 0);

    undo(context);
    EXPECT_EQ(state.editorTimeline, before);
}

TEST_F(ScreenSplitTest, ThePlayheadLandsInsideTheRightHalfAfterTheTrackIsLaidOut)
{
    // The cut at 10 is 4 s into the clip, so once the track is laid out from 0 the right half is
    // 4…9. A playhead left near 10 would be outside it, so it is pulled back to 0.0001 s before
    // the end.
    screenTrack() = {clipOf(media.file("late.mov"), 6, 9)}; // 6…15, laid out to 0…9
    state.playbackTime = 10;
    ASSERT_TRUE(splitSelectedScreenClipAtPlayhead(context));
    EXPECT_NEAR(right().startTime, 4, 1e-9);
    EXPECT_NEAR(right().duration, 5, 1e-9);
    EXPECT_NEAR(state.playbackTime, 8.9999, 1e-9);
}

// Puts a standalone audio clip at 10…12 above a screen clip of 20 s, so each playhead used here
// could also cut the screen clip. The audio selection has to decide.
class AudioSplitTest : public ScreenSplitTest {
protected:
    AudioSplitTest()
    {
        screenTrack() = {clipOf(media.file("screen.mov"), 0, 20)};
        audio = clipOf(media.file("voice.m4a"), 10, 2);
        offline = clipOf(media.missing("gone.m4a"), 15, 3);
        audioTrack() = {audio, offline};
        state.selection.selectedAudioClipID = audio.id;
    }
    TimelineClip audio, offline;
};

TEST_F(AudioSplitTest, RefusedWithinTheMinimumOfAnEdgeAndNeverFallsBackToTheScreen)
{
    // Audio needs only 0.05 s on each side, less than a screen clip: 10.04 and 11.96 leave 0.04 s
    // and are refused, 10.06 leaves 0.06 s and is cut.
    const std::pair<double, bool> cases[] = {{10.04, false}, {11.96, false}, {10.06, true}};
    for (const auto& [playhead, splits] : cases) {
        audioTrack() = {audio, offline};
        state.selection = {};
        state.selection.selectedAudioClipID = audio.id;
        state.playbackTime = playhead;
        EXPECT_EQ(splitSelectedTimelineClipAtPlayhead(context), splits) << playhead;
        EXPECT_EQ(screenTrack().size(), 1u);
    }
    const auto clips = standaloneEditorAudioClips(state.editorTimeline);
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_NEAR(clips[0].duration, 0.06, 1e-9);
    EXPECT_NEAR(clips[1].startTime, 10.06, 1e-9);
}

TEST_F(AudioSplitTest, SplitsItsCaptionsSelectsTheRightHalfAndUndoesAsOneStep)
{
    // With the cut at 11, "hello" is spoken at 10.5…10.9 and "world" at 11.1…11.5, so the caption
    // divides between its two words.
    const EditorAnnotation spoken =
        captionAnnotation(10.5, 1, QStringLiteral("hello world"),
                          {word("hello", 0, 0.4), word("world", 0.6, 1)}, audio.id);
    const EditorAnnotation later =
        captionAnnotation(11.2, 0.6, QStringLiteral("later"), {word("later", 0, 0.5)}, audio.id);
    // 0.03125 s on each side: too short to cut, kept whole on the left (tie).
    const EditorAnnotation tiny =
        captionAnnotation(10.96875, 0.0625, QStringLiteral("x"), {}, audio.id);
    screenAt(0).editorState = lookWith({spoken, later, tiny});
    own(screenAt(0), {spoken, later, tiny});
    const TimelineProject before = state.editorTimeline;
    state.playbackTime = 11;

    ASSERT_TRUE(splitSelectedTimelineClipAtPlayhead(context));
    const auto clips = standaloneEditorAudioClips(state.editorTimeline);
    ASSERT_EQ(clips.size(), 3u);
    const TimelineClip& right = clips[1];
    EXPECT_NE(right.id, audio.id);
    EXPECT_EQ(state.selection.selectedAudioClipID, right.id);
    EXPECT_NEAR(state.playbackTime, 11.001, 1e-9);
    EXPECT_TRUE(findClip(audioTrack(), offline.id)); // an offline clip elsewhere stays

    // Two pieces of `spoken`, plus `later` and `tiny`, which both stay whole.
    ASSERT_EQ(state.annotations.size(), 4u);
    const EditorAnnotation* left = withID(state.annotations, spoken.id);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->geometry.asText()->value, QStringLiteral("hello"));
    EXPECT_EQ(left->sourceClipID, audio.id);
    const auto onRight = [&](const QString& text) {
        return std::ranges::find_if(state.annotations, [&](const EditorAnnotation& a) {
            return a.geometry.asText()->value == text;
        });
    };
    EXPECT_EQ(onRight(QStringLiteral("world"))->sourceClipID, right.id);
    EXPECT_NE(onRight(QStringLiteral("world"))->id, spoken.id);
    EXPECT_EQ(onRight(QStringLiteral("later"))->sourceClipID, right.id);
    // `later` lies wholly after the cut and is not divided, yet it gets a new id here along with
    // its new source clip. Code holding an annotation id across an audio split cannot count on
    // finding it.
    EXPECT_NE(onRight(QStringLiteral("later"))->id, later.id);
    ASSERT_TRUE(withID(state.annotations, tiny.id));
    EXPECT_EQ(withID(state.annotations, tiny.id)->sourceClipID, audio.id);
    EXPECT_EQ(withID(state.annotations, tiny.id)->duration, 0.0625);
    // The clip and its captions change under one entry, so a single undo restores both.
    EXPECT_EQ(history.undoEntries().size(), 1u);

    undo(context);
    EXPECT_EQ(standaloneEditorAudioClips(state.editorTimeline).size(), 2u);
    EXPECT_EQ(state.editorTimeline, before);
    // The working look shows the restored captions again.
    EXPECT_EQ(serializeAnnotations(state.annotations),
              serializeAnnotations(editorAnnotations(*before.tracks[0].clips[0].editorState,
                                                     context.annotationLayout())));
}

TEST_F(AudioSplitTest, TheCommitKeepsLinkedUnlistedAndOfflineClips)
{
    // A clip linked to a screen clip is not standalone, so the list committed below leaves it out,
    // as it does the very short one. The commit must not read that absence as a deletion.
    TimelineClip linked = clipOf(media.file("mic.m4a"), 0, 5);
    linked.linkedClipID = screenAt(0).id;
    const TimelineClip blip = clipOf(media.file("blip.m4a"), 1, 0.02); // too short to list
    audioTrack() = {audio, offline, linked, blip};
    TimelineClip early = audio;
    early.startTime = -1;
    // The list replaces only the clips that can be listed. The start of -1 is raised to 0, and the
    // last argument decides whether the project is saved.
    applyStandaloneAudioTrackClips(context, {early, offline}, false);
    ASSERT_EQ(audioTrack().size(), 4u);
    EXPECT_EQ(audioTrack()[0].id, audio.id);
    EXPECT_EQ(audioTrack()[0].startTime, 0);
    EXPECT_EQ(audioTrack()[1].id, linked.id); // equal start: the standalone clip goes first
    EXPECT_TRUE(findClip(audioTrack(), blip.id));
    EXPECT_TRUE(findClip(audioTrack(), offline.id));
    EXPECT_EQ(saves, 0);

    // `audio` could have been listed but is absent, so it is removed, and the selection naming it
    // is cleared.
    applyStandaloneAudioTrackClips(context, {offline}, true); // the selected clip is left out
    EXPECT_EQ(state.selection.selectedAudioClipID, std::nullopt);
    EXPECT_EQ(saves, 1);
}

} // namespace
} // namespace frambolt
