/*
 * Checks how dependent content follows when screen segments are moved, trimmed or removed. Each
 * rebase compares the segments before and after an edit and applies the difference to what hangs
 * on them: camera clips on their own track, annotations inside a segment's stored look, or the
 * live annotation list of the segment being edited. Moves of 0.00005 s count as no move and leave
 * annotations untouched. Results that hold annotations come back ordered by start.
 */
#include "editor/model/timeline/timeline_rebase.h"

#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::screenClip;
using test::textAnnotation;

TEST(CameraRebase, HeadTrimOfTheSegmentMovesAndTrimsItsCameraClips)
{
    struct Case {
        double segmentRate;
        double cameraStart;
        double cameraDuration;
        bool kept;
        double start;
        double end;
        double sourceOffset;
    };
    const Case cases[] = {
        {1, 10, 4, true, 8, 11, 1},     // ideal start 7: 1 s of camera source trimmed
        {2, 10, 4, true, 8.5, 12.5, 0}, // content moves 1.5 s; nothing trimmed
        {1, 8.5, 2, false, 0, 0, 0},    // wholly in the trimmed head
    };
    for (const Case& c : cases) {
        TimelineClip segment = screenClip(8, 12);
        // The head trim takes 3 s of source, which is 3 / rate seconds on the timeline: 3 s at
        // rate 1 and 1.5 s at rate 2. The segment keeps its start at 8, so its content, and the
        // camera clips with it, slides left by that amount.
        segment.zoomPlaybackRate = c.segmentRate;
        TimelineClip trimmed = segment;
        trimmed.sourceStartOffset = 3;
        trimmed.duration = 12 - 3 / c.segmentRate;
        TimelineClip camera = screenClip(c.cameraStart, c.cameraDuration);
        // The context carries the segment as it was before the trim, so the rebase can tell a
        // trimmed head from a plain move.
        const ScreenClipTrimDependencyContext trim{segment.id, segment, std::nullopt};

        const auto result = rebasedCameraClips({camera}, {segment}, {trimmed}, trim);
        ASSERT_EQ(result.size(), c.kept ? 1u : 0u) << "rate " << c.segmentRate;
        if (!c.kept)
            continue;
        EXPECT_NEAR(result[0].startTime, c.start, 1e-9);
        EXPECT_NEAR(result[0].startTime + result[0].duration, c.end, 1e-9);
        // The camera's source offset grows only by what is cut at the segment's start. In the
        // first case the clip would run from 7 to 11, so 1 s is cut, not the 3 s taken from the
        // screen source.
        EXPECT_NEAR(result[0].sourceStartOffset, c.sourceOffset, 1e-9);
    }
}

TEST(CameraRebase, CameraClipsMoveWithTheirSegmentOrStayWhenItIsGone)
{
    const TimelineClip first = screenClip(0, 5);
    const TimelineClip second = screenClip(5, 5);
    TimelineClip movedSecond = second;
    movedSecond.startTime = 2;
    const TimelineClip onSecond = screenClip(6, 1);
    const TimelineClip onFirst = screenClip(1, 1);

    // The first segment is missing from the new list and the second moves from 5 to 2, so the clip
    // at 6 lands at 3. The result keeps the input order and is not sorted: the clip at 3 comes
    // before the one at 1.
    const auto moved =
        rebasedCameraClips({onSecond, onFirst}, {first, second}, {movedSecond}, std::nullopt);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_NEAR(moved[0].startTime, 3, 1e-9);
    EXPECT_EQ(moved[1], onFirst) << "its segment was removed: it stays";
}

class ScreenRebaseTest : public test::TimelineEditingFixture {
protected:
    // The annotations and the baseline look are passed as pointers into the fixture's state, while
    // the canvas ratio is read here. A test must therefore set the ratio before calling this, and
    // the result must not outlive the fixture.
    ScreenRebaseLooks looks()
    {
        ScreenRebaseLooks result;
        result.currentEditorState = [this] { return services.currentEditorState(); };
        result.liveAnnotations = &state.annotations;
        result.canvasRatioRawValue = state.canvasRatioRawValue();
        result.baselineEditorState = &state.currentProjectBaselineEditorState;
        return result;
    }
};

TEST_F(ScreenRebaseTest, MovedSegmentsCarryTheirAnnotations)
{
    TimelineClip segment = screenClip(5, 5);
    const EditorAnnotation early = textAnnotation(6, 1);
    const EditorAnnotation late = textAnnotation(8, 1);
    segment.editorState = lookWith({late, early});

    struct Case {
        double delta;
        bool rewritten;
        double earlyStart;
    };
    // With a delta of -7 the early annotation would land at 6 − 7 = -1 and is held at 0. The late
    // one lands at 1, so the order by start still holds.
    for (const Case& c : {Case{0.00005, false, 6}, Case{-7, true, 0}, Case{1, true, 7}}) {
        TimelineClip moved = segment;
        moved.startTime += c.delta;
        const auto result = rebasedScreenTrackClips({moved}, {segment}, std::nullopt, looks());
        const auto& annotations = result.clips[0].editorState->annotations;
        // The result is compared with the moved clip, not the original, so a difference can only
        // come from rewritten annotations.
        EXPECT_EQ(result.clips[0] != moved, c.rewritten) << c.delta;
        if (!c.rewritten)
            continue;
        EXPECT_EQ(annotations[0].id, early.id) << "sorted by start";
        EXPECT_NEAR(*annotations[0].startTime, c.earlyStart, 1e-9);
        // No owner segment was named, so there is no live list to return.
        EXPECT_FALSE(result.activeOwnerAnnotations);
    }
}

TEST_F(ScreenRebaseTest, OwnerSegmentReturnsItsMovedLiveList)
{
    const TimelineClip owner = screenClip(0, 5);
    // The plain segment must take its annotations from the baseline and its canvas ratio from the
    // current state, so both are given values that can be recognised in the result.
    const TimelineClip plain = screenClip(5, 5); // no stored look: the baseline look
    state.currentProjectBaselineEditorState = lookWith({textAnnotation(6, 1)});
    state.canvasRatio = EditorCanvasRatio::ratio9x16;
    state.annotations = {textAnnotation(1, 1)};
    TimelineClip ownerMoved = owner;
    ownerMoved.startTime = 2;
    TimelineClip plainMoved = plain;
    plainMoved.startTime = 7;

    const auto result =
        rebasedScreenTrackClips({ownerMoved, plainMoved}, {owner, plain}, owner.id, looks());
    ASSERT_TRUE(result.activeOwnerAnnotations);
    EXPECT_NEAR(*(*result.activeOwnerAnnotations)[0].startTime, 3, 1e-9);
    // The owner's clip stores the same moved start, 1 + 2 = 3, as the returned live list, so the
    // two agree after the edit.
    EXPECT_EQ(result.clips[0].editorState->annotations[0].startTime, std::optional(3.0));
    EXPECT_EQ(result.clips[1].editorState->canvasRatioRawValue, QStringLiteral("9:16"));
    EXPECT_EQ(result.clips[1].editorState->annotations[0].startTime, std::optional(8.0));

    // The owner segment is not among the new clips, so its live list has no move to follow and
    // nothing is returned.
    const auto unrelated = rebasedScreenTrackClips({screenClip(1, 1)}, {owner}, owner.id, looks());
    EXPECT_FALSE(unrelated.activeOwnerAnnotations);
}

// Segments other than the one being edited move their stored records without a round trip
// through the editor's annotations: only the start times change, an out-of-range value stays
// as it was stored, and a record of an unknown tool keeps its place and time.
TEST(StoredAnnotationRebase, MovesReadableStartsOnly)
{
    std::vector<ZelAnnotation> records =
        serializeAnnotations({textAnnotation(8, 1), textAnnotation(6, 1)});
    records[1].color.red = 1.5; // clamped when read, kept when stored
    ZelAnnotation unknown = records[0];
    unknown.id = QUuid::createUuid();
    unknown.toolRawValue = QStringLiteral("hologram");
    unknown.startTime = 7;
    // The stored order is now 8, the unknown record at 7, then 6, so the readable records are out
    // of order around one that must not move.
    records.insert(records.begin() + 1, unknown);
    const auto original = records;

    // The return value says whether anything was rewritten. A caller can skip storing the records
    // when it is false.
    EXPECT_FALSE(rebaseStoredAnnotationStarts(records, 0.00005));
    EXPECT_EQ(records, original);

    ASSERT_TRUE(rebaseStoredAnnotationStarts(records, 1));
    ASSERT_EQ(records.size(), 3u);
    // The record that stood last (6 s) moves to the front as 7 and the one at 8 goes last as 9.
    // They swap around the unknown record, which stays in the middle with its 7 s.
    EXPECT_EQ(records[0].id, original[2].id) << "readable records in timeline order";
    EXPECT_EQ(records[0].startTime, std::optional(7.0));
    EXPECT_EQ(records[0].color.red, 1.5);
    EXPECT_EQ(records[1], unknown);
    EXPECT_EQ(records[2].startTime, std::optional(9.0));

    std::vector<ZelAnnotation> untimed = serializeAnnotations({textAnnotation(1, 1)});
    untimed[0].startTime.reset();
    // A record with no start time has nothing to shift, so even a 3 s move reports no change.
    EXPECT_FALSE(rebaseStoredAnnotationStarts(untimed, 3));
}

TEST(AnnotationOrder, NearEqualStartsAreOrderedByID)
{
    // The starts are 0.00005 s apart and count as equal, so the ID decides and 0000… comes before
    // F000…. Ordering by time alone would put b first.
    EditorAnnotation a = textAnnotation(1.00005, 1);
    EditorAnnotation b = textAnnotation(1.0, 1);
    a.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    b.id = QUuid(QStringLiteral("{F0000000-0000-0000-0000-000000000001}"));
    const auto sorted = rebasedTimedAnnotations({b, a}, 1);
    EXPECT_EQ(sorted[0].id, a.id);
}

} // namespace
} // namespace frambolt
