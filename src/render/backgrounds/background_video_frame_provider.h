#pragma once

#include "core/media_time.h"

#include <QImage>

#include <functional>
#include <initializer_list>
#include <optional>

namespace frambolt {

// Frames of a looping background video. The owner supplies the decoder as a function from a
// time (timescale 600) to the frame showing then, or nullopt when it cannot be read.
//
// Thread contract: not thread-safe (frame() may remember the fallback frame); one thread at
// a time.
class BackgroundVideoFrameProvider {
public:
    using FrameFunction = std::function<std::optional<QImage>(MediaTime)>;

    // `lengthCandidates`: the file's and its tracks' lengths in seconds; the usable length is
    // the largest finite one above 0.0001 (1 s when there is none). Reads a fallback frame at
    // 0, else at min(length − 0.0001, 0.1).
    BackgroundVideoFrameProvider(std::initializer_list<double> lengthCandidates,
                                 FrameFunction frameAt);

    double durationSeconds() const { return m_durationSeconds; }

    // The frame at `seconds` clamped to the video, trying nearby times (±1/120 s, ±1/30 s,
    // then 0, 0.1 and 0.5 s) when a read fails, else the fallback frame (or nullopt).
    std::optional<QImage> frame(double seconds);

private:
    std::optional<QImage> read(double seconds);

    double m_durationSeconds = 1;
    FrameFunction m_frameAt;
    std::optional<QImage> m_cachedFallbackFrame;
};

} // namespace frambolt
