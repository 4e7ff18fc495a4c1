/*
 * Tells a click on the screen row from a drag that carries a layer. `press` resets the gesture and
 * runs `move` once; `move` settles which layer is carried, notes when the drag becomes a reorder
 * and refreshes the preview; `release` then either selects a layer or moves the carried one, and
 * clears the state.
 */
#include "editor/ui/timeline/tools/layer_reorder_tool.h"

#include "editor/model/timeline/timeline_screen_row.h"
#include "editor/ui/timeline/tools/timeline_bar_frame.h"
#include "editor/timeline/timeline_controller.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

// Looks the row up on each call, so the clips come from the frame's current rows and not from a
// copy made at the press. The stored index must lie within those rows.
const EditorTimelineTrackRow& LayerReorderTool::row() const
{
    return m_context.frame.rows[std::size_t(m_rowIndex)];
}

void LayerReorderTool::setPreview(const std::optional<ScreenLayerDragPreviewState>& preview)
{
    // An unchanged layer, x and slot cause no redraw notice.
    if (m_preview == preview)
        return;
    m_preview = preview;
    m_context.changed();
}

void LayerReorderTool::press(const TimelineCanvasHit& hit, const TimelinePointer& pointer)
{
    m_rowIndex = hit.rowIndex;
    m_press = pointer.location;
    m_source.reset();
    m_didTriggerReorder = false;
    move(pointer);
}

void LayerReorderTool::move(const TimelinePointer& pointer)
{
    const TimelineBarFrame& frame = m_context.frame;
    const double w = frame.trackWidth;
    const QPointF t = pointer.translation;
    // The layer is searched at the press x, not under the moving pointer, and is kept once found.
    // While none is found, each move tries again.
    if (!m_source)
        m_source = screenLayerClipAt(row().clips, m_press.x(), w, frame.duration);
    if (!m_source) {
        setPreview(std::nullopt);
        return;
    }
    // Stays set until the release, so bringing the pointer back to the press does not turn the
    // drag into a click.
    if (isScreenLayerReorderTranslation(t.x(), t.y()))
        m_didTriggerReorder = true;
    if (!m_didTriggerReorder) {
        setPreview(std::nullopt);
        return;
    }
    // On a 400-point track, 450 becomes 400 and -20 becomes 0. The upper bound is at least 1
    // because `std::clamp` needs ordered bounds.
    const double x = std::clamp(pointer.location.x(), 0.0, std::max(w, 1.0));
    // When the reorder rule gives no slot, the marker falls back to the insertion index at x. The
    // release has no such fallback and then moves nothing.
    const int slot =
        screenLayerReorderInsertionIndex(row().clips, *m_source, x, t.x(), w, frame.duration)
            .value_or(screenLayerInsertionIndex(row().clips, x, w, frame.duration));
    setPreview(ScreenLayerDragPreviewState{*m_source, x, slot});
}

void LayerReorderTool::release(const TimelinePointer& pointer)
{
    const TimelineBarFrame& frame = m_context.frame;
    const double w = frame.trackWidth;
    const QPointF t = pointer.translation;
    // A translation can be past the click slop and still not count as a reorder; the release then
    // changes neither selection nor order.
    const bool click =
        std::abs(t.x()) <= screen_row::kClickSlop && std::abs(t.y()) <= screen_row::kClickSlop;
    if (!m_didTriggerReorder && !isScreenLayerReorderTranslation(t.x(), t.y())) {
        if (click) {
            if (const auto clip =
                    screenLayerClipAt(row().clips, pointer.location.x(), w, frame.duration))
                m_context.timeline.view().selectTimelineClip(selection::Screen{*clip}, true);
        }
    } else {
        const std::optional<QUuid> source =
            m_source ? m_source : screenLayerClipAt(row().clips, m_press.x(), w, frame.duration);
        const std::optional<int> slot =
            source ? screenLayerReorderInsertionIndex(row().clips, *source, pointer.location.x(),
                                                      t.x(), w, frame.duration)
                   : std::nullopt;
        // The preview goes first because its slot is counted in the old layer order, which the
        // move below changes.
        setPreview(std::nullopt);
        if (slot)
            m_context.timeline.edits().moveScreenLayerClipToInsertionIndex(*source, *slot);
    }
    setPreview(std::nullopt);
    m_source.reset();
    m_didTriggerReorder = false;
}

} // namespace frambolt
