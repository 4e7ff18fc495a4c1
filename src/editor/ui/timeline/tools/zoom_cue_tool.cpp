/*
 * Tells a click on a zoom cue marker from a drag and turns the drag into keyframe times. The press
 * only stores the marker; the first move past the threshold runs begin() and update() together,
 * and the release runs end() or selects the marker. m_didStartDrag says the threshold was passed,
 * while m_drag says an edit is open, which needs the marker's clip to be found.
 */
#include "editor/ui/timeline/tools/zoom_cue_tool.h"

#include "editor/editor_read_port.h"
#include "editor/ui/timeline/tools/timeline_hover_tool.h"
#include "project/timeline_queries.h"
#include "editor/timeline/timeline_controller.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kZoomCueQuantizedTolerance = 0.0001;

} // namespace

void ZoomCueTool::press(const TimelineCanvasHit& hit, const TimelinePointer&)
{
    m_cue = hit.zoomCue;
    m_didStartDrag = false;
}

void ZoomCueTool::move(const TimelinePointer& pointer)
{
    if (!m_cue)
        return;
    if (!m_didStartDrag) {
        const QPointF t = pointer.translation;
        // Each axis is tested alone: at 1.5 points, a move of (1.4, 1.4) is still a click.
        if (std::abs(t.x()) <= zoom_cue::kDragThreshold &&
            std::abs(t.y()) <= zoom_cue::kDragThreshold)
            return;
        // Stays set even if begin() finds no clip, so the release is not taken for a click.
        m_didStartDrag = true;
        begin(*m_cue);
    }
    update(*m_cue, pointer.location.x());
}

void ZoomCueTool::release(const TimelinePointer&)
{
    if (m_didStartDrag) {
        end();
    } else if (m_cue) {
        m_context.timeline.zoomCues().selectZoomCueMarker(m_cue->clipID, m_cue->keyframeID,
                                                          m_cue->timelineTime, true);
        m_context.hover.setHoveredZoomCueMarker(std::nullopt);
    }
    m_cue.reset();
    m_didStartDrag = false;
}

void ZoomCueTool::begin(const TimelineZoomCueHitRegion& region)
{
    if (m_drag)
        return;
    const std::vector<TimelineClip> clips = screenSegments(m_context.reads.state().editorTimeline);
    const auto clip = std::ranges::find(clips, region.clipID, &TimelineClip::id);
    if (clip == clips.end())
        return;
    const auto scope = m_context.timeline.holdChangeNotice();
    m_context.timeline.zoomCues().beginZoomKeyframeDragEdit(region.clipID, region.keyframeID,
                                                            region.timelineTime);
    m_drag = timelineZoomCueDragState(*clip, region);
    m_lastQuantizedX = kNoQuantizedDragPosition;
    m_context.hover.setHoveredZoomCueMarker(region.keyframeID);
    m_context.changed();
}

void ZoomCueTool::update(const TimelineZoomCueHitRegion& region, double locationX)
{
    if (!m_drag || m_drag->clipID != region.clipID || m_drag->keyframeID != region.keyframeID)
        return;
    const QRectF& item = region.clipRect;
    const double x = std::clamp(locationX, item.left(), std::max(item.right(), item.left()));
    // Rounding only filters repeats; the time comes from the unrounded x. After 100.4, a move to
    // 100.3 is skipped, and 100.6 passes as 101.
    const double q = std::round(x); // halves away from zero
    if (std::abs(q - m_lastQuantizedX) <= kZoomCueQuantizedTolerance)
        return;
    m_lastQuantizedX = q;
    m_context.timeline.zoomCues().moveZoomKeyframeDuringDrag(m_drag->keyframeID,
                                                             zoomCueDragKeyframeTime(*m_drag, x));
    m_context.hover.setHoveredZoomCueMarker(m_drag->keyframeID);
}

void ZoomCueTool::end()
{
    if (!m_drag)
        return;
    m_drag.reset();
    m_lastQuantizedX = kNoQuantizedDragPosition;
    m_context.timeline.zoomCues().endZoomKeyframeDragEdit();
    m_context.changed();
}

} // namespace frambolt
