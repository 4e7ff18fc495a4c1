// The zoom stage of the motion blur: every pixel averages equally spaced taps along the
// straight line from its centre towards the zoom centre. The streak covers the same fraction
// of that distance everywhere and reaches `amount` pixels at the farthest corner; a pixel
// takes one tap per pixel of streak plus one, at most 16, and reads each tap from the pixel
// the point falls in (edge pixels repeat beyond the image).
//
// Along one row of the result, pixels with the same tap count read tap i from one source row,
// at columns that follow x with a slope just under one: runs of contiguous pixels with a
// one-pixel step back between them. So a block of sixteen pixels of one tap is mostly one or
// two plain loads per vector.

#include "render/effects/blur_lanes.h"
#include "render/effects/motion_blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace frambolt {

namespace {

constexpr int kMaxZoomTaps = 16;
// Points this close below a pixel edge, or streaks this close above a whole length, count as
// on it: rounding of the arithmetic then never decides which pixel a tap reads.
constexpr double kEdgeTolerance = 1.0 / 65536;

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
            const double r = std::sqrt(bound) + kEdgeTolerance;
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

// One tap of a segment: tap i of pixel x reads row[clamp(x + k(x), 0, width − 1)], where
// x + k(x) = floor((x + 0.5)(1 − f) + cx · f), so k(x) = floor(c0 − f · x) with
// c0 = 0.5(1 − f) + cx · f. k falls by one every 1 ÷ f pixels; it is kept in 32.32 fixed point.
struct Tap {
    const std::uint32_t* row;
    std::int64_t phase;     // (c0 − f · from) · 2^32, from = the segment's first x
    std::int64_t step;      // f · 2^32
    std::int64_t blockStep; // from the first to the last pixel of a block of the vector code

    int shift(std::int64_t phaseAtX) const { return static_cast<int>(phaseAtX >> 32); }
};

constexpr double kFixedOne = 4294967296.0;
constexpr int kBlockPixels = 16;

Tap makeTap(const std::uint32_t* row, double f, double cx, int from)
{
    const double c0 = 0.5 * (1 - f) + cx * f;
    // The bias puts a point that lies on a pixel edge in exact arithmetic (as with a centre on
    // whole or half pixels) in the pixel after the edge; it dwarfs the drift of the fixed-point
    // steps over any row.
    const std::int64_t bias = std::llround(kEdgeTolerance * kFixedOne);
    const std::int64_t step = std::llround(f * kFixedOne);
    return {row, std::llround((c0 - f * from) * kFixedOne) + bias, step, (kBlockPixels - 1) * step};
}

#if defined(__SSE2__)

constexpr int kBlock = kBlockPixels;
constexpr int kVectors = kBlock / 4;

// A block of pixels of one tap, x…x+15: one or two contiguous loads per vector in the common
// case.
inline void loadTap(const Tap& tap, std::int64_t phase, int x, int width, __m128i* pixels)
{
    alignas(16) static constexpr auto kMaskTable = [] {
        std::array<std::uint32_t, 2 * kBlock> table{};
        for (int i = 0; i < kBlock; ++i)
            table[static_cast<std::size_t>(i)] = ~0u;
        return table;
    }();
    const auto load = [](const std::uint32_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const int firstShift = tap.shift(phase);
    const int lastShift = tap.shift(phase - tap.blockStep);
    const int start = x + firstShift;
    if (lastShift == firstShift && start >= 0 && start + kBlock <= width) {
        for (int v = 0; v < kVectors; ++v)
            pixels[v] = load(tap.row + start + 4 * v);
        return;
    }
    if (lastShift == firstShift - 1 && start >= 1 && start + kBlock <= width) {
        // From pixel j on the column is one less: blend two loads, j in 1…kBlock − 1.
        const double fraction =
            static_cast<double>(phase - (static_cast<std::int64_t>(firstShift) << 32));
        const int j = static_cast<int>(fraction / static_cast<double>(tap.step)) + 1;
        for (int v = 0; v < kVectors; ++v) {
            const __m128i mask = load(kMaskTable.data() + kBlock - j + 4 * v);
            pixels[v] = _mm_or_si128(_mm_and_si128(mask, load(tap.row + start + 4 * v)),
                                     _mm_andnot_si128(mask, load(tap.row + start - 1 + 4 * v)));
        }
        return;
    }
    alignas(16) std::uint32_t gathered[kBlock];
    for (int m = 0; m < kBlock; ++m)
        gathered[m] = tap.row[std::clamp(x + m + tap.shift(phase - m * tap.step), 0, width - 1)];
    for (int v = 0; v < kVectors; ++v)
        pixels[v] = load(gathered + 4 * v);
}

// out[x] for x in [from, end): the average of every tap, a block of pixels at a time with the
// sums held in registers.
void blurSegment(const std::vector<Tap>& taps, int from, int end, int width, std::uint32_t* out)
{
    const blur::Divider divide(static_cast<int>(taps.size()));
    const __m128i zero = _mm_setzero_si128();
    for (int x = from; x < end; x += kBlock) {
        __m128i sums[2 * kVectors];
        for (__m128i& sum : sums)
            sum = zero;
        for (const Tap& tap : taps) {
            __m128i pixels[kVectors];
            loadTap(tap, tap.phase - tap.step * (x - from), x, width, pixels);
            for (int v = 0; v < kVectors; ++v) {
                sums[2 * v] = _mm_add_epi16(sums[2 * v], _mm_unpacklo_epi8(pixels[v], zero));
                sums[2 * v + 1] =
                    _mm_add_epi16(sums[2 * v + 1], _mm_unpackhi_epi8(pixels[v], zero));
            }
        }
        alignas(16) std::uint32_t pixels[kBlock];
        const bool whole = end - x >= kBlock;
        std::uint32_t* target = whole ? out + x : pixels;
        for (int v = 0; v < kVectors; ++v)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4 * v),
                             blur::sse::averageFour(sums[2 * v], sums[2 * v + 1], divide));
        if (!whole)
            std::copy_n(pixels, end - x, out + x);
    }
}

#else

void blurSegment(const std::vector<Tap>& taps, int from, int end, int width, std::uint32_t* out)
{
    const blur::Divider divide(static_cast<int>(taps.size()));
    for (int x = from; x < end; ++x) {
        std::uint16_t sums[4] = {0, 0, 0, 0};
        for (const Tap& tap : taps) {
            const int k = tap.shift(tap.phase - tap.step * (x - from));
            blur::scalar::addPixel(sums, tap.row[std::clamp(x + k, 0, width - 1)]);
        }
        out[x] = blur::scalar::average(sums, divide);
    }
}

#endif

} // namespace

QImage radialZoomBlur(const QImage& image, QPointF center, double amount)
{
    if (image.isNull() || !(amount > 0))
        return image;
    // A shallow copy when the picture already has this format.
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

    thread_local std::vector<TapSegment> segments;
    thread_local std::vector<Tap> taps;
    for (int y = 0; y < h; ++y) {
        const double dy = center.y() - (y + 0.5);
        std::uint32_t* outRow = out + y * dstStride;
        for (const TapSegment& segment : tapSegments(y, w, center, reach, segments)) {
            if (segment.taps == 1) {
                std::copy_n(in + y * srcStride + segment.from, segment.end - segment.from,
                            outRow + segment.from);
                continue;
            }
            const double step = reach / (segment.taps - 1);
            taps.clear();
            for (int i = 0; i < segment.taps; ++i) {
                const double f = step * i;
                const int sy = std::clamp(
                    static_cast<int>(std::floor(y + 0.5 + dy * f + kEdgeTolerance)), 0, h - 1);
                taps.push_back(makeTap(in + sy * srcStride, f, center.x(), segment.from));
            }
            blurSegment(taps, segment.from, segment.end, w, outRow);
        }
    }
    return dst;
}

} // namespace frambolt
