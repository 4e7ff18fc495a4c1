#pragma once

// Rules the parts of the preview's playback (clock, sync, players, transition player) share.

#include "project/timeline_model.h"
#include "project/timeline_queries.h"

#include <algorithm>

namespace frambolt {

// A scene transition this short or shorter is played as a cut.
inline constexpr double kPreviewTransitionThreshold = 1e-4;
// A player already this close to the wanted time is not sought again.
inline constexpr double kPreviewSeekSkipThreshold = 1.0 / 120.0;

// How long a clip plays in the preview: never less than the least extent of a clip.
inline double previewClipLength(const TimelineClip& clip)
{
    return std::max(clip.duration, kMinimumClipExtent);
}

} // namespace frambolt
