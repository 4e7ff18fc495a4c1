/*
 * Drives timeline splits and deletions through the controllers of an opened editor, then checks
 * the timeline, the undo history and the saved project. The fixture's constructor puts two
 * adjoining 10 s segments in the session; a test that needs another project changes that session
 * before calling `open()`. Deletion hooks stand in for the confirmation, the toast and the log, so
 * a test can answer or record them.
 */
#include "editor/shell/frambolt_editor_view.h"

#include "editor/support/editor_view_test_support.h"
#include "editor/timeline/timeline_controller.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The editor of a project with two segments on a real save path in a temporary home.
class TimelineEditsViewTest : public test::EditorViewTest {
protected:
    TimelineEditsViewTest()
    {
        first = test::clipOf(session.sourceURL, 0, 10);
        second = test::clipOf(media.file(QStringLiteral("other.mov")), 10, 10);
        session.timeline.tracks[0].clips = {first, second};
    }

    TimelineClip first, second;
};

TEST_F(TimelineEditsViewTest, ASplitIsOneUndoStepAndSavedAtOnce)
{
    auto view = open();
    // Time 4 falls inside the first segment (0–10 s), so the split has something on both sides of
    // the playhead.
    view->setPlaybackTime(4, false);
    ASSERT_TRUE(view->controllers().timeline().edits().canSplitAtPlayhead());
    ASSERT_TRUE(view->controllers().timeline().edits().splitSelectedTimelineClipAtPlayhead());
    EXPECT_EQ(view->undoHistory().undoEntries().size(), 1u);

    const ZelProjectFile split = saved(*view);
    ASSERT_TRUE(split.timeline);
    const auto& clips = split.timeline->tracks[0].clips;
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].id, first.id);
    EXPECT_EQ(clips[0].duration, 4);
    // The first segment reads its source from 0, so the piece after the cut continues at 4 s of
    // the same recording.
    EXPECT_EQ(clips[1].sourceStartOffset, 4);
    EXPECT_EQ(clips[2].id, second.id);

    // Undo has to reach the saved project as well, so the count is read from the file and not from
    // the live state.
    view->undo();
    EXPECT_EQ(saved(*view).timeline->tracks[0].clips.size(), 2u);
}

TEST_F(TimelineEditsViewTest, DeleteRemovesTheSelectedKeyframeBeforeItsClip)
{
    auto view = open();
    view->selectTimelineClip(selection::Screen{first.id}, false);
    ZelZoomKeyframe keyframe;
    keyframe.time = 1;
    keyframe.zoomPercent = 200;
    now += 1;
    view->commitLook([&](EditorLookEdit& edit) {
        edit.zoom().replaceMediaZoomKeyframes({keyframe}, keyframe.id, false);
    });
    // The keyframe must be selected while its clip is too, or the deletion below would not show
    // which of the two goes first.
    ASSERT_EQ(view->state().zoom.selectedKeyframeID(), keyframe.id);

    view->controllers().timeline().deletion().removeFocusedItem();
    EXPECT_TRUE(view->state().zoom.keyframes().empty());
    EXPECT_EQ(view->state().editorTimeline.tracks[0].clips.size(), 2u);
}

TEST_F(TimelineEditsViewTest, CancellingTheDeletionLeavesTheFileByteForByte)
{
    TimelineClip camera = test::clipOf(media.file(QStringLiteral("cam.mov")), 2, 3);
    session.timeline.tracks[1].clips = {camera};
    ZelEditorState look = test::minimalEditorState();
    look.annotations = serializeAnnotations(
        {test::textAnnotation(1, 1), test::textAnnotation(2, 1), test::textAnnotation(3, 1)});
    session.timeline.tracks[0].clips[1].editorState = look;
    session.timeline.tracks[0].clips[1].startTime = 10;
    auto view = open();
    // Move the camera clip onto the second segment, so it depends on it.
    std::vector<TimelineClip> cameraClips = {camera};
    // The clip now covers 12–15 s, inside the second segment's 10–20 s; at its old 2–5 s it lay
    // over the first.
    cameraClips[0].startTime = 12;
    view->controllers().timeline().edits().applyCameraTrackClips(cameraClips, true);
    // Taken after the camera move, so that edit's own save and undo step are part of the baseline
    // and only the cancelled deletion could make a difference.
    const QByteArray before = savedBytes(*view);
    const std::size_t undoSteps = view->undoHistory().undoEntries().size();

    std::optional<ScreenLayerDeletionImpact> asked;
    LayerDeletionHooks hooks;
    hooks.confirmDeletingScreenLayer = [&](const TimelineClip&,
                                           const ScreenLayerDeletionImpact& impact) {
        asked = impact;
        // Returning false declines the deletion; the stored impact proves that the question was
        // put at all.
        return false;
    };
    view->controllers().timeline().deletion().setLayerDeletionHooks(hooks);
    view->selectTimelineClip(selection::Screen{second.id}, false);
    view->controllers().timeline().deletion().removeFocusedItem();
    ASSERT_TRUE(asked);
    // One camera clip and the three text annotations of the second segment would go with it.
    EXPECT_EQ(*asked, (ScreenLayerDeletionImpact{1, 3}));
    EXPECT_EQ(view->state().editorTimeline.tracks[0].clips.size(), 2u);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps);
    EXPECT_EQ(savedBytes(*view), before);
}

TEST_F(TimelineEditsViewTest, TheLastLayerIsRefusedWithAToastAndALogLine)
{
    session.timeline.tracks[0].clips = {first};
    auto view = open();
    QStringList toasts, lines;
    LayerDeletionHooks hooks;
    hooks.showToast = [&](const QString& message, double) { toasts << message; };
    hooks.appendLog = [&](const QString& line) { lines << line; };
    view->controllers().timeline().deletion().setLayerDeletionHooks(hooks);
    // Names the clip directly, with no selection made first. The refusal shows in the result as
    // well as in the hooks.
    EXPECT_FALSE(view->controllers().timeline().deletion().removeScreenClip(first.id, true));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("At least one layer is required")});
    EXPECT_EQ(lines.size(), 1);
}

} // namespace
} // namespace frambolt
