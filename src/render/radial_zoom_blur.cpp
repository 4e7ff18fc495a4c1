// The zoom stage of the motion blur: every pixel averages equally spaced taps along the
// straight line from its centre towards the zoom centre. The streak covers the same fraction
// of that distance everywhere and reaches `amount` pixels at the farthest corner; a pixel
// takes one tap per pixel of streak plus one, at most 16, and reads each tap from the pixel
// the point falls in (edge pixels repeat beyond the image).
//
// Along one row of the result, pixels with the same tap count read tap i from one source row,
// at columns that follow x with a slope just under one: runs of contiguous pixels with a
// one-pixel step between them. So each tap is added to the row's sums run by run.

#include "render/blur_lanes.h"
#include "render/motion_blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace frambolt {

namespace {

using blur::PixelRun;

constexpr int kMaxZoomTaps = 16;

struct TapSegment {
    int from;
    int end;
    int taps;
};

// The pieces of row y with one tap count, left to right. The count is 1 + the number of
// m in 0…14 with streak length > m, and each such condition holds outside an interval of x
// about the centre; the intervals grow with m.
std::vector<TapSegment>& tapSegments(int y, int width, QPointF center, double reach,
                                     std::vector<TapSegment>& segments)
{
    constexpr int kLevels = kMaxZoomTaps - 1;
    const double dy = center.y() - (y + 0.5);
    // Where empty, an interval sits at the column nearest the centre so the set stays nested.
    const int middle = std::clamp(static_cast<int>(std::floor(center.x())), 0, width - 1);
    std::array<int, kLevels> low{};
    std::array<int, kLevels> high{};
    for (int m = 0; m < kLevels; ++m) {
        // Streak length ≤ m ⟺ (x + 0.5 − cx)² ≤ (m ÷ reach)² − dy².
        const double bound = (m / reach) * (m / reach) - dy * dy;
        int lo = middle;
        int hi = middle;
        if (bound >= 0) {
            const double r = std::sqrt(bound);
            lo = std::clamp(static_cast<int>(std::ceil(center.x() - 0.5 - r)), 0, width);
            hi = std::clamp(static_cast<int>(std::floor(center.x() - 0.5 + r)) + 1, 0, width);
            if (lo >= hi)
                lo = hi = middle;
        }
        if (m > 0) {
            lo = std::min(lo, low[m - 1]);
            hi = std::max(hi, high[m - 1]);
        }
        low[m] = lo;
        high[m] = hi;
    }
    segments.clear();
    const auto add = [&segments](int from, int end, int taps) {
        if (end > from)
            segments.push_back({from, end, taps});
    };
    add(0, low[kLevels - 1], kMaxZoomTaps);
    for (int m = kLevels - 2; m >= 0; --m)
        add(low[m + 1], low[m], m + 2);
    add(low[0], high[0], 1);
    for (int m = 0; m + 1 < kLevels; ++m)
        add(high[m], high[m + 1], m + 2);
    add(high[kLevels - 1], width, kMaxZoomTaps);
    return segments;
}

// sums[x − from] += row[clamp(floor((x + 0.5)(1 − f) + cx · f), 0, width − 1)] for x in
// [from, end). The column is x + k with k = floor(c0 − f · x), c0 = 0.5(1 − f) + cx · f, which
// steps down by one every 1 ÷ f pixels.
void addTap(std::uint16_t* sums, const std::uint32_t* row, int width, int from, int end, double f,
            double cx)
{
    const double c0 = 0.5 * (1 - f) + cx * f;
    int x = from;
    while (x < end) {
        const int k = static_cast<int>(std::floor(c0 - f * x));
        int runEnd = end;
        if (f > 0) {
            // Last x with floor(c0 − f · x) ≥ k.
            const double last = std::floor((c0 - k) / f);
            if (last < end)
                runEnd = std::max(x + 1, static_cast<int>(last) + 1);
        }
        // Within the run the column is x + k; clamp to the image's edges.
        const int inside = std::clamp(-k, x, runEnd);
        const int beyond = std::clamp(width - k, inside, runEnd);
        std::uint16_t* lanes = sums + 4 * (x - from);
        blur::addPixels(lanes, {row, true}, inside - x);
        blur::addPixels(lanes + 4 * (inside - x), {row + inside + k, false}, beyond - inside);
        blur::addPixels(lanes + 4 * (beyond - x), {row + width - 1, true}, runEnd - beyond);
        x = runEnd;
    }
}

} // namespace

QImage radialZoomBlur(const QImage& image, QPointF center, double amount)
{
    if (image.isNull() || !(amount > 0))
        return image;
    const QImage src = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width();
    const int h = src.height();
    QImage dst(src.size(), QImage::Format_ARGB32_Premultiplied);
    double farthest = 0;
    for (const QPointF corner : {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)})
        farthest = std::max(farthest, std::hypot(corner.x() - center.x(), corner.y() - center.y()));
    // Fraction of the way to the centre covered by the streak.
    const double reach = farthest > 0 ? std::min(amount / farthest, 1.0) : 0.0;
    if (!(reach > 0))
        return src;
    const qsizetype srcStride = src.bytesPerLine() / 4;
    const qsizetype dstStride = dst.bytesPerLine() / 4;
    const auto* in = reinterpret_cast<const std::uint32_t*>(src.constBits());
    auto* out = reinterpret_cast<std::uint32_t*>(dst.bits());

    thread_local std::vector<std::uint16_t> sums;
    thread_local std::vector<TapSegment> segments;
    sums.resize(4 * static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        const double dy = center.y() - (y + 0.5);
        std::uint32_t* outRow = out + y * dstStride;
        for (const TapSegment& segment : tapSegments(y, w, center, reach, segments)) {
            const int count = segment.end - segment.from;
            if (segment.taps == 1) {
                std::copy_n(in + y * srcStride + segment.from, count, outRow + segment.from);
                continue;
            }
            const double step = reach / (segment.taps - 1);
            // Tap 0 is the pixel itself.
            blur::setPixels(sums.data(), {in + y * srcStride + segment.from, false}, count);
            for (int i = 1; i < segment.taps; ++i) {
                const double f = step * i;
                const int sy = std::clamp(static_cast<int>(y + 0.5 + dy * f), 0, h - 1);
                addTap(sums.data(), in + sy * srcStride, w, segment.from, segment.end, f,
                       center.x());
            }
            blur::averagePixels(sums.data(), outRow + segment.from, count,
                                blur::Divider(segment.taps));
        }
    }
    return dst;
}

} // namespace frambolt
