#pragma once

// The bars of the library preview's sound waveform: a file's waveform levels bucketed for
// display, the placeholder drawn while none is ready, and how the bars light up with the
// playback position.
//
// Thread contract: pure functions.

#include <QRectF>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace frambolt {

// `targetCount` buckets (raised to at least 12; none below 1 or without levels), each the
// larger of 0.82 × its peak and its mean, within 0 … 1. A bucket runs from
// floor(i / T × n) to ceil((i + 1) / T × n), so neighbours may share a level.
std::vector<float> mediaGalleryPreviewWaveformLevels(std::span<const float> levels,
                                                     int targetCount);
// The 24 levels shown while a file's waveform loads or cannot be read.
std::span<const float> mediaGalleryPreviewPlaceholderLevels();

// Where the bars of `levelCount` levels stand in a canvas of `width` × `height` at playback
// progress `progress` (0 … 1).
struct MediaPreviewWaveformBar {
    QRectF rect;
    bool lit = false; // at or before the playback position (the first bar always)
};
struct MediaPreviewWaveformLayout {
    std::vector<MediaPreviewWaveformBar> bars;
    std::optional<QRectF> playhead; // strictly between the start and the end only
};
MediaPreviewWaveformLayout mediaGalleryPreviewWaveformLayout(std::span<const float> levels,
                                                             double width, double height,
                                                             double progress);

} // namespace frambolt
