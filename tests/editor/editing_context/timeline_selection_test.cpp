/*
 * Checks how picking a timeline item changes the editor's selection, its playhead and the segment
 * whose look the inspector edits, and how a selection is cleared or repaired. The fixture lays two
 * screen segments back to back beside a camera clip and a sound, and starts with the first segment
 * owning the look. The editor tests act through the shared context, then read the state, tracker
 * and history behind it. The last test needs no editor and pins the tolerance of the colour
 * comparison.
 */
#include "editor/editing_context/timeline_selection.h"

#include "editor/timeline/timeline_undo.h"
#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::screenClip;
using test::textAnnotation;

class TimelineSelectionTest : public test::TimelineEditingFixture {
protected:
    TimelineSelectionTest()
    {
        // The segments meet at 5 s, so a playhead at 2 lies in the first and a target in the
        // second has to move it.
        first = screenClip(0, 5);
        second = screenClip(5, 5);
        annotationOfSecond = textAnnotation(7, 1, QStringLiteral("Second"));
        annotationOfSecond.color = {0, 1, 0, 1};
        second.editorState = lookWith({annotationOfSecond});
        screenTrack() = {first, second};
        camera = screenClip(1, 2);
        cameraTrack() = {camera};
        audioClip = test::clipOf(media.file("music.mp3"), 2.004, 1);
        audioTrack() = {audioClip};
        // Comes after the tracks are filled; a later change of owner to the second segment then
        // shows in the tracker.
        own(first);
    }

    test::MediaFolder media;
    TimelineClip first;
    TimelineClip second;
    TimelineClip camera;
    TimelineClip audioClip;
    EditorAnnotation annotationOfSecond;
};

TEST_F(TimelineSelectionTest, ClipTargetsSelectOneThingAndSeekOnlyWhereAsked)
{
    state.playbackTime = 2;
    selectTimelineClip(context, selection::Camera{camera.id}, true);
    EXPECT_EQ(state.selection.selectedCameraClipID, camera.id);
    EXPECT_EQ(state.playbackTime, 2) << "a camera target never moves the playhead";

    selectTimelineClip(context, selection::Audio{audioClip.id}, true);
    EXPECT_FALSE(state.selection.selectedCameraClipID);
    EXPECT_EQ(state.playbackTime, 2) << "a start 0.004 s ahead counts as inside";

    // The playhead at 2 lies outside this segment's 5 to 10 s, so the seek takes effect and lands
    // exactly on 5.
    selectTimelineClip(context, selection::Screen{second.id}, true);
    EXPECT_EQ(state.selection.selectedScreenClipID, second.id);
    EXPECT_FALSE(state.selection.selectedAudioClipID);
    EXPECT_EQ(state.playbackTime, 5);
    EXPECT_TRUE(isTimelineClipSelected(context, selection::Screen{second.id}));
    EXPECT_FALSE(isTimelineClipSelected(context, std::nullopt));
}

TEST_F(TimelineSelectionTest, SelectingAnAnnotationOfAnotherSegmentMovesPlayheadAndOwner)
{
    state.inspector.annotationColor = {0, 1, 0, 1};
    selectTimelineClip(context, selection::Annotation{second.id, annotationOfSecond.id}, true);
    // The annotation starts at 7 and the seek lands 0.001 s past that, inside its span instead of
    // on its edge.
    EXPECT_NEAR(state.playbackTime, 7.001, 1e-9);
    EXPECT_EQ(tracker.editorStateUIOwnerClipID(), second.id);
    EXPECT_EQ(state.selection.selectedAnnotationID, annotationOfSecond.id);
    EXPECT_EQ(state.inspector.textAnnotationContent, QStringLiteral("Second"));
    // The target pairs the annotation with the other segment and still matches: the annotation's
    // id decides, not the clip's.
    EXPECT_TRUE(
        isTimelineClipSelected(context, selection::Annotation{first.id, annotationOfSecond.id}));
    // Loading the text control is not an edit: one change is taken as settled.
    QCoreApplication::processEvents(); // the apply's settling turn
    tracker.editorStateChanged(services.currentEditorState());
    now += 1;
    EXPECT_TRUE(history.undoEntries().empty());
    EXPECT_EQ(saves, 0);
}

TEST_F(TimelineSelectionTest, AnAnnotationMissingFromItsOwnersLookSeeksToTheOwnersStart)
{
    // No look holds this id, so the owner's start plus 0.0001 s is used. With the owner unknown
    // too, the result is empty.
    const auto time = playbackTimeForAnnotationSelection(context, QUuid::createUuid(), second.id);
    EXPECT_NEAR(*time, 5.0001, 1e-9);
    EXPECT_FALSE(
        playbackTimeForAnnotationSelection(context, QUuid::createUuid(), QUuid::createUuid()));
}

TEST_F(TimelineSelectionTest, DeselectAllAndRepairAfterUndo)
{
    ZelZoomKeyframe keyframe;
    keyframe.id = QUuid::createUuid();
    state.zoom.loadState({}, {keyframe}, keyframe.id);
    state.selection.isEditingSelectedText = true;
    state.pointer.hoveredAnnotationID = QUuid::createUuid();
    state.pointer.selectionDragStart = QPointF(1, 1);
    state.selection.selectedScreenClipID = first.id;
    deselectAllEditorElements(context);
    EXPECT_FALSE(state.selection.selectedScreenClipID);
    EXPECT_FALSE(state.selection.isEditingSelectedText);
    EXPECT_FALSE(state.pointer.hoveredAnnotationID);
    EXPECT_FALSE(state.pointer.selectionDragStart);
    EXPECT_TRUE(state.zoom.selectedKeyframeID()) << "the zoom keyframe stays";

    // A clip added after the undo point is selected; undo removes it and its selection.
    history.push(history.timelineEntry(state.editorTimeline));
    // Goes straight into the track without an entry of its own, so the undo returns to the
    // timeline pushed above.
    const TimelineClip added = screenClip(10, 2);
    screenTrack().push_back(added);
    state.selection.selectedScreenClipID = added.id;
    state.selection.selectedAnnotationID = annotationOfSecond.id;
    undo(context);
    EXPECT_FALSE(state.selection.selectedScreenClipID);
    // The second segment's look still holds this annotation after the undo, so the repair leaves
    // it selected.
    EXPECT_EQ(state.selection.selectedAnnotationID, annotationOfSecond.id);
}

TEST(ColorComparison, ComponentsWithinOneHundredthAreTheSame)
{
    EXPECT_TRUE(isSameColor({0.5, 0.5, 0.5, 1}, {0.505, 0.495, 0.505, 0.995}));
    // 0.51 against 0.5 differs by a full hundredth, which already counts as another colour.
    EXPECT_FALSE(isSameColor({0.5, 0.5, 0.5, 1}, {0.51, 0.5, 0.5, 1}));
}

} // namespace
} // namespace frambolt
