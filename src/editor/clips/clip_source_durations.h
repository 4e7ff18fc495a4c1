#pragma once

// How long a clip's source media is, and how the timeline length of a screen or camera clip
// follows from the stretch of source it shows and its playback rate. Trims, rate changes and
// placed media all measure clips with these.
//
// Thread contract: main thread only; media durations are read through MediaProbe's cache.

#include "project/timeline_model.h"

#include <QUrl>

namespace frambolt {

// Least source length at a rate: 0.05 × clamped rate (never below 0.0001).
double minimumSourceDuration(double playbackRate);
// max(0.05, source length ÷ clamped rate); a negative or NaN length gives 0.05.
double screenClipTimelineDuration(double sourceDuration, double playbackRate);
// Clamped rate × max(duration, 0.05).
double screenClipSourceDuration(const TimelineClip& clip);

// The length of a file placed as a screen clip: a movie's duration (at least 0.1 s), 2 s for
// anything else.
double mediaDurationForScreenClip(const QUrl& url);
// Source lengths, the upper bounds of a trim; never shorter than what the clip shows.
double sourceDurationForTrim(const TimelineClip& clip);
double sourceDurationForCameraClip(const TimelineClip& clip);
double sourceDurationForAudioClip(const TimelineClip& clip);

} // namespace frambolt
