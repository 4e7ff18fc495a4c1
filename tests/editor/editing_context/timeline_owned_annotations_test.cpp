/*
 * Checks how annotations are read and changed through the screen clip that owns them. The active
 * owner's annotations are in the editor's live list, while other clips keep theirs in a stored
 * look, and one mutation function has to reach both places. It reports and saves only real
 * changes. The last two tests cover placing items on the timeline and choosing the clip for a
 * duplicate.
 */
#include "editor/editing_context/timeline_owned_annotations.h"

#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::screenClip;
using test::textAnnotation;

// Sets up the three situations a clip can be in: the active owner with a live list, a clip with a
// stored look, and a clip with no look at all.
class OwnedAnnotationsTest : public test::TimelineEditingFixture {
protected:
    OwnedAnnotationsTest()
    {
        owner = screenClip(0, 5);
        other = screenClip(5, 5);
        bare = screenClip(10, 5);
        liveOne = textAnnotation(1, 1);
        storedOne = textAnnotation(6, 1);
        other.editorState = lookWith({storedOne});
        // Differs from the 1:1 canvas set below, so a rewritten look can be told from an untouched
        // one.
        other.editorState->canvasRatioRawValue = QStringLiteral("16:9");
        screenTrack() = {owner, other, bare};
        state.canvasRatio = EditorCanvasRatio::ratio1x1;
        state.currentProjectBaselineEditorState = test::minimalEditorState();
        own(owner, {liveOne});
    }

    TimelineClip owner;
    TimelineClip other;
    TimelineClip bare;
    EditorAnnotation liveOne;
    EditorAnnotation storedOne;
};

TEST_F(OwnedAnnotationsTest, FindsAnnotationsWithTheirOwners)
{
    const auto all = timelineOwnedAnnotations(context);
    // The clip without a look adds nothing, and the two found follow the order of their clips.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].ownerScreenClipID, owner.id);
    EXPECT_EQ(all[1].ownerScreenClipID, other.id);
    EXPECT_EQ(timelineOwnedAnnotation(context, storedOne.id)->ownerScreenClipID, other.id);
    EXPECT_FALSE(timelineOwnedAnnotation(context, QUuid::createUuid()));
}

TEST_F(OwnedAnnotationsTest, UnchangedListsChangeAndSaveNothing)
{
    int calls = 0;
    EXPECT_FALSE(mutateTimelineOwnerAnnotations(context, {}, [&](auto&, auto&) { ++calls; }));
    EXPECT_EQ(calls, 0);
    const TimelineProject before = state.editorTimeline;
    EXPECT_FALSE(mutateTimelineOwnerAnnotations(context, {owner.id, other.id},
                                                [&](auto&, auto&) { ++calls; }));
    // The callback ran for both clips, yet comparing the lists found no difference, so nothing was
    // written or saved.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(state.editorTimeline, before);
    EXPECT_EQ(saves, 0);
}

TEST_F(OwnedAnnotationsTest, ChangesReachStoredLooksOrTheLiveList)
{
    const bool changed = mutateTimelineOwnerAnnotations(
        context, {other.id},
        [](const QUuid&, std::vector<EditorAnnotation>& list) { list[0].isHidden = true; });
    EXPECT_TRUE(changed);
    EXPECT_EQ(saves, 1);
    const ZelEditorState& stored = *screenAt(1).editorState;
    // Writing a stored look also brings its ratio up to the project's current one, here from 16:9
    // to 1:1.
    EXPECT_EQ(stored.canvasRatioRawValue, QStringLiteral("1:1"));
    EXPECT_EQ(stored.annotations[0].isHidden, std::optional(true));
    EXPECT_EQ(state.annotations.size(), 1u);

    // A clip without a look of its own gets the project's baseline look.
    const EditorAnnotation added = textAnnotation(11, 1);
    mutateTimelineOwnerAnnotations(context, {bare.id},
                                   [&](const QUuid&, auto& list) { list.push_back(added); });
    ASSERT_TRUE(screenAt(2).editorState);
    ASSERT_EQ(screenAt(2).editorState->annotations.size(), 1u);
    EXPECT_EQ(screenAt(2).editorState->annotations[0].id, added.id);
    EXPECT_EQ(screenAt(2).editorState->canvasRatioRawValue, QStringLiteral("1:1"));

    state.selection.selectedAnnotationID = liveOne.id;
    mutateTimelineOwnerAnnotations(context, {owner.id},
                                   [](const QUuid&, auto& list) { list.clear(); });
    EXPECT_TRUE(state.annotations.empty());
    // The selected annotation was in the cleared list, so the selection is dropped with it and
    // does not point at something gone.
    EXPECT_FALSE(state.selection.selectedAnnotationID);
}

TEST_F(OwnedAnnotationsTest, RecordsThisBuildCannotReadSurviveAChange)
{
    ZelAnnotation unknown = serializeAnnotation(textAnnotation(7, 1));
    unknown.toolRawValue = QStringLiteral("sticker");
    screenAt(1).editorState->annotations.push_back(unknown);
    // The callback gets only the readable annotations, so index 0 is the stored text. The unknown
    // record is carried along and written back after it.
    mutateTimelineOwnerAnnotations(context, {other.id},
                                   [](const QUuid&, auto& list) { list[0].startTime = 8; });
    const auto& stored = screenAt(1).editorState->annotations;
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1], unknown);
}

TEST(TimelineDisplayRange, KeepsItemsInsideTheirClipAndTheTimeline)
{
    const TimelineClip clip = screenClip(2, 4);
    // Only 0.01 s is left before the timeline ends at 10, but the length does not go below 0.05.
    EXPECT_EQ(timelineDisplayRange(10, nullptr, 9.99, 3), (TimelineDisplayRange{9.99, 0.05}));
    // The clip covers 2 to 6, so an item from 1 to 3 is shown from 2 to 3.
    EXPECT_EQ(timelineDisplayRange(10, &clip, 1, 2), (TimelineDisplayRange{2, 1}));
    // An item from 7 to 8 does not touch the clip at all and keeps its own range.
    EXPECT_EQ(timelineDisplayRange(10, &clip, 7, 1), (TimelineDisplayRange{7, 1}));
}

TEST(AnnotationDuplicationTarget, BoundaryTimesGoToTheClipStartingThere)
{
    const std::vector<TimelineClip> clips = {screenClip(0, 5), screenClip(5, 3)};
    // At 5 the first clip ends and the second begins, and the later one wins. The end of the last
    // clip, 8, belongs to no clip, while a time before the first clip falls back to that clip.
    EXPECT_EQ(annotationDuplicationTargetScreenClip(5, clips)->id, clips[1].id);
    EXPECT_EQ(annotationDuplicationTargetScreenClip(8, clips), nullptr);
    EXPECT_EQ(annotationDuplicationTargetScreenClip(-1, clips)->id, clips[0].id);
}

} // namespace
} // namespace frambolt
