#pragma once

// Small timeline helpers of the editor state core.

#include "project/timeline_model.h"

#include <QString>

#include <vector>

namespace frambolt {

// A copy with at least one track of every kind: missing kinds are appended, in the kinds'
// order, as new empty tracks with fresh IDs. Existing tracks (duplicates included) stay as
// they are, in their order.
TimelineProject normalizedEditorTimeline(const TimelineProject& timeline);

// The clips of the first screen track that are longer than 0.01 s, in track order.
std::vector<const TimelineClip*> currentScreenTrackClips(const TimelineProject& timeline);

// The project length: the latest end of those screen clips, at least 0.1 s; with no screen
// clips the baseline duration, at least 0.1 s.
double editorTimelineDuration(const TimelineProject& timeline, double baselineDuration);

// "46%" for 0.456: min(progress, 1) × 100 rounded half away from zero; negative or NaN is 0%.
QString exportProgressPercentText(double exportProgress);

} // namespace frambolt
