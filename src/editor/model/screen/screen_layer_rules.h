#pragma once

// Rules of the screen layer pane that need no widget: the tabs it offers, when "Apply to all
// layers" has something to copy to, and how the intro and outro moments of the transition
// range become the segment's stored fractions.
//
// Thread contract: pure functions, callable from any thread.

#include "project/timeline_model.h"
#include "render/editor_options.h"

#include <optional>
#include <vector>

namespace frambolt {

// Layout, Zoom and Cursor; Audio last when the selected clip's media carries sound.
std::vector<ScreenLayerInspectorTab> availableScreenInspectorTabs(bool selectedClipHasAudio);

// Two or more segments (clips of the first screen track longer than 0.01 s).
bool canApplyStyleToAllScreenLayers(const TimelineProject& timeline);

// The stored intro and outro starts, fractions of the clip's duration; absent at their
// defaults (intro 0, outro one animation duration before the end).
struct ScreenLayerTransitionRange {
    std::optional<double> inStartNormalized;
    std::optional<double> outStartNormalized;
    bool operator==(const ScreenLayerTransitionRange&) const = default;
};

// The moments a range control reports, in seconds from the clip's start, as stored: the clip
// counts at least 0.05 s; the intro is clamped into the clip (negative or not a number: 0);
// the outro is at least the intro (not a number: the intro) and at most the clip's end.
// `animationDuration` is the look's stored one (absent: the layer default), clamped into the
// clip.
ScreenLayerTransitionRange screenLayerTransitionRange(double clipDuration,
                                                      std::optional<double> animationDuration,
                                                      double inStart, double outStart);

} // namespace frambolt
