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

// Where a clip's file is at a timeline time: `lead` seconds further into the clip (what an
// incoming scene transition shows of it early), kept within the clip, at the clip's rate from
// its in-point, never before the file's start. Seeks and the players following the mixed
// sound both map timeline times into files through it.
struct PreviewClipSourceMapping {
    double startTime = 0;         // timeline seconds
    double length = 0;            // timeline seconds the clip plays
    double sourceStartOffset = 0; // file seconds at the clip's start
    double rate = 1;              // file seconds per timeline second
    double lead = 0;

    double sourceTime(double timelineTime) const
    {
        const double local =
            std::clamp(timelineTime - startTime + lead, 0.0, std::max(length, 0.0));
        return std::max(0.0, sourceStartOffset + local * rate);
    }
};

} // namespace frambolt
