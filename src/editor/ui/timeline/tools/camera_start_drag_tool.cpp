/*
 * Supplies the camera part of the row item drag: `dragStart` captures the clip's start and length,
 * and `applyDrag` places that same clip at the start computed for each new translation.
 */
#include "editor/ui/timeline/tools/camera_start_drag_tool.h"

#include "editor/editor_read_port.h"
#include "editor/model/timeline/timeline_gestures.h"
#include "project/timeline_queries.h"
#include "editor/timeline/timeline_controller.h"

#include <algorithm>

namespace frambolt {

void CameraStartDragTool::addInteraction(TimelineItemInteraction& interaction) const
{
    if (drag())
        interaction.draggedCameraClipID = drag()->itemID;
}

std::optional<RowItemTool::DragStart>
CameraStartDragTool::dragStart(const EditorTimelineClipItem& item) const
{
    const auto* target =
        item.selectionTarget ? std::get_if<selection::Camera>(&*item.selectionTarget) : nullptr;
    if (!target)
        return std::nullopt;
    // The item gives only the clip's ID. Start and length come from the timeline's current clips,
    // and an ID no longer among them means no drag.
    const auto clips = editorCameraClips(m_context.reads.state().editorTimeline);
    const auto clip = std::ranges::find(clips, target->clipID, &TimelineClip::id);
    if (clip == clips.end())
        return std::nullopt;
    // The captured length has a floor, and `applyDrag` passes on this value rather than the clip's
    // own, so a clip below the floor is applied with the floor's length.
    return DragStart{TimelineStartDrag{target->clipID, clip->startTime,
                                       std::max(clip->duration, timeline_gesture::kShortestItem)},
                     selection::Camera{target->clipID}};
}

void CameraStartDragTool::applyDrag(const TimelineStartDrag& drag, double q, double trackWidth)
{
    m_context.timeline.edits().applyTimelineRangeToCameraClip(
        drag.itemID,
        cameraDragStart(drag, q, trackWidth, m_context.timeline.view().timelineDuration()),
        drag.duration, false);
}

} // namespace frambolt
