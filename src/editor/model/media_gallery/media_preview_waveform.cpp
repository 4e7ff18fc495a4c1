/*
 * Reduces a file's levels to one value from 0 to 1 per bucket, then places one bar for each level
 * it is handed, real or placeholder, and keeps nothing between calls.
 */
#include "editor/model/media_gallery/media_preview_waveform.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

std::vector<float> mediaGalleryPreviewWaveformLevels(std::span<const float> levels, int targetCount)
{
    const auto n = std::int64_t(levels.size());
    if (n == 0 || targetCount < 1)
        return {};
    const std::int64_t buckets = std::max(targetCount, 12);
    std::vector<float> out;
    out.reserve(std::size_t(buckets));
    for (std::int64_t i = 0; i < buckets; ++i) {
        const auto start = std::clamp<std::int64_t>(
            std::int64_t(std::floor(double(i) / double(buckets) * double(n))), 0, n - 1);
        // Each bucket holds at least one level, so the mean never divides by zero. With 3 levels
        // and 12 buckets, buckets 0 to 3 all read level 0; with 100 levels, bucket 0 reads 0 to 8
        // and bucket 1 reads 8 to 16.
        const auto end = std::min<std::int64_t>(
            std::max<std::int64_t>(
                std::int64_t(std::ceil(double(i + 1) / double(buckets) * double(n))), start + 1),
            n);
        float peak = 0;
        float sum = 0;
        for (std::int64_t k = start; k < end; ++k) {
            peak = std::max(peak, levels[std::size_t(k)]);
            sum += levels[std::size_t(k)];
        }
        const float mean = sum / float(end - start);
        // A not-a-number level is passed over by the peak but spoils the mean; std::max then keeps
        // its first argument, so the order of the two matters. Levels 1, 0, 0, 0 give 0.82, a
        // steady 0.5 gives its mean of 0.5.
        const float value = std::max(0.82f * peak, mean);
        out.push_back(std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f));
    }
    return out;
}

std::span<const float> mediaGalleryPreviewPlaceholderLevels()
{
    static constexpr float levels[] = {0.16f, 0.28f, 0.44f, 0.58f, 0.42f, 0.32f, 0.22f, 0.18f,
                                       0.26f, 0.40f, 0.62f, 0.78f, 0.56f, 0.34f, 0.20f, 0.14f,
                                       0.18f, 0.24f, 0.38f, 0.54f, 0.66f, 0.48f, 0.30f, 0.20f};
    return levels;
}

MediaPreviewWaveformLayout mediaGalleryPreviewWaveformLayout(std::span<const float> levels,
                                                             double width, double height,
                                                             double progress)
{
    MediaPreviewWaveformLayout layout;
    const auto n = std::int64_t(levels.size());
    if (n == 0)
        return layout;
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    constexpr double barWidth = 4;
    // A width of 320 with 24 bars gives a gap of 192 / 23, about 8.35, and 16 free at either side.
    // The gap stops at 3, so a narrow canvas is overrun equally at both edges: at width 100 the
    // row is 165 wide and starts at -32.5.
    const double gap =
        n == 1 ? 0
               : std::max((std::max(width - 32, 1.0) - barWidth * double(n)) / double(n - 1), 3.0);
    const double step = gap + barWidth;
    const double x0 = (width - (barWidth * double(n) + gap * double(n - 1))) / 2;
    const double usable = std::max(height - 34, 20.0);
    // Counted in bar indices: 24 bars at progress 0.5 give 11.5, which lights bars 0 to 11.
    const double litUpTo = p * double(std::max<std::int64_t>(n - 1, 1));
    layout.bars.reserve(std::size_t(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const float level = levels[std::size_t(i)];
        const double scale = level < 0.08f ? 0.08 : level >= 1.0f ? 1.0 : double(level);
        // The floor of 16 outweighs the 0.08 scale until the usable height passes 200.
        const double barHeight = std::max(usable * scale, 16.0);
        layout.bars.push_back(
            {QRectF(x0 + step * double(i), height / 2 - barHeight / 2, barWidth, barHeight),
             double(i) <= litUpTo});
    }
    if (p > 0 && p < 1)
        layout.playhead = QRectF(x0 + p * (step * double(n - 1) + barWidth) - 1, 16, 2,
                                 std::max(height - 32, 10.0));
    return layout;
}

} // namespace frambolt
