/*
 * Supplies the annotation part of the row item drag. `dragStart` captures the annotation's
 * resolved start and length together with the selection to make, and `applyDrag` turns each new
 * translation into a start and writes the range. The captured values stay fixed while the drag
 * runs, so each step is computed from the press and not from the step before.
 */
#include "editor/ui/timeline/tools/annotation_start_drag_tool.h"

#include "editor/editor_read_port.h"
#include "editor/model/timeline/timeline_gestures.h"
#include "project/timeline_queries.h"
#include "editor/timeline/timeline_controller.h"

#include <algorithm>

namespace frambolt {

namespace {

// How near the playhead a screen layer must be to own the dragged annotation (seconds).
constexpr double kAnnotationOwnerLookupTolerance = 1.0 / 240.0;

} // namespace

void AnnotationStartDragTool::addInteraction(TimelineItemInteraction& interaction) const
{
    if (drag())
        interaction.draggedAnnotationID = drag()->itemID;
}

std::optional<RowItemTool::DragStart>
AnnotationStartDragTool::dragStart(const EditorTimelineClipItem& item) const
{
    const auto* target =
        item.selectionTarget ? std::get_if<selection::Annotation>(&*item.selectionTarget) : nullptr;
    if (!target)
        return std::nullopt;
    const EditorViewState& state = m_context.reads.state();
    const auto found =
        std::ranges::find(state.annotations, target->annotationID, &EditorAnnotation::id);
    if (found == state.annotations.end())
        return std::nullopt;
    const AnnotationResolvedTiming timing =
        resolvedAnnotationTiming(*found, m_context.timeline.view().timelineDuration());
    std::optional<QUuid> owner = state.selection.selectedScreenClipID;
    if (!owner)
        owner = state.currentScreenClipID;
    if (!owner) {
        const auto segments = editorScreenClips(state.editorTimeline);
        if (const TimelineClip* clip =
                timelineClipAt(state.playbackTime, segments, kAnnotationOwnerLookupTolerance))
            owner = clip->id;
    }
    DragStart start{TimelineStartDrag{target->annotationID, timing.start, timing.duration},
                    std::nullopt};
    // Without an owner the selection stays empty, but the drag is still returned and runs.
    if (owner)
        start.selection = selection::Annotation{*owner, target->annotationID};
    return start;
}

void AnnotationStartDragTool::applyDrag(const TimelineStartDrag& drag, double q, double trackWidth)
{
    // The floor of 0.1 s keeps the length given to the start computation and to the edit above
    // zero.
    const double total = std::max(m_context.timeline.view().timelineDuration(), 0.1);
    const double start = annotationDragStart(drag, q, trackWidth, total);
    // The end is derived from the new start, which keeps the captured length: a 3 s annotation
    // carried to 2 s is written as 2 to 5 s.
    m_context.timeline.edits().applyTrimRangeToAnnotation(
        drag.itemID, total, start, start + drag.duration, false, WordlessCaptionTrim::refuse);
}

} // namespace frambolt
