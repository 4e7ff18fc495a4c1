// TimelineEditController: the edit commands of drags on the timeline. The timeline's tools own
// the drags themselves (src/editor/ui/timeline/tools/); a drag is one undo step pushed when
// it begins, steps applied without saving, and one save when it ends.

#include "editor/timeline/timeline_edit_controller.h"

#include "editor/clips/camera_clip_range.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/editing_context/timeline_selection.h"
#include "core/main_thread_check.h"

namespace frambolt {

void TimelineEditController::beginTimelineDragEdit(
    const std::optional<EditorTimelineSelectionTarget>& target)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    if (target)
        frambolt::selectTimelineClip(context(), *target, true);
    pushTimelineUndoEntry(context());
    m_editor.announceStateChanged();
}

void TimelineEditController::endTimelineDragEdit()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    context().runSaveChain();
    m_editor.announceStateChanged();
}

void TimelineEditController::applyTimelineRangeToCameraClip(const QUuid& clipID, double startTime,
                                                            double duration, bool shouldAutosave)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    frambolt::applyTimelineRangeToCameraClip(context(), clipID, startTime, duration,
                                             shouldAutosave);
    m_editor.timelineEditDidChange();
}

} // namespace frambolt
