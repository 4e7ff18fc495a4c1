#pragma once

// The zoom keyframes of a screen segment's look as every reader of a look expects them:
// clamped, ordered, and converted from the older single-zoom fields. The conversion runs once,
// where looks enter the editor (a project loaded, a session opened, content replaced, a layer
// pasted); nothing that edits, previews or exports a look converts again.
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

// A project's zoom converted where it enters: every screen clip's own look (migrateClipZoom),
// and the project's look, which every screen clip without a look of its own is drawn with. The
// older single zoom of the project's look becomes one keyframe placed for the first such clip
// (for `fallbackReferenceDuration` when there is none); a clip for which it would fall
// elsewhere gets that look, converted for its own reference duration, as its own, so every
// clip keeps the zoom it was drawn with. Keyframes the project's look holds already are only
// ordered and clamped (each clip clamps their times to its own duration when drawn). Returns
// whether anything changed.
bool migrateProjectZoom(ZelEditorState& projectLook, TimelineProject& timeline,
                        double fallbackReferenceDuration);

} // namespace frambolt
