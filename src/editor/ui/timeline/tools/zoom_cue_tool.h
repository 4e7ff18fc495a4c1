#pragma once

// A press on a zoom cue marker: a release before the pointer moved more than 1.5 points is a
// click (the keyframe selected on the inspector's "Zoom" tab, the playhead on the marker);
// a longer move carries the keyframe along its layer, one undo step for the whole drag, each
// new whole-point pointer position setting its time without saving, one save at the release.

#include "editor/model/timeline/timeline_drag.h"
#include "editor/ui/timeline/tools/timeline_tool.h"

namespace frambolt {

class ZoomCueTool : public TimelineTool {
public:
    explicit ZoomCueTool(TimelineToolContext& context) : m_context(context) {}

    void press(const TimelineCanvasHit& hit, const TimelinePointer& pointer) override;
    void move(const TimelinePointer& pointer) override;
    void release(const TimelinePointer& pointer) override;

    // The running marker drag (none between gestures and during a click).
    const std::optional<TimelineZoomCueDragState>& drag() const { return m_drag; }

private:
    // Begins the drag of the marker (nothing while one runs or its layer is gone).
    void begin(const TimelineZoomCueHitRegion& region);
    // The pointer at `locationX` (screen row points).
    void update(const TimelineZoomCueHitRegion& region, double locationX);
    void end();

    TimelineToolContext& m_context;
    std::optional<TimelineZoomCueHitRegion> m_cue; // the pressed marker
    bool m_didStartDrag = false;
    std::optional<TimelineZoomCueDragState> m_drag;
    double m_lastQuantizedX = kNoQuantizedDragPosition;
};

} // namespace frambolt
