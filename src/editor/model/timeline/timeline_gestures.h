#pragma once

// The rules of mouse gestures on the timeline's rows, apart from any widget: pointer
// thresholds and whole-point quantisation, which item of a row a press picks, where an edge
// trim handle sits and the times an edge trim or a start drag gives for a translation. Every
// step of a gesture is computed from the values it started from and the whole translation.
//
// Thread contract: pure functions of their arguments.

#include "editor/model/timeline/timeline_drag.h"
#include "editor/model/timeline/timeline_support_types.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace frambolt {

namespace timeline_gesture {
// A press that moves less than this both ways is a click.
inline constexpr double kClickSlop = 3;
// Start drags begin once the horizontal move reaches this.
inline constexpr double kStartDragThreshold = 3;
// Items narrower than this show no trim handle.
inline constexpr double kMinimumTrimHandleClipWidth = 50;
// The square a trim handle takes the pointer in.
inline constexpr double kTrimHandleHitSize = 22;
// Every trimmed or moved item stays at least this long (seconds).
inline constexpr double kShortestItem = 0.05;
} // namespace timeline_gesture

// A translation rounded to whole points, halves away from zero.
double quantizedDragTranslation(double translation);
// Whether a quantised translation differs from the last applied one (nothing applied yet
// counts as different).
bool isNewQuantizedDragTranslation(double quantized, double lastApplied);

// The range an edge trim asks for.
struct TimelineTrimRange {
    double start = 0;
    double end = 0;
    double sourceStartOffset = 0; // audio only
    bool operator==(const TimelineTrimRange&) const = default;
};

// The range a whole-point translation `tx` gives on a track `trackWidth` wide: never shorter
// than 0.05 s, an annotation or audio end never past the timeline length the drag began with,
// a start never before 0 and an audio start never before its source's first sample. An
// annotation with an owner segment stays inside that segment.
TimelineTrimRange timelineTrimRange(const TimelineClipTrimDragState& drag, double tx,
                                    double trackWidth);

// The centre and diameter of an item's trim handle, in the item's row (x from the track's
// start, y from the row's top); none on an item narrower than 50 pt.
struct TimelineTrimHandleGeometry {
    QPointF centre;
    double diameter = 0;
    bool operator==(const TimelineTrimHandleGeometry&) const = default;
};
std::optional<TimelineTrimHandleGeometry>
timelineTrimHandleGeometry(TrimHandle handle, double clipX, double clipWidth, double clipHeight);

// The item a pointer at track x picks among a row's items: the one whose target area's
// centre is nearest; within half a point the shorter, then the earlier, then the smaller ID.
// Annotation items take at least 4 pt, centred on them and kept inside the track; camera and
// audio items at least 3 pt.
std::optional<EditorTimelineClipItem>
timelineRowItemAt(const std::vector<EditorTimelineClipItem>& items, double x, double trackWidth,
                  double timelineDuration, bool annotationRow);

// The start of a dragged annotation after a whole-point translation `q`: inside 0 …
// timeline − its duration.
double annotationDragStart(const TimelineStartDrag& drag, double q, double trackWidth,
                           double timelineDuration);
// The start asked of a dragged camera clip; its segment keeps it in place afterwards.
double cameraDragStart(const TimelineStartDrag& drag, double q, double trackWidth,
                       double timelineDuration);

} // namespace frambolt
