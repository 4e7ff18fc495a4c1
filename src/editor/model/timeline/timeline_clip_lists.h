#pragma once

// Lists of timeline clips that commits compare before and after a change. Most questions a
// commit asks of them (timing, sources, linked audio) never read a screen clip's look, and
// copying a look copies every annotation in it: those lists hold the clips without it.
//
// Thread contract: pure functions of their arguments.

#include "project/timeline_model.h"

#include <vector>

namespace frambolt {

// Clips longer than 0.01 s, sorted by start (stable). Offline clips are included.
std::vector<TimelineClip> previousTrackClips(const TimelineTrack& track);

// A clip's timing, sources and settings without its look (editorState).
TimelineClip clipWithoutLook(const TimelineClip& clip);

// The clips without their looks, in the given order.
std::vector<TimelineClip> clipsWithoutLooks(const std::vector<TimelineClip>& clips);

// The screen segments (clips longer than 0.01 s, track order) without their looks.
std::vector<TimelineClip> segmentsWithoutLooks(const std::vector<TimelineClip>& clips);
std::vector<TimelineClip> segmentsWithoutLooks(const TimelineProject& timeline);

// The editor's camera clips (longer than 0.05 s, fitted into their segments, by start),
// fitted against `segments` (for instance the segments without their looks).
std::vector<TimelineClip> cameraClipsFittedToSegments(const TimelineProject& timeline,
                                                      const std::vector<TimelineClip>& segments);

} // namespace frambolt
