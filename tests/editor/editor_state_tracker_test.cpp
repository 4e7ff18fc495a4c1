#include "editor/editor_state_tracker.h"

#include "editor/support/editor_test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// A look that differs from the baseline in one number.
ZelEditorState look(double padding)
{
    ZelEditorState state = test::minimalEditorState();
    state.paddingAmount = padding;
    return state;
}

class EditorStateTrackerTest : public ::testing::Test {
protected:
    EditorStateTrackerTest()
    {
        timeline = TimelineProject::empty(QStringLiteral("t"));
        first = test::screenClip(0, 5);
        second = test::screenClip(5, 5);
        timeline.append(first, TimelineTrackKind::screen);
        timeline.append(second, TimelineTrackKind::screen);
        tracker.setAutosave([this] { ++saves; });
        tracker.setEditorStateUIOwnerClipID(first.id);
        tracker.resetHistoryBaseline(look(0));
    }

    const TimelineClip& stored(std::size_t track, std::size_t index) const
    {
        return timeline.tracks[track].clips[index];
    }

    TimelineProject timeline;
    QString canvasRatio = QStringLiteral("9:16");
    EditorUndoHistory history;
    double now = 100.0;
    EditorStateTracker tracker{timeline, canvasRatio, history, [this] { return now; }};
    TimelineClip first;
    TimelineClip second;
    int saves = 0;
};

TEST_F(EditorStateTrackerTest, ContinuousDragCoalescesIntoStepsPerWindow)
{
    for (int i = 1; i <= 20; ++i) {
        now = 100.0 + (i - 1) * (1.0 / 19.0); // 20 changes over one second
        tracker.editorStateChanged(look(i));
    }
    EXPECT_EQ(history.undoEntries().size(), 5u);
    EXPECT_EQ(saves, 20);
    // The first step holds the look before the drag.
    const auto& oldest = std::get<EditorUndoEntry::Editor>(history.undoEntries().front().change);
    EXPECT_EQ(oldest.state, look(0));
    EXPECT_EQ(oldest.clipID, first.id);
    // Every committed look reached the owner clip, with the project's canvas ratio.
    ZelEditorState expected = look(20);
    expected.canvasRatioRawValue = canvasRatio;
    EXPECT_EQ(stored(0, 0).editorState, expected);
}

TEST_F(EditorStateTrackerTest, EditsWithinTheWindowShareOneStep)
{
    tracker.editorStateChanged(look(1));
    now += 0.1;
    tracker.editorStateChanged(look(2));
    ASSERT_EQ(history.undoEntries().size(), 1u);
    EXPECT_EQ(std::get<EditorUndoEntry::Editor>(history.undoEntries()[0].change).state, look(0));
    now += 0.181; // more than the window after the push
    tracker.editorStateChanged(look(3));
    EXPECT_EQ(history.undoEntries().size(), 2u);
    EXPECT_EQ(std::get<EditorUndoEntry::Editor>(history.undoEntries()[1].change).state, look(2));
}

TEST_F(EditorStateTrackerTest, AGestureIsOneStepAndOneSaveHoweverLongItRuns)
{
    tracker.beginGesture();
    tracker.beginGesture(); // nested brackets count
    for (int i = 1; i <= 10; ++i) {
        now += 1; // far apart: outside a gesture each would be a step
        tracker.editorStateChanged(look(i));
    }
    tracker.endGesture();
    EXPECT_EQ(saves, 0);
    tracker.endGesture();
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(history.undoEntries().size(), 1u);
    EXPECT_EQ(std::get<EditorUndoEntry::Editor>(history.undoEntries()[0].change).state, look(0));
    // The next change, however soon, is a step of its own.
    tracker.editorStateChanged(look(11));
    EXPECT_EQ(history.undoEntries().size(), 2u);
    EXPECT_EQ(saves, 2);

    // A gesture that changed nothing saves nothing; an unmatched end is ignored.
    tracker.beginGesture();
    tracker.endGesture();
    tracker.endGesture();
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(tracker.isGestureActive());
}

TEST_F(EditorStateTrackerTest, SegmentSwitchIsNeitherAnUndoStepNorASave)
{
    tracker.editorStateChanged(look(1));
    const auto stepsBefore = history.undoEntries().size();
    const int savesBefore = saves;
    now += 1;
    {
        EditorStateTracker::ProgrammaticApply apply(tracker);
        tracker.setEditorStateUIOwnerClipID(second.id);
        tracker.editorStateChanged(look(7));
    }
    EXPECT_EQ(history.undoEntries().size(), stepsBefore);
    EXPECT_EQ(saves, savesBefore);
    EXPECT_EQ(tracker.lastCommittedEditorClipID(), second.id);
    EXPECT_FALSE(stored(0, 1).editorState);                // no write-back while applying
    EXPECT_EQ(stored(0, 0).editorState->paddingAmount, 1); // the first keeps its edit

    // The sync depth settles on the next event-loop turn; later edits count again.
    EXPECT_EQ(tracker.programmaticEditorStateSyncDepth(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(tracker.programmaticEditorStateSyncDepth(), 0);
    now += 1;
    tracker.editorStateChanged(look(8));
    EXPECT_EQ(history.undoEntries().size(), stepsBefore + 1);
    EXPECT_EQ(std::get<EditorUndoEntry::Editor>(history.undoEntries().back().change).clipID,
              second.id);
}

// A settled look is committed without a step or a save, and only that look: observing it
// again is nothing, and the next different look is an edit even when none was observed in
// between (nothing is left waiting to swallow it).
TEST_F(EditorStateTrackerTest, ASettledLookIsNoEditAndLeavesTheNextChangeAnEdit)
{
    tracker.settleEditorState(look(4));
    tracker.editorStateChanged(look(4));
    EXPECT_TRUE(history.undoEntries().empty());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(tracker.lastCommittedEditorState(), look(4));

    tracker.settleEditorState(look(4)); // nothing changed: still nothing pending
    tracker.editorStateChanged(look(5));
    EXPECT_EQ(history.undoEntries().size(), 1u);
    EXPECT_EQ(std::get<EditorUndoEntry::Editor>(history.undoEntries().back().change).state,
              look(4));
    EXPECT_EQ(saves, 1);
}

TEST_F(EditorStateTrackerTest, WriteBackTouchesOnlyTheFirstScreenTrackAndOnlyOnChange)
{
    // A clip of a second screen track is never written.
    TimelineClip elsewhere = test::screenClip(0, 5);
    timeline.tracks.push_back({QUuid::createUuid(), TimelineTrackKind::screen, {elsewhere}});
    tracker.persistEditorStateToScreenClip(look(3), elsewhere.id);
    EXPECT_FALSE(timeline.tracks.back().clips[0].editorState);

    tracker.persistEditorStateToScreenClip(look(3), first.id);
    EXPECT_EQ(stored(0, 0).editorState->canvasRatioRawValue, QStringLiteral("9:16"));
    const TimelineProject before = timeline;
    tracker.persistEditorStateToScreenClip(look(3), first.id);
    EXPECT_EQ(timeline, before);

    // An owner that shrank to 0.01 s no longer counts: nothing is written back, the save runs.
    timeline.tracks[0].clips[0].duration = 0.01;
    EXPECT_FALSE(tracker.editorStateUIOwnerScreenClipID());
    tracker.editorStateChanged(look(9));
    EXPECT_EQ(stored(0, 0).editorState->paddingAmount, 3);
    EXPECT_EQ(saves, 1);
}

TEST(EditorUndoHistory, KeepsTheNewest140AndPushingEmptiesRedo)
{
    EditorUndoHistory history;
    const ZelEditorState state = test::minimalEditorState();
    history.redoEntries().push_back(EditorUndoEntry::editor(std::nullopt, state));
    for (int i = 0; i < 150; ++i)
        history.push(EditorUndoEntry::editor(QUuid::createUuid(), state));
    EXPECT_EQ(history.undoEntries().size(), EditorUndoHistory::kCapacity);
    EXPECT_TRUE(history.redoEntries().empty());
}

} // namespace
} // namespace frambolt
