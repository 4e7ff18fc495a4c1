#pragma once

// The timeline questions a frame asks: which screen segment is shown at a time and which
// camera clips belong to it. Only the first track of each kind counts.
//
// Thread contract: pure functions of their arguments.

#include "project/timeline_model.h"

#include <vector>

namespace frambolt {

// Clips of the first screen track longer than 0.01 s, sorted by start (stable).
std::vector<TimelineClip> sortedScreenClips(const TimelineProject& timeline);

// Clips of the first camera track longer than 0.05 s, each moved and shortened into the
// segment that owns it (at least 0.05 s long, segments counted at least 0.1 s long), sorted
// by start; empty without segments.
std::vector<TimelineClip> fittedCameraClips(const TimelineProject& timeline);

// The segment shown at time t (below 0 counts as 0): the last one containing t, else the
// first starting within 1/240 s after t, else the last ending within 1/240 s before t, else
// the last starting before t, else the first. In a gap the segment before it stays on the
// stage. Nothing only without segments.
const TimelineClip* screenClipAtPlayhead(double t, const std::vector<TimelineClip>& segments);

// The segment that owns a clip: the last one containing its start (0.0001 s early counts),
// else the one it overlaps most (ties to the later start), else the last starting before
// it, else the first. Nothing only without segments.
const TimelineClip* owningScreenSegment(const TimelineClip& clip,
                                        const std::vector<TimelineClip>& segments);

} // namespace frambolt
