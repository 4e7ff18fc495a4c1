/*
 * Runs the press, move and release shared by the item rows. The item is found from the row and x
 * of the press, a long enough horizontal move asks `dragStart` whether it can be carried, and
 * further moves reach `applyDrag` through `updateDrag`. `m_drag` holds the running drag, and the
 * edit opened when it is set is closed in `endDrag`.
 */
#include "editor/ui/timeline/tools/row_item_tool.h"

#include "editor/model/timeline/timeline_gestures.h"
#include "editor/ui/timeline/tools/timeline_bar_frame.h"
#include "editor/ui/timeline/tools/timeline_hover_tool.h"
#include "editor/timeline/timeline_controller.h"

#include <cmath>

namespace frambolt {

void RowItemTool::press(const TimelineCanvasHit& hit, const TimelinePointer& pointer)
{
    m_rowIndex = hit.rowIndex;
    m_pressX = pointer.location.x();
    m_item = m_context.rowItemAt(m_rowIndex, m_pressX);
    m_context.hover.setHoveredClip(m_item ? std::optional(m_item->id) : std::nullopt);
}

void RowItemTool::move(const TimelinePointer& pointer)
{
    if (m_drag) {
        updateDrag(pointer.translation.x());
        return;
    }
    // Until the drag begins the item stays under the press; once it runs it carries its item.
    m_item = m_context.rowItemAt(m_rowIndex, m_pressX);
    m_context.hover.setHoveredClip(m_item ? std::optional(m_item->id) : std::nullopt);
    if (!m_item || std::abs(pointer.translation.x()) < timeline_gesture::kStartDragThreshold)
        return;
    beginDragIfNeeded(*m_item);
    // The move that starts the drag also applies its translation, so the item catches up at once:
    // pressed at 100 and now at 105, it is carried by 5 points.
    updateDrag(pointer.translation.x());
}

void RowItemTool::release(const TimelinePointer& pointer)
{
    const QPointF t = pointer.translation;
    // Only the final distance decides on a click, so a drag brought back within the slop also
    // selects the item found under the press before it ends.
    const auto item = m_context.rowItemAt(m_rowIndex, m_pressX);
    if (!item)
        m_context.hover.setHoveredClip(std::nullopt);
    else if (std::abs(t.x()) < timeline_gesture::kClickSlop &&
             std::abs(t.y()) < timeline_gesture::kClickSlop)
        m_context.timeline.view().selectTimelineClip(item->selectionTarget, true);
    endDrag();
    m_item.reset();
}

void RowItemTool::beginDragIfNeeded(const EditorTimelineClipItem& item)
{
    if (m_drag)
        return;
    const std::optional<DragStart> start = dragStart(item);
    if (!start)
        return;
    // Set before the edit opens and the change is reported, so a reader of `drag()` already sees
    // the drag.
    m_drag = start->drag;
    m_context.timeline.edits().beginTimelineDragEdit(start->selection);
    m_context.changed();
}

void RowItemTool::updateDrag(double translationX)
{
    if (!m_drag)
        return;
    const double q = quantizedDragTranslation(translationX);
    if (!isNewQuantizedDragTranslation(q, m_drag->lastQuantizedTranslationX))
        return;
    // Remembered in the drag itself, so the next drag does not inherit it.
    m_drag->lastQuantizedTranslationX = q;
    applyDrag(*m_drag, q, m_context.frame.trackWidth);
}

void RowItemTool::endDrag()
{
    if (!m_drag)
        return;
    m_drag.reset();
    m_context.timeline.edits().endTimelineDragEdit();
    m_context.changed();
}

} // namespace frambolt
