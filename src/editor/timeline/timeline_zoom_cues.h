#pragma once

// The zoom cue of a screen layer on the timeline: one small round marker per zoom keyframe
// along the bottom edge of the layer's item, where the pointer can select a keyframe or drag
// it in time. Keyframe times are seconds on the layer's zoom reference axis: at clip-local
// time l the layer shows reference time startOffset + playbackRate × l.
//
// Thread contract: pure functions, callable from any thread.

#include "editor/model/timeline/timeline_drag.h"
#include "editor/model/timeline/timeline_support_types.h"
#include "project/timeline_model.h"
#include "project/zel_zoom_keyframe.h"

#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

namespace zoom_cue {
// Layers narrower than this take no pointer on their markers.
inline constexpr double kMinimumLayerWidth = 80;
// The square around a marker that takes the pointer, in points.
inline constexpr double kHitSize = 18;
// A press on a marker that moves further than this (points) drags it; less is a click.
inline constexpr double kDragThreshold = 1.5;
} // namespace zoom_cue

struct TimelineZoomCueMarker {
    QUuid id;                      // the keyframe's
    double localTime = 0;          // seconds into the clip, 0 … clipDuration
    double timelineTime = 0;       // clip start + localTime
    double positionNormalized = 0; // localTime / clipDuration, 0 … 1
    bool isSelected = false;
    bool operator==(const TimelineZoomCueMarker&) const = default;
};

struct TimelineZoomCue {
    std::vector<TimelineZoomCueMarker> markers; // keyframe order
    QUuid clipID;
    double clipDuration = 0.05; // seconds, at least 0.05
    double referenceStartOffset = 0;
    double referenceDuration = 0.05;
    bool operator==(const TimelineZoomCue&) const = default;
};

// Where a marker takes the pointer, in the screen row's coordinates (the item's top at 0).
struct TimelineZoomCueHitRegion {
    QUuid clipID;
    QUuid keyframeID;
    QRectF rect;     // kHitSize square centred on the marker
    QRectF clipRect; // the layer's item: x, 0, width, clip height
    double timelineTime = 0;
    bool operator==(const TimelineZoomCueHitRegion&) const = default;
};

// The markers of a clip with these (migrated) keyframes; none when no keyframe lies within
// 1/240 s of the part of the reference the clip shows. `selectedKeyframeID` marks the
// selected one; pass it only for the clip whose look the editor shows.
std::optional<TimelineZoomCue> timelineZoomCue(const TimelineClip& clip,
                                               const std::vector<ZelZoomKeyframe>& keyframes,
                                               const std::optional<QUuid>& selectedKeyframeID);

// One marker's circle on an item of this size: its diameter and centre relative to the
// item's top-left corner. The drawing and the hit regions share it.
struct TimelineZoomCueMarkerGeometry {
    double diameter = 8;
    QPointF centre;
};
TimelineZoomCueMarkerGeometry timelineZoomCueMarkerGeometry(double itemWidth, double itemHeight,
                                                            double positionNormalized,
                                                            bool selected);

// The hit regions of all markers of the screen row's items, in item order; none while the
// narrowest layer is under kMinimumLayerWidth or no layer has a cue. `screenClips` are the
// clips of the first screen track; `cue` gives a clip's cue.
std::vector<TimelineZoomCueHitRegion> timelineZoomCueHitRegions(
    const std::vector<EditorTimelineClipItem>& items, const std::vector<TimelineClip>& screenClips,
    const std::function<std::optional<TimelineZoomCue>(const TimelineClip&)>& cue,
    double trackWidth, double timelineDuration, double clipHeight);

// The drag of a marker of this clip from its hit region.
TimelineZoomCueDragState timelineZoomCueDragState(const TimelineClip& clip,
                                                  const TimelineZoomCueHitRegion& region);

// The keyframe time for the pointer at `locationX` (screen row points): the pointer is held
// inside the item and mapped onto the part of the reference the clip shows.
double zoomCueDragKeyframeTime(const TimelineZoomCueDragState& drag, double locationX);

} // namespace frambolt
