// TimelineEditController: splitting and trimming layers.

#include "editor/timeline/timeline_edit_controller.h"

#include "editor/timeline/audio_split.h"
#include "editor/clips/camera_track_commit.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/timeline/timeline_split.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

#include <algorithm>

namespace frambolt {

// The change is announced whatever shouldAutosave says, so steps applied without saving still
// reach whoever follows the timeline.
void TimelineEditController::applyCameraTrackClips(std::vector<TimelineClip> clips,
                                                   bool shouldAutosave)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    frambolt::applyCameraTrackClips(context(), std::move(clips), shouldAutosave);
    m_editor.timelineEditDidChange();
}

bool TimelineEditController::splitSelectedTimelineClipAtPlayhead()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // A failed split leaves before timelineEditDidChange, so callers can use the result to tell
    // whether the timeline was announced as changed.
    if (!frambolt::splitSelectedTimelineClipAtPlayhead(context()))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

bool TimelineEditController::canSplitAtPlayhead() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Either target is enough, and each has its own minimum: one for the halves of a screen clip,
    // one for the pieces of an audio clip. The order of the two tests does not affect the answer.
    // Nothing is changed, so no change scope is opened.
    return splitTargetScreenClipAtPlayhead(context(), kMinimumScreenSplitHalf) ||
           splitTargetAudioClipAtPlayhead(context(), kMinimumClipSplitPiece);
}

// The left trim works on the clip's start edge and the right trim on its end edge; otherwise the
// two methods are the same. Both return false without announcing anything when the trim was not
// made.
bool TimelineEditController::trimSelectedTimelineClipLeftToPlayhead()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    if (!trimSelectedTimelineClipToPlayhead(context(), TrimEdge::start))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

bool TimelineEditController::trimSelectedTimelineClipRightToPlayhead()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    if (!trimSelectedTimelineClipToPlayhead(context(), TrimEdge::end))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

// Asks about the same edge as the matching trim command, so a control enabled by this answer and
// the command behind it must keep using the same TrimEdge.
bool TimelineEditController::canTrimSelectedTimelineClipLeftToPlayhead() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return canTrimSelectedTimelineClipToPlayhead(context(), TrimEdge::start);
}

bool TimelineEditController::canTrimSelectedTimelineClipRightToPlayhead() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return canTrimSelectedTimelineClipToPlayhead(context(), TrimEdge::end);
}

// Meant to be called before the first step of a gesture, so that the entry holds the state from
// before it. beginTimelineDragEdit pushes an entry itself, so a drag begun there does not need
// this call.
void TimelineEditController::pushTimelineUndoStep()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    pushTimelineUndoEntry(context());
}

// The three base values are handed on as given, empty ones included. The change is announced after
// each call, because no result tells here whether the range really moved.
void TimelineEditController::applyTrimRangeToScreenClip(
    const QUuid& clipID, double sourceDuration, double trimStart, double trimEnd,
    bool shouldAutosave, const std::optional<TimelineClip>& baseClip,
    const std::optional<std::vector<EditorAnnotation>>& baseAnnotations,
    const std::optional<std::vector<TimelineClip>>& baseCameraClips)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    frambolt::applyTrimRangeToScreenClip(context(), clipID, sourceDuration, trimStart, trimEnd,
                                         shouldAutosave, baseClip, baseAnnotations,
                                         baseCameraClips);
    m_editor.timelineEditDidChange();
}

// Unlike the trims, this opens no change scope and sends the general state announcement, not the
// timeline one. It does so even if no refresh was needed.
void TimelineEditController::refreshStoredEditorStateForScreenClipIfNeeded(const QUuid& clipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    frambolt::refreshStoredEditorStateForScreenClipIfNeeded(context(), clipID);
    m_editor.announceStateChanged();
}

void TimelineEditController::applyTrimRangeToCameraClip(const QUuid& clipID, double sourceDuration,
                                                        double trimStart, double trimEnd,
                                                        bool shouldAutosave)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    frambolt::applyTrimRangeToCameraClip(context(), clipID, sourceDuration, trimStart, trimEnd,
                                         shouldAutosave);
    m_editor.timelineEditDidChange();
}

// An audio trim is given as a start on the timeline, a length and an offset into the source, not
// as the start and end pair that the screen and camera trims take.
void TimelineEditController::applyTimelineTrimToAudioClip(const QUuid& clipID,
                                                          double sourceDuration, double startTime,
                                                          double duration, double sourceStartOffset,
                                                          bool shouldAutosave)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    frambolt::applyTimelineTrimToAudioClip(context(), clipID, sourceDuration, startTime, duration,
                                           sourceStartOffset, shouldAutosave);
    m_editor.timelineEditDidChange();
}

bool TimelineEditController::applyTrimRangeToAnnotation(const QUuid& annotationID,
                                                        double timelineDuration, double trimStart,
                                                        double trimEnd, bool shouldAutosave,
                                                        WordlessCaptionTrim wordless)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const bool applied = frambolt::applyTrimRangeToAnnotation(
        context(), annotationID, timelineDuration, trimStart, trimEnd, shouldAutosave, wordless);
    // Announced whether or not the trim was applied; only the return value tells the caller which
    // it was.
    m_editor.timelineEditDidChange();
    return applied;
}

// The insertion index counts the slots of the list with the clip still in it, from 0 to the number
// of clips. An unknown id returns before anything is changed.
void TimelineEditController::moveScreenLayerClipToInsertionIndex(const QUuid& clipID,
                                                                 int insertionIndex)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::vector<TimelineClip> clips;
    // The clips are copied because the reordering moves and erases elements, which must not touch
    // the current timeline before it is committed.
    for (const TimelineClip* clip : currentScreenTrackClips(m_editor.state().editorTimeline))
        clips.push_back(*clip);
    const auto found = std::ranges::find(clips, clipID, &TimelineClip::id);
    if (found == clips.end())
        return;
    const int s = int(found - clips.begin());
    // Out of range slots go to the nearest end: with four clips, -2 becomes 0 and 9 becomes 4.
    int d = std::clamp(insertionIndex, 0, int(clips.size()));
    // Taking the clip out shifts every later slot down by one. In A B C D, moving B (s = 1) to
    // slot 3 makes d = 2: without B the list is A C D, and inserting at 2 gives A C B D.
    if (s < d)
        --d;
    // Both slots beside the clip end here: for s = 1, slot 1 stays 1 and slot 2 drops to 1.
    // Returning before the undo entry keeps an empty step out of the history.
    if (d == s)
        return;
    const EditorChangeScope scope(m_editor);
    const TimelineEditingContext::SelectionWrite selectionWrite(context());
    // Must come before applyScreenTrackClips, or undo would record the new order.
    pushTimelineUndoEntry(context());
    // Moved out before the erase, which destroys the element. The list is then one shorter, and d
    // is at most its new size, so inserting at the end is valid.
    TimelineClip moved = std::move(clips[std::size_t(s)]);
    clips.erase(clips.begin() + s);
    clips.insert(clips.begin() + d, std::move(moved));
    ScreenTrackCommitOptions options;
    // The reordering above changes only positions in the vector and leaves each clip's own fields
    // alone, so laying the clips out anew is left to this commit.
    options.normalize = true;
    applyScreenTrackClips(context(), std::move(clips), options);
    m_editor.timelineContext().state().selection.selectedScreenClipID = clipID;
    // Runs after the new order and the selection are in place, so the media follow the finished
    // state.
    context().services().synchronizeScreenMedia(true);
    m_editor.timelineEditDidChange();
}

} // namespace frambolt
