/*
 * Turns a short run of rectangles or points into blur lengths and a direction, then uses these to
 * blur an image. Both descriptor overloads scale their lengths by strengthScale, so strength
 * stretches the streaks and their caps alike. applyMotionBlurIfNeeded cuts the image to the clamp
 * rectangle, runs the line blur and then the zoom blur in that rectangle's own coordinates, and
 * finally maps the result onto the output rectangle. No state is kept between calls.
 */
#include "render/effects/motion_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace frambolt {

namespace {

constexpr double kEmptyStrength = 0.0001;
constexpr double kApplyThreshold = 0.5;

// Strength 6 gives 1 and 3 gives 0.5; below 2.1 the floor of 0.35 holds. Callers must turn away
// near-zero strengths first, or the floor would still give them a blur.
double strengthScale(double strength)
{
    return std::max(strength / 6.0, 0.35);
}

// The pixels of `region` (image coordinates); coordinates beyond the image are clamped.
QImage sampleRegion(const QImage& source, const QRect& region)
{
    QImage out(region.size(), QImage::Format_ARGB32_Premultiplied);
    const int w = source.width();
    const int h = source.height();
    for (int y = 0; y < region.height(); ++y) {
        // A region starting at row -3 reads row 0 four times, for rows -3 to 0. The source must
        // not be empty, since the clamp needs h - 1 to be at least 0.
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

    // The scale k is in both terms, so the cap is reached at a distance of about 65 pixels
    // whatever the strength.
    const double t = d > 0.75 ? std::min(k * d * 0.55, k * 36) : 0.0;
    // Half the larger size change is how far an edge moves when the frame grows about its centre:
    // a width going from 100 to 140 gives 20.
    const double s = 0.5 * std::max(std::abs(last.width() - first.width()),
                                    std::abs(last.height() - first.height()));
    const double z = s > 0.75 ? std::min(k * s * 0.35, k * 22) : 0.0;
    const double a = std::min(t * 0.22 + z * 0.28, k * 16);

    MotionBlurDescriptor result;
    // Zeroing a small amount leaves the radius alone: t = 1 without zoom gives 0.22, so amount 0,
    // yet the line blur still runs.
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
        // The floor keeps equal or reversed times from giving an infinite or negative speed; 10
        // pixels at one instant count as 2400 per second.
        const double dt = std::max(pointSamples[i].time - pointSamples[i - 1].time, 1.0 / 240.0);
        const double speed = length / dt;
        // Later steps count more: with three samples the two steps weigh 0.7 and 1.0, each times
        // its speed.
        const double weight =
            (static_cast<double>(i) / static_cast<double>(n - 1) * 0.6 + 0.4) * speed;
        weighted += v / length * weight;
        pathLength += length;
        lastStep = v;
        topSpeed = std::max(topSpeed, speed);
    }

    // The path is longer than the net movement when the points turn back, and shorter when steps
    // of 0.35 or less were skipped.
    const double distance = std::max(netLength, pathLength);
    if (distance <= 0.75)
        return {};

    // The net movement remains only when no step was long enough to count; its length does not
    // matter, as only atan2 reads it. The last step serves when weighted steps cancel out.
    QPointF direction = net;
    if (std::hypot(weighted.x(), weighted.y()) > 0.0001)
        direction = weighted / std::hypot(weighted.x(), weighted.y());
    else if (lastStep && std::hypot(lastStep->x(), lastStep->y()) > 0.0001)
        direction = *lastStep / std::hypot(lastStep->x(), lastStep->y());

    // Eases from 0.18 at 2.5 pixels or less to 1 at 16.5; a distance of 9.5 gives 0.59.
    double ramp = std::clamp((distance - 2.5) / 14.0, 0.0, 1.0);
    ramp = ramp * ramp * (3.0 - 2.0 * ramp) * 0.82 + 0.18;
    const double span = pointSamples.back().time - pointSamples.front().time;
    const double averageSpeed = pathLength / std::max(span, 1.0 / 120.0);
    // Taking three quarters of the top speed keeps a short burst from being averaged away by slow
    // samples around it.
    const double speedTerm = std::min(std::max(averageSpeed, topSpeed * 0.75) / 1800.0, 0.55);

    MotionBlurDescriptor result;
    result.motionRadius = std::min(k * distance * 0.3 * ramp * (speedTerm * ramp + 0.7), k * 16);
    const double a = std::min(result.motionRadius * 0.28, k * 9);
    result.amount = a > 0.35 ? a : 0.0;
    result.angle = std::atan2(direction.y(), direction.x());
    return result;
}

QImage applyMotionBlurIfNeeded(const QImage& image, const MotionBlurDescriptor& descriptor,
                               std::optional<QRectF> outputRect, std::optional<QRectF> clampRect)
{
    if (descriptor.amount <= kApplyThreshold && descriptor.motionRadius <= kApplyThreshold &&
        descriptor.zoomAmount <= kApplyThreshold)
        return image;
    if (image.isNull())
        return image;
    const QRect extent = image.rect();
    const QRect output = outputRect ? outputRect->toAlignedRect() : extent;
    const QRect clamp = (clampRect ? clampRect->toAlignedRect() : extent) & extent;
    // An empty intersection must stop here, because the edge clamping further on needs at least
    // one pixel.
    if (clamp.isEmpty() || clamp.width() <= 0.5 || clamp.height() <= 0.5)
        return image;

    // The blurs read the clamp rectangle only and write new images, so the whole image needs
    // no copy.
    QImage working = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (clamp != extent)
        working = working.copy(clamp);
    bool edgesExtended = false;
    if (descriptor.motionRadius > kApplyThreshold) {
        working = lineMotionBlur(working, descriptor.motionRadius, descriptor.angle);
        edgesExtended = true;
    }
    if (descriptor.zoomAmount > kApplyThreshold && descriptor.zoomCenter) {
        // The cut image starts at the clamp rectangle's corner, so the centre moves with it: (300,
        // 150) with a corner at (100, 50) becomes (200, 100).
        working = radialZoomBlur(working, *descriptor.zoomCenter - QPointF(clamp.topLeft()),
                                 descriptor.zoomAmount);
        edgesExtended = true;
    }
    if (output.isEmpty())
        return QImage();

    const QRect local = output.translated(-clamp.topLeft());
    // With an output starting 10 pixels left of the clamp rectangle, local starts at -10 and those
    // columns repeat the blurred edge.
    if (edgesExtended)
        return local == working.rect() ? working : sampleRegion(working, local);
    // Nothing was blurred: outside the clamp rectangle the result is transparent.
    QImage result(output.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const QRect inside = local & working.rect();
    if (!inside.isEmpty()) {
        const QImage part = working.copy(inside);
        const QPoint at = inside.topLeft() - local.topLeft();
        for (int y = 0; y < part.height(); ++y)
            std::copy_n(reinterpret_cast<const std::uint32_t*>(part.constScanLine(y)), part.width(),
                        reinterpret_cast<std::uint32_t*>(result.scanLine(at.y() + y)) + at.x());
    }
    return result;
}

} // namespace frambolt
