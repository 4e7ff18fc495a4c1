#pragma once

// Drawing of the zoom cue markers over the screen row's items: a small white circle per
// keyframe along the item's bottom edge, brighter once the playhead has reached it, larger
// with an accent ring while selected, raised while hovered.

#include "editor/timeline/timeline_zoom_cues.h"

#include <QPainter>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

struct TimelineZoomCuePaintFrame {
    double trackWidth = 1;
    double timelineDuration = 0.1; // seconds
    double clipHeight = 18;        // the items' drawn height
    double playbackTime = 0;
    std::optional<QUuid> hoveredMarkerID;
};

// How one marker looks.
struct TimelineZoomCueMarkerLook {
    bool selected = false;
    bool hovered = false;
    bool reached = false; // the playhead is at or past the marker
};

void paintTimelineZoomCueMarker(QPainter& painter, QPointF centre,
                                const TimelineZoomCueMarkerLook& look);

// The markers of every item with a cue; the painter's origin is the row's item top at track
// x 0. `cueOf` gives the cue of a screen clip by ID.
void paintTimelineZoomCues(
    QPainter& painter, const std::vector<EditorTimelineClipItem>& items,
    const std::function<std::optional<TimelineZoomCue>(const QUuid& clipID)>& cueOf,
    const TimelineZoomCuePaintFrame& frame);

} // namespace frambolt
