#pragma once

// The frame rate of a video export as one exact rational number of frames per second. Frame
// `i` starts at exactly i × denominator / numerator seconds; every stage of an export (frame
// planning, the render loop, the encoder and the sound fed beside it) takes its frame times
// from frameTime() so that none of them can drift from another.
//
// Value type; pure functions, callable from any thread.

#include "core/media_time.h"

#include <cstdint>

namespace frambolt {

struct ExportFrameRate {
    int32_t numerator = 30;  // frames …
    int32_t denominator = 1; // … per this many seconds

    // Whole frames per second; anything below 1 counts as 1.
    static ExportFrameRate perSecond(int framesPerSecond);

    // Start of frame `index`, exact, in the timescale `numerator`.
    MediaTime frameTime(int64_t index) const;
    // The frame showing at `time` (floor), 0 before the start.
    int64_t frameIndex(const MediaTime& time) const;
    // The timescale that holds every frame start exactly: the export's frame grid.
    int32_t timescale() const { return numerator; }
    // For bit-rate rules, durations of a frame in seconds and logs; never for frame times.
    double framesPerSecond() const { return double(numerator) / double(denominator); }
    // Sound frames at `sampleRate` from the start to the start of video frame `videoFrame`,
    // rounded to the nearest.
    int64_t soundFramesUntil(int64_t videoFrame, int sampleRate) const;

    bool operator==(const ExportFrameRate&) const = default;
};

} // namespace frambolt
