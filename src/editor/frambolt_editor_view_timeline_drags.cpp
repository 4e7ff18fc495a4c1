// FramboltEditorView: the edit commands of drags on the timeline. The timeline's tools own
// the drags themselves (src/editor/ui/timeline/tools/); a drag is one undo step pushed when
// it begins, steps applied without saving, and one save when it ends.

#include "editor/frambolt_editor_view.h"

#include "editor/camera_clip_range.h"
#include "editor/screen_track_commit.h"
#include "editor/timeline_selection.h"

namespace frambolt {

void FramboltEditorView::beginTimelineDragEdit(
    const std::optional<EditorTimelineSelectionTarget>& target)
{
    const ChangeScope scope(*this);
    if (target)
        frambolt::selectTimelineClip(*m_context, *target, true);
    pushTimelineUndoEntry(*m_context);
    emit stateChanged();
}

void FramboltEditorView::endTimelineDragEdit()
{
    const ChangeScope scope(*this);
    m_context->runSaveChain();
    emit stateChanged();
}

void FramboltEditorView::applyTimelineRangeToCameraClip(const QUuid& clipID, double startTime,
                                                        double duration, bool shouldAutosave)
{
    const ChangeScope scope(*this);
    frambolt::applyTimelineRangeToCameraClip(*m_context, clipID, startTime, duration,
                                             shouldAutosave);
    timelineEditDidChange();
}

} // namespace frambolt
