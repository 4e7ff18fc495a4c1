/*
 * Checks undo and redo of timeline edits on a ten-second timeline of two screen segments. The
 * tests push entries into the shared history, either directly, through the edit helpers or through
 * the tracker, then step back and forth and compare the timeline, the look, the playhead and the
 * save counter. A timeline entry holds a snapshot taken before the edit, so the push has to come
 * ahead of the change it covers.
 */
#include "editor/timeline/timeline_undo.h"

#include "editor/clips/screen_track_commit.h"
#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::screenClip;
using test::textAnnotation;

class TimelineUndoTest : public test::TimelineEditingFixture {
protected:
    // The track is filled before own(first), so the segment that owns the editor's look is already
    // on the timeline.
    TimelineUndoTest()
    {
        first = screenClip(0, 5);
        second = screenClip(5, 5);
        screenTrack() = {first, second};
        own(first);
    }

    // A split of the second segment at 7 s, as one committed edit.
    void splitSecondAtSeven()
    {
        // Pushed before the clips are replaced: an entry taken afterwards would hold the split
        // itself, and undo would change nothing.
        pushTimelineUndoEntry(context);
        TimelineClip left = second;
        left.duration = 2;
        TimelineClip right = screenClip(7, 8); // the right half runs past the old end
        applyScreenTrackClips(context, {first, left, right});
    }

    TimelineClip first;
    TimelineClip second;
};

TEST_F(TimelineUndoTest, HistoryKeepsTheNewest140StepsAndAPushEmptiesRedo)
{
    std::vector<EditorUndoEntry> pushed;
    for (int i = 0; i < 141; ++i) {
        // Hides the fixture's member of the same name inside the loop. The differing padding makes
        // each entry unequal to the others, so the checks below can tell which one was dropped.
        ZelEditorState state = look;
        state.paddingAmount = i;
        pushed.push_back(EditorUndoEntry::editor(first.id, state));
        history.push(pushed.back());
    }
    ASSERT_EQ(history.undoEntries().size(), 140u);
    EXPECT_EQ(history.undoEntries().front(), pushed[1]);
    EXPECT_EQ(history.undoEntries().back(), pushed[140]);

    undo(context);
    undo(context);
    EXPECT_EQ(history.redoEntries().size(), 2u);
    history.push(pushed[0]);
    EXPECT_TRUE(history.redoEntries().empty());
}

TEST_F(TimelineUndoTest, RedoThenUndoOfASplitRestoresTimelineAndPlayhead)
{
    const TimelineProject original = state.editorTimeline;
    state.playbackTime = 12;
    // The split timeline ends at 7 + 8 = 15 s, so a playhead at 12 s is valid until undo brings
    // the end back to 10 s.
    splitSecondAtSeven();
    const TimelineProject split = state.editorTimeline;
    ASSERT_EQ(screenTrack().size(), 3u);

    undo(context);
    EXPECT_EQ(state.editorTimeline, original);
    EXPECT_NEAR(state.playbackTime, 9.9999, 1e-9) << "past the restored end: just before it";
    EXPECT_EQ(saves, 2);

    redo(context);
    EXPECT_EQ(state.editorTimeline, split);
    EXPECT_EQ(history.undoEntries().size(), 1u);
    EXPECT_TRUE(history.redoEntries().empty());

    state.playbackTime = 4;
    undo(context);
    EXPECT_EQ(state.editorTimeline, original);
    EXPECT_EQ(state.playbackTime, 4) << "inside the restored timeline it stays";
    undo(context); // empty stack: nothing
    EXPECT_EQ(state.editorTimeline, original);
}

TEST_F(TimelineUndoTest, UndoWithoutScreenClipsKeepsThePlayheadInTheBaseline)
{
    state.currentProjectBaselineDuration = 0.02;
    pushTimelineUndoEntry(context);
    // Swaps the entry just pushed for one with no clips, so the undo restores a timeline whose
    // length has to come from the baseline.
    history.undoEntries().back() =
        history.timelineEntry(TimelineProject::empty(QStringLiteral("x")));
    state.playbackTime = 0.5;
    undo(context);
    // A baseline of 0.02 s is raised to 0.1 s, and the playhead lands 0.0001 s before that: 0.1 -
    // 0.0001 = 0.0999.
    EXPECT_NEAR(state.playbackTime, 0.0999, 1e-9);
}

TEST_F(TimelineUndoTest, LookStepsRestoreTheSegmentsLookAndAreSaved)
{
    ZelEditorState before = services.currentEditorState();
    ZelEditorState after = before;
    after.paddingAmount = 12;
    look = after;
    tracker.editorStateChanged(after); // a user edit: one look step
    ASSERT_EQ(history.undoEntries().size(), 1u);
    // Read after the edit, so the counts below cover just the undo and redo steps.
    const int savesBefore = saves;

    undo(context);
    EXPECT_EQ(look.paddingAmount, before.paddingAmount);
    EXPECT_EQ(screenAt(0).editorState->paddingAmount, before.paddingAmount);
    EXPECT_EQ(saves, savesBefore + 1) << "the file never keeps a look the editor left";
    redo(context);
    EXPECT_EQ(look.paddingAmount, 12);
    EXPECT_EQ(saves, savesBefore + 2);
    undo(context);
    EXPECT_EQ(look.paddingAmount, before.paddingAmount);

    // The segment is gone meanwhile: the look is applied without a target.
    redo(context);
    screenTrack().erase(screenTrack().begin());
    undo(context);
    EXPECT_EQ(look.paddingAmount, before.paddingAmount);
    EXPECT_FALSE(tracker.editorStateUIOwnerClipID());
}

TEST_F(TimelineUndoTest, TimelineStepsShareUnchangedClips)
{
    screenAt(0).editorState = lookWith({textAnnotation(1, 1), textAnnotation(2, 1)});
    screenAt(1).editorState = lookWith({textAnnotation(6, 1)});
    const EditorUndoEntry a = history.timelineEntry(state.editorTimeline);
    screenAt(1).isMuted = true;
    const EditorUndoEntry b = history.timelineEntry(state.editorTimeline);
    const auto& snapshotA = std::get<EditorUndoEntry::Timeline>(a.change).snapshot;
    const auto& snapshotB = std::get<EditorUndoEntry::Timeline>(b.change).snapshot;
    // Only the second clip changed between the snapshots, so the first is held once by both.
    // Sharing must not blur equality: the two snapshots still compare as different.
    EXPECT_EQ(snapshotB.sharedClipCount(snapshotA), 1u);
    EXPECT_EQ(snapshotB.timeline(), state.editorTimeline);
    EXPECT_FALSE(snapshotA == snapshotB);
}

} // namespace
} // namespace frambolt
