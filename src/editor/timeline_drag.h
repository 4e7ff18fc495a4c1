#pragma once

// The state of a drag on the timeline or in the inspector, shared by every handle: a trim or
// transition handle remembers which edge it holds and the values the gesture started from, a
// start drag the item it moves. Every step of a gesture is computed from these, so dragging
// out and back gives the starting values again.
//
// Thread contract: main thread only.

#include "editor/timeline_support_types.h"
#include "render/zoom_keyframes.h"

#include <QRectF>

#include <QUuid>

#include <limits>

namespace frambolt {

// A quantised drag position no real drag can equal.
inline constexpr double kNoQuantizedDragPosition = std::numeric_limits<double>::max();

// A drag of a start or end edge, or of an entry or exit transition boundary.
struct TimelineHandleDrag {
    TrimHandle handle = TrimHandle::start;
    double startValue = 0; // seconds or unit fraction, as the handle measures
    double endValue = 0;
    bool operator==(const TimelineHandleDrag&) const = default;
};

// A drag that moves an item's start along the timeline, its length kept.
struct TimelineStartDrag {
    QUuid itemID;
    double initialStart = 0; // seconds
    double duration = 0;     // seconds
    double lastQuantizedTranslationX = kNoQuantizedDragPosition;
    bool operator==(const TimelineStartDrag&) const = default;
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
    bool operator==(const TimelineClipTrimDragState&) const = default;
};

// A screen layer being carried to a new place: the pointer's x on the track and the slot it
// would drop into, counted in the unchanged layer list (k: before layer k; n: after the last).
struct ScreenLayerDragPreviewState {
    QUuid sourceClipID;
    double currentX = 0; // points
    int insertionIndex = 0;
    bool operator==(const ScreenLayerDragPreviewState&) const = default;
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
