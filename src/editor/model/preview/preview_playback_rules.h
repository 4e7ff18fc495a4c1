#pragma once

// Rules the parts of the preview's playback (clock, sync, players, transition player) share.

#include "editor/model/preview/preview_audio_model.h"
#include "project/file_system.h"
#include "project/timeline_model.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace frambolt {

// A scene transition this short or shorter is played as a cut.
inline constexpr double kPreviewTransitionThreshold = 1e-4;
// A player already this close to the wanted time is not sought again.
inline constexpr double kPreviewSeekSkipThreshold = 1.0 / 120.0;
// How long before a scene transition starts that its incoming clip's player is opened and
// sought (seconds).
inline constexpr double kPreviewPreloadLead = 0.5;
// How long before a cut into a clip that needs a player of its own that player is opened and
// sought (seconds): a clip may start up to a group of pictures (2 s in the app's recordings)
// after a key frame, and decoding from there to its first frame took a loaded machine well
// over a second at 1080p60.
inline constexpr double kPreviewCutPreloadLead = 2.0;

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

// The file a clip plays, as the preview's players are told apart by it.
inline QString previewSourceIdentity(const TimelineClip& clip)
{
    return FileSystem::standardizedFileURL(clip.sourceURL).path();
}

// Whether `next`, starting at `cut` on the timeline, takes its file on from where `previous`
// leaves it: pieces of one recording split apart and left in order (to within the distance
// under which a seek is skipped anyway).
inline bool previewClipContinuesInFile(const PreviewClipSourceMapping& previous,
                                       const PreviewClipSourceMapping& next, double cut)
{
    if (std::abs(previous.startTime + previous.length - cut) > kPlayheadLookupTolerance)
        return false;
    const double leaves =
        previous.sourceStartOffset + std::max(previous.length, 0.0) * previous.rate;
    return std::abs(next.sourceTime(cut) - leaves) <= kPreviewSeekSkipThreshold;
}

// The file time of a clip's timeline times, with no scene transition leading into it.
inline PreviewClipSourceMapping previewClipSourceMapping(const TimelineClip& clip)
{
    return {clip.startTime, previewClipLength(clip), clip.sourceStartOffset,
            clampedPlaybackRate(clip.zoomPlaybackRate), 0};
}

// The clip of `track` that starts where `clip` ends; null when there is none.
inline const TimelineClip* previewClipAtCut(const TimelineClip& clip,
                                            const std::vector<TimelineClip>& track)
{
    const PreviewClipSourceMapping previous = previewClipSourceMapping(clip);
    const double cut = previous.startTime + previous.length;
    for (const TimelineClip& next : track)
        if (next.id != clip.id && std::abs(next.startTime - cut) <= kPlayheadLookupTolerance)
            return &next;
    return nullptr;
}

// Whether `next`, starting where `clip` ends, plays the same file on from where `clip` leaves it.
inline bool previewClipPlaysFileOn(const TimelineClip& clip, const TimelineClip& next)
{
    return previewSourceIdentity(next) == previewSourceIdentity(clip) &&
           previewClipContinuesInFile(previewClipSourceMapping(clip),
                                      previewClipSourceMapping(next), next.startTime);
}

// The clip of `track` that starts where `clip` ends and plays the same file on from where
// `clip` leaves it; null when there is none.
inline const TimelineClip* previewClipContinuingFile(const TimelineClip& clip,
                                                     const std::vector<TimelineClip>& track)
{
    const TimelineClip* next = previewClipAtCut(clip, track);
    return next && previewClipPlaysFileOn(clip, *next) ? next : nullptr;
}

// The clip of `track` that starts where `clip` ends and cannot be played on by the player of
// `clip`: a video of another file, or of the same file that does not take it on from where
// `clip` leaves it (it needs a seek). Its player is opened and sought before the cut. Null
// when there is none or the clip there is no video.
inline const TimelineClip* previewCutIntoAnotherPlayer(const TimelineClip& clip,
                                                       const std::vector<TimelineClip>& track)
{
    const TimelineClip* next = previewClipAtCut(clip, track);
    if (!next || !isPreviewVideoFile(next->sourceURL) || previewClipPlaysFileOn(clip, *next))
        return nullptr;
    return next;
}

} // namespace frambolt
