#pragma once

// The values a drag on the timeline starts from: the edge and the item's times an edge trim
// began with, the item a start drag moves, a zoom marker's layer. The timeline's tools own
// them while their gesture runs; every step of a gesture is computed from these and the whole
// translation, so dragging out and back gives the starting values again.
//
// Thread contract: main thread only.

#include "editor/model/timeline/timeline_support_types.h"
#include "render/zoom_keyframes.h"

#include <QRectF>

#include <QUuid>

#include <limits>
#include <optional>

namespace frambolt {

// A quantised drag position no real drag can equal.
inline constexpr double kNoQuantizedDragPosition = std::numeric_limits<double>::max();

// A drag that moves an item's start along the timeline, its length kept.
struct TimelineStartDrag {
    QUuid itemID;
    double initialStart = 0; // seconds
    double duration = 0;     // seconds
    double lastQuantizedTranslationX = kNoQuantizedDragPosition;
    bool operator==(const TimelineStartDrag&) const = default;
};

// A screen segment's span on the timeline (seconds).
struct TimelineSegmentSpan {
    double start = 0;
    double end = 0;
    bool operator==(const TimelineSegmentSpan&) const = default;
};

// An edge trim of a camera clip, standalone audio clip or annotation on the timeline: what it
// trims, the edge, and the values the drag began with.
struct TimelineClipTrimDragState {
    TimelineTrimTarget target;
    TrimHandle handle = TrimHandle::end;
    double originalStartTime = 0;         // seconds
    double originalDuration = 0;          // seconds
    double originalSourceStartOffset = 0; // seconds; 0 for annotations
    double sourceDuration = 0;            // seconds; read by audio trims only
    double timelineDurationSnapshot = 0;  // the timeline's length when the drag began
    // An annotation's owner segment, where the timeline shows it: its trimmed range stays
    // inside, so that what the drag stores is what the row draws.
    std::optional<TimelineSegmentSpan> ownerSegment;
    bool operator==(const TimelineClipTrimDragState&) const = default;
};

// A zoom keyframe's marker carried along its screen layer: the layer's item when the drag
// began (screen row points) and how the layer's time maps onto its zoom reference.
struct TimelineZoomCueDragState {
    QUuid clipID;
    QUuid keyframeID;
    QRectF clipRect;
    double clipDuration = 0.05; // seconds, at least 0.05
    ScreenClipZoomReferenceTiming reference;
    bool operator==(const TimelineZoomCueDragState&) const = default;
};

} // namespace frambolt
