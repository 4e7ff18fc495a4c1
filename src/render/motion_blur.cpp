#include "render/motion_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace frambolt {

namespace {

constexpr double kEmptyStrength = 0.0001;
constexpr double kApplyThreshold = 0.5;
constexpr int kMaxZoomTaps = 16;

double strengthScale(double strength)
{
    return std::max(strength / 6.0, 0.35);
}

QImage premultiplied(const QImage& image)
{
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Per-channel sums of premultiplied ARGB32 pixels, two 16-bit lanes per word: `rb` holds red
// and blue, `ag` alpha and green. Lanes hold up to 65535, so at most 257 taps.
struct ChannelSum {
    std::uint32_t rb = 0;
    std::uint32_t ag = 0;

    void add(std::uint32_t p)
    {
        rb += p & 0x00ff00ffu;
        ag += (p >> 8) & 0x00ff00ffu;
    }
    void sub(std::uint32_t p)
    {
        rb -= p & 0x00ff00ffu;
        ag -= (p >> 8) & 0x00ff00ffu;
    }
    // Average with an 8.24 reciprocal of the tap count, rounded to nearest.
    std::uint32_t average(std::uint32_t reciprocal) const
    {
        const auto avg = [reciprocal](std::uint32_t lane) {
            return (lane * reciprocal + (1u << 23)) >> 24;
        };
        return (avg(ag >> 16) << 24) | (avg(rb >> 16) << 16) | (avg(ag & 0xffffu) << 8)
            | avg(rb & 0xffffu);
    }
};

constexpr int kMaxLineTaps = 257;

std::uint32_t reciprocalOf(int taps)
{
    return (1u << 24) / static_cast<std::uint32_t>(taps);
}

constexpr std::uint32_t kLaneMask = 0x00ff00ffu;

// Sums of a box window, pixel by pixel, as the two words of ChannelSum kept in two arrays.
// Words are added and subtracted whole, modulo 2^32: a borrow between lanes cancels out
// again, as the sum of a whole window never leaves 0…65535 in any lane.
struct WindowSums {
    std::vector<std::uint32_t> rb;
    std::vector<std::uint32_t> ag;
};

// Adds (or subtracts) row[clamp(x + shift)] to the sums of x = 0…count−1.
template <bool Add>
void accumulateShiftedRow(std::uint32_t* rb, std::uint32_t* ag, const std::uint32_t* row,
                          int count, int shift)
{
    const auto apply = [rb, ag](int x, std::uint32_t p) {
        if constexpr (Add) {
            rb[x] += p & kLaneMask;
            ag[x] += (p >> 8) & kLaneMask;
        } else {
            rb[x] -= p & kLaneMask;
            ag[x] -= (p >> 8) & kLaneMask;
        }
    };
    const int inFrom = std::clamp(-shift, 0, count);     // first x with x + shift >= 0
    const int inTo = std::clamp(count - shift, inFrom, count); // first x with x + shift >= count
    const std::uint32_t first = row[0];
    const std::uint32_t last = row[count - 1];
    for (int x = 0; x < inFrom; ++x)
        apply(x, first);
    for (int x = inFrom; x < inTo; ++x)
        apply(x, row[x + shift]);
    for (int x = inTo; x < count; ++x)
        apply(x, last);
}

// One channel average, rounded to nearest: the tap count is odd, so no sum lies halfway and
// the float product is exact enough to round every sum as integer division would.
inline std::uint32_t laneAverage(std::uint32_t sum, float inverse)
{
    return static_cast<std::uint32_t>(
        static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(sum)) * inverse
                                  + 0.5f));
}

// out[x] = the average pixel of the window sums of x, for x = 0…count−1.
void averageRow(const std::uint32_t* rb, const std::uint32_t* ag, std::uint32_t* out, int count,
                float inverse)
{
    for (int x = 0; x < count; ++x) {
        out[x] = laneAverage(rb[x] & 0xffffu, inverse) | laneAverage(ag[x] & 0xffffu, inverse) << 8
            | laneAverage(rb[x] >> 16, inverse) << 16 | laneAverage(ag[x] >> 16, inverse) << 24;
    }
}

// Box blur of 2·half+1 taps along discrete lines that run down the image, |slope| <= 1: the
// line through column `line` of row 0 has its tap in row u at column line + off(u),
// off(u) = round(slope · u). Rows and columns beyond the image are clamped to its edge.
//
// Rows are visited in order and every line's window sum slides down by one row per step: one
// row enters the windows and one leaves, each a row of the source shifted as a whole, so
// every pass runs along contiguous memory.
void boxBlurNearVertical(const std::uint32_t* src, qsizetype srcStride, std::uint32_t* dst,
                      qsizetype dstStride, int width, int height, double slope, int half)
{
    half = std::min(half, (kMaxLineTaps - 1) / 2);
    const int taps = 2 * half + 1;
    const float inverse = 1.0f / static_cast<float>(taps);
    // off(u) for u in [−half − 1, height + half].
    std::vector<int> offsets(static_cast<std::size_t>(height + 2 * half + 2));
    for (int u = -half - 1; u <= height + half; ++u)
        offsets[static_cast<std::size_t>(u + half + 1)] = static_cast<int>(std::lround(slope * u));
    const auto off = [&offsets, half](int u) { return offsets[static_cast<std::size_t>(u + half + 1)]; };
    const auto sourceRow = [src, srcStride, height](int u) {
        return src + std::clamp(u, 0, height - 1) * srcStride;
    };

    // The line through (x, y) is line x − off(y); sums are kept by line.
    const int firstLine = -std::max(off(0), off(height - 1));
    const int endLine = width - std::min(off(0), off(height - 1));
    WindowSums sums;
    sums.rb.assign(static_cast<std::size_t>(endLine - firstLine), 0);
    sums.ag.assign(static_cast<std::size_t>(endLine - firstLine), 0);
    const auto lineIndex = [firstLine](int line) { return static_cast<std::size_t>(line - firstLine); };

    // Before row y is written, the lines through it hold their window about row y − 1.
    {
        const std::size_t base = lineIndex(-off(0));
        for (int u = -1 - half; u <= half - 1; ++u)
            accumulateShiftedRow<true>(sums.rb.data() + base, sums.ag.data() + base,
                                       sourceRow(u), width, off(u) - off(0));
    }
    for (int y = 0; y < height; ++y) {
        const int from = -off(y);
        const std::size_t base = lineIndex(from);
        if (y > 0) {
            // Lines that enter the image at this row start with their window about y − 1.
            const int previousFrom = -off(y - 1);
            const int previousTo = previousFrom + width;
            for (int line = from; line < from + width; ++line) {
                if (line >= previousFrom && line < previousTo) {
                    line = previousTo - 1; // the rest of the previous row's lines
                    continue;
                }
                ChannelSum window;
                for (int u = y - 1 - half; u <= y - 1 + half; ++u)
                    window.add(sourceRow(u)[std::clamp(line + off(u), 0, width - 1)]);
                sums.rb[lineIndex(line)] = window.rb;
                sums.ag[lineIndex(line)] = window.ag;
            }
        }
        std::uint32_t* rb = sums.rb.data() + base;
        std::uint32_t* ag = sums.ag.data() + base;
        accumulateShiftedRow<true>(rb, ag, sourceRow(y + half), width, off(y + half) - off(y));
        accumulateShiftedRow<false>(rb, ag, sourceRow(y - 1 - half), width,
                                    off(y - 1 - half) - off(y));
        averageRow(rb, ag, dst + y * dstStride, width, inverse);
    }
}

// Box blur of 2·half+1 taps along discrete lines that run along the rows, |slope| <= 1. The
// primary axis u steps one pixel per tap; the secondary coordinate of the line through the
// origin is offsets[u + half]. Pixel (u, v) lives at index u·uStride + v·vStride.
// Coordinates beyond the image are clamped to its edge. Each line's samples are gathered into
// a contiguous buffer first.
void boxBlurNearHorizontal(const std::uint32_t* src, std::uint32_t* dst, int uCount, int vCount,
                       qsizetype uStride, qsizetype vStride, double slope, int half)
{
    half = std::min(half, (kMaxLineTaps - 1) / 2);
    std::vector<int> offsets(static_cast<std::size_t>(uCount + 2 * half + 1));
    for (int u = -half; u <= uCount + half; ++u)
        offsets[static_cast<std::size_t>(u + half)] = static_cast<int>(std::lround(slope * u));
    const int* off = offsets.data() + half; // off[u] valid for u in [-half, uCount + half]
    const int firstOff = off[0];
    const int lastOff = off[uCount - 1];
    const int minOff = std::min(firstOff, lastOff);
    const int maxOff = std::max(firstOff, lastOff);
    const bool rising = lastOff >= firstOff;
    const int taps = 2 * half + 1;
    const std::uint32_t reciprocal = reciprocalOf(taps);
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(uCount + 2 * half + 1));
    // Index of (u, off[u]) for u inside the image; a line adds line · vStride.
    std::vector<qsizetype> bases(static_cast<std::size_t>(uCount));
    for (int u = 0; u < uCount; ++u)
        bases[static_cast<std::size_t>(u)] = u * uStride + off[u] * vStride;

    const auto clampedSample = [&](int u, int line) {
        const int uc = std::clamp(u, 0, uCount - 1);
        const int vc = std::clamp(line + off[u], 0, vCount - 1);
        return src[uc * uStride + vc * vStride];
    };

    for (int line = -maxOff; line < vCount - minOff; ++line) {
        // The u range [lo, hi) where the line lies inside the image: off is monotone in u.
        int a = 0, b = uCount;
        while (a < b) {
            const int m = (a + b) / 2;
            const int v = line + off[m];
            if (rising ? v >= 0 : v < vCount)
                b = m;
            else
                a = m + 1;
        }
        const int lo = a;
        b = uCount;
        while (a < b) {
            const int m = (a + b) / 2;
            const int v = line + off[m];
            if (rising ? v < vCount : v >= 0)
                a = m + 1;
            else
                b = m;
        }
        const int hi = a;
        if (lo >= hi)
            continue;

        // buffer[k] holds the sample at u = lo − half + k.
        std::uint32_t* buf = buffer.data();
        int k = 0;
        for (int u = lo - half; u < lo; ++u)
            buf[k++] = clampedSample(u, line);
        const qsizetype lineBase = line * vStride;
        for (int u = lo; u < hi; ++u)
            buf[k++] = src[bases[static_cast<std::size_t>(u)] + lineBase];
        for (int u = hi; u <= hi + half; ++u)
            buf[k++] = clampedSample(u, line);

        ChannelSum sum;
        for (int i = 0; i < taps; ++i)
            sum.add(buf[i]);
        for (int u = lo; u < hi; ++u) {
            dst[bases[static_cast<std::size_t>(u)] + lineBase] = sum.average(reciprocal);
            const int i = u - lo;
            sum.add(buf[i + taps]);
            sum.sub(buf[i]);
        }
    }
}


// The pixels of `region` (image coordinates); coordinates beyond the image are clamped.
QImage sampleRegion(const QImage& source, const QRect& region)
{
    QImage out(region.size(), QImage::Format_ARGB32_Premultiplied);
    const int w = source.width();
    const int h = source.height();
    for (int y = 0; y < region.height(); ++y) {
        const int sy = std::clamp(region.top() + y, 0, h - 1);
        const auto* srcLine = reinterpret_cast<const std::uint32_t*>(source.constScanLine(sy));
        auto* dstLine = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < region.width(); ++x)
            dstLine[x] = srcLine[std::clamp(region.left() + x, 0, w - 1)];
    }
    return out;
}

} // namespace

MotionBlurDescriptor motionBlurDescriptor(std::span<const QRectF> rectSamples,
                                          std::optional<QPointF> zoomCenter, double strength)
{
    if (strength <= kEmptyStrength || rectSamples.empty())
        return {};
    const double k = strengthScale(strength);
    const QRectF& first = rectSamples.front();
    const QRectF& last = rectSamples.back();
    const double dx = last.center().x() - first.center().x();
    const double dy = last.center().y() - first.center().y();
    const double d = std::hypot(dx, dy);

    const double t = d > 0.75 ? std::min(k * d * 0.55, k * 36) : 0.0;
    const double s = 0.5 * std::max(std::abs(last.width() - first.width()),
                                    std::abs(last.height() - first.height()));
    const double z = s > 0.75 ? std::min(k * s * 0.35, k * 22) : 0.0;
    const double a = std::min(t * 0.22 + z * 0.28, k * 16);

    MotionBlurDescriptor result;
    result.amount = a > 0.35 ? a : 0.0;
    result.motionRadius = t;
    result.angle = d > 0.0001 ? std::atan2(dy, dx) : 0.0;
    result.zoomAmount = z;
    result.zoomCenter = zoomCenter;
    return result;
}

MotionBlurDescriptor motionBlurDescriptor(std::span<const MotionBlurPointSample> pointSamples,
                                          double strength)
{
    if (strength <= kEmptyStrength || pointSamples.size() < 2)
        return {};
    const double k = strengthScale(strength);
    const std::size_t n = pointSamples.size();
    const QPointF net = pointSamples.back().point - pointSamples.front().point;
    const double netLength = std::hypot(net.x(), net.y());

    QPointF weighted(0, 0);
    double pathLength = 0;
    std::optional<QPointF> lastStep;
    double topSpeed = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const QPointF v = pointSamples[i].point - pointSamples[i - 1].point;
        const double length = std::hypot(v.x(), v.y());
        if (length <= 0.35)
            continue;
        const double dt = std::max(pointSamples[i].time - pointSamples[i - 1].time, 1.0 / 240.0);
        const double speed = length / dt;
        const double weight = (static_cast<double>(i) / static_cast<double>(n - 1) * 0.6 + 0.4)
            * speed;
        weighted += v / length * weight;
        pathLength += length;
        lastStep = v;
        topSpeed = std::max(topSpeed, speed);
    }

    const double distance = std::max(netLength, pathLength);
    if (distance <= 0.75)
        return {};

    QPointF direction = net;
    if (std::hypot(weighted.x(), weighted.y()) > 0.0001)
        direction = weighted / std::hypot(weighted.x(), weighted.y());
    else if (lastStep && std::hypot(lastStep->x(), lastStep->y()) > 0.0001)
        direction = *lastStep / std::hypot(lastStep->x(), lastStep->y());

    double ramp = std::clamp((distance - 2.5) / 14.0, 0.0, 1.0);
    ramp = ramp * ramp * (3.0 - 2.0 * ramp) * 0.82 + 0.18;
    const double span = pointSamples.back().time - pointSamples.front().time;
    const double averageSpeed = pathLength / std::max(span, 1.0 / 120.0);
    const double speedTerm = std::min(std::max(averageSpeed, topSpeed * 0.75) / 1800.0, 0.55);

    MotionBlurDescriptor result;
    result.motionRadius
        = std::min(k * distance * 0.3 * ramp * (speedTerm * ramp + 0.7), k * 16);
    const double a = std::min(result.motionRadius * 0.28, k * 9);
    result.amount = a > 0.35 ? a : 0.0;
    result.angle = std::atan2(direction.y(), direction.x());
    return result;
}

QImage lineMotionBlur(const QImage& image, double radius, double angle)
{
    if (image.isNull() || !(radius > 0))
        return image;
    const QImage src = premultiplied(image);
    const int w = src.width();
    const int h = src.height();
    QImage dst(src.size(), QImage::Format_ARGB32_Premultiplied);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const qsizetype rowStride = src.bytesPerLine() / 4;
    const auto* in = reinterpret_cast<const std::uint32_t*>(src.constBits());
    auto* out = reinterpret_cast<std::uint32_t*>(dst.bits());
    // Step along the axis the line is closer to; the tap count covers `radius` along the line.
    if (std::abs(c) < std::abs(s)) {
        const int half = std::max(1, static_cast<int>(std::lround(radius * std::abs(s))));
        boxBlurNearVertical(in, rowStride, out, rowStride, w, h, c / s, half);
        return dst;
    }
    const int half = std::max(1, static_cast<int>(std::lround(radius * std::abs(c))));
    boxBlurNearHorizontal(in, out, w, h, 1, rowStride, s / c, half);
    return dst;
}

QImage radialZoomBlur(const QImage& image, QPointF center, double amount)
{
    if (image.isNull() || !(amount > 0))
        return image;
    const QImage src = premultiplied(image);
    const int w = src.width();
    const int h = src.height();
    QImage dst(src.size(), QImage::Format_ARGB32_Premultiplied);
    // Streak length grows linearly with the distance from the centre and reaches `amount`
    // at the farthest corner.
    double farthest = 0;
    for (const QPointF corner : {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)})
        farthest = std::max(farthest, std::hypot(corner.x() - center.x(), corner.y() - center.y()));
    const double lengthPerDistance = farthest > 0 ? amount / farthest : 0.0;
    const qsizetype rowStride = src.bytesPerLine() / 4;
    const auto* in = reinterpret_cast<const std::uint32_t*>(src.constBits());

    for (int y = 0; y < h; ++y) {
        auto* outLine = reinterpret_cast<std::uint32_t*>(dst.scanLine(y));
        const double py = y + 0.5;
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5;
            const double dx = center.x() - px;
            const double dy = center.y() - py;
            // Fraction of the way to the centre covered by the streak.
            const double reach = std::min(lengthPerDistance, 1.0);
            const double length = reach * std::hypot(dx, dy);
            const int taps = std::clamp(static_cast<int>(std::ceil(length)) + 1, 1, kMaxZoomTaps);
            if (taps == 1) {
                outLine[x] = in[y * rowStride + x];
                continue;
            }
            ChannelSum sum;
            const double step = reach / (taps - 1);
            for (int i = 0; i < taps; ++i) {
                const double f = step * i;
                const int sx = std::clamp(static_cast<int>(px + dx * f), 0, w - 1);
                const int sy = std::clamp(static_cast<int>(py + dy * f), 0, h - 1);
                sum.add(in[sy * rowStride + sx]);
            }
            outLine[x] = sum.average(reciprocalOf(taps));
        }
    }
    return dst;
}

QImage applyMotionBlurIfNeeded(const QImage& image, const MotionBlurDescriptor& descriptor,
                               std::optional<QRectF> outputRect, std::optional<QRectF> clampRect)
{
    if (descriptor.amount <= kApplyThreshold && descriptor.motionRadius <= kApplyThreshold
        && descriptor.zoomAmount <= kApplyThreshold)
        return image;
    if (image.isNull())
        return image;
    const QRect extent = image.rect();
    const QRect output = outputRect ? outputRect->toAlignedRect() : extent;
    const QRect clamp = (clampRect ? clampRect->toAlignedRect() : extent) & extent;
    if (clamp.isEmpty() || clamp.width() <= 0.5 || clamp.height() <= 0.5)
        return image;

    QImage working = premultiplied(image).copy(clamp);
    bool edgesExtended = false;
    if (descriptor.motionRadius > kApplyThreshold) {
        working = lineMotionBlur(working, descriptor.motionRadius, descriptor.angle);
        edgesExtended = true;
    }
    if (descriptor.zoomAmount > kApplyThreshold && descriptor.zoomCenter) {
        working = radialZoomBlur(working, *descriptor.zoomCenter - QPointF(clamp.topLeft()),
                                 descriptor.zoomAmount);
        edgesExtended = true;
    }
    if (output.isEmpty())
        return QImage();

    const QRect local = output.translated(-clamp.topLeft());
    if (edgesExtended)
        return sampleRegion(working, local);
    // Nothing was blurred: outside the clamp rectangle the result is transparent.
    QImage result(output.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const QRect inside = local & working.rect();
    if (!inside.isEmpty()) {
        const QImage part = working.copy(inside);
        const QPoint at = inside.topLeft() - local.topLeft();
        for (int y = 0; y < part.height(); ++y)
            std::copy_n(reinterpret_cast<const std::uint32_t*>(part.constScanLine(y)),
                        part.width(),
                        reinterpret_cast<std::uint32_t*>(result.scanLine(at.y() + y)) + at.x());
    }
    return result;
}

} // namespace frambolt
