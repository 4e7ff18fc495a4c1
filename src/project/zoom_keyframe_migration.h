#pragma once

// The zoom keyframes of a screen segment's look as every reader of a look expects them:
// clamped, ordered, and converted from the older single-zoom fields. The conversion runs once,
// when a project is loaded (and when a frame snapshot is built from a project held in memory);
// nothing that draws a frame converts again.
//
// Thread contract: pure functions, callable from any thread.

#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "project/zel_zoom_keyframe.h"

#include <optional>
#include <vector>

namespace frambolt {

// Stable sort by time; times within 0.0001 s are ordered by their upper-case UUID strings.
void sortZoomKeyframesByTime(std::vector<ZelZoomKeyframe>& keyframes);

// Every field clamped to its range (times to [0, R] when R is given), an empty timing made
// "easeInOut", then sorted.
std::vector<ZelZoomKeyframe> normalizedZoomKeyframes(std::vector<ZelZoomKeyframe> keyframes,
                                                     std::optional<double> referenceDuration);

// The state's keyframes normalised or, when it has none, one keyframe (with a fresh id) built
// from a non-neutral older single zoom, placed at its transition-in end times the reference
// duration (at least 0.05 s; without one the normalised time counts as seconds).
std::vector<ZelZoomKeyframe> migratedZoomKeyframes(const ZelEditorState& state,
                                                   std::optional<double> referenceDuration);

// The reference duration of a clip's zoom: its stored one, else the clip's duration, each at
// least 0.05 s.
double zoomReferenceDuration(double clipDuration, std::optional<double> storedReferenceDuration);

// The clip with its look's zoom converted for its own reference duration; a clip without a
// look stays as it is. Returns whether anything changed.
bool migrateClipZoom(TimelineClip& clip);

} // namespace frambolt
