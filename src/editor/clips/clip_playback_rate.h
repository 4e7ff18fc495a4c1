#pragma once

// The playback rate of screen and camera clips: a new rate keeps the stretch of source media
// the clip shows (as far as the source reaches from its in-point) and changes its timeline
// length; a screen clip's zoom reference is stored explicitly from then on, so its keyframes
// stay on the same source moments.
//
// Neither operation pushes an undo entry; the inspector's rate control is one per change.
//
// Thread contract: main thread only.

#include "editor/editing_context/timeline_editing_context.h"

#include <QUuid>

namespace frambolt {

// A rate within 0.0001 of the clip's clamped rate, or an unknown clip, changes nothing.
void applyZoomPlaybackRateToScreenClip(TimelineEditingContext& context, const QUuid& clipID,
                                       double playbackRate, bool shouldAutosave);
void applyPlaybackRateToCameraClip(TimelineEditingContext& context, const QUuid& clipID,
                                   double playbackRate, bool shouldAutosave);

} // namespace frambolt
