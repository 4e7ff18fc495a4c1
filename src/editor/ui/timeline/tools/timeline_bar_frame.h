#pragma once

// What every part of the timeline bar draws from, computed once per update of the bar: the
// timeline's length, the measured viewport, the zoomed track, the playhead, the rows (only
// the items near the visible part built) and the ruler's ticks.

#include "editor/model/timeline/timeline_view_geometry.h"
#include "editor/timeline/timeline_view_virtualization.h"

#include <vector>

namespace frambolt {

struct TimelineBarFrame {
    double duration = 0.1;    // seconds
    double viewportWidth = 1; // points of track that are visible
    double trackWidth = 1;    // the whole zoomed track
    double scrollOffset = 0;  // the bound offset the rows were built for
    double playbackTime = 0;
    std::vector<EditorTimelineTrackRow> rows;
    TimelineItemInteraction interaction;
    TimelineRulerLayout ruler;

    double playheadX() const
    {
        return duration > 0 ? trackWidth * std::clamp(playbackTime / duration, 0.0, 1.0) : 0.0;
    }
    double timeAt(double trackX) const
    {
        return trackWidth > 0 ? std::clamp(trackX, 0.0, trackWidth) / trackWidth * duration : 0.0;
    }
};

} // namespace frambolt
