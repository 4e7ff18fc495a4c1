#pragma once

// Motion blur of the media window and of the recorded cursor, shared by the live preview
// and export so both look the same: a short history of positions becomes one descriptor,
// and the descriptor is applied to an image as a line blur along the movement followed by
// a radial zoom blur about the zoom anchor.
//
// Thread contract: pure functions, callable from any thread.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>
#include <span>

namespace frambolt {

struct MotionBlurDescriptor {
    double amount = 0;       // overall amount; 0 means no blur
    double motionRadius = 0; // half-length of the line blur, in image pixels
    double angle = 0;        // direction of the movement, radians, atan2(dy, dx) in image axes
    double zoomAmount = 0;   // length of the radial streaks at the farthest corner, pixels
    std::optional<QPointF> zoomCenter; // centre of the radial blur, image coordinates

    bool operator==(const MotionBlurDescriptor&) const = default;
};

struct MotionBlurPointSample {
    QPointF point;
    double time = 0; // seconds

    bool operator==(const MotionBlurPointSample&) const = default;
};

// Media window: its frames at successive times, oldest first. The zoom centre is passed
// through even when no blur results.
MotionBlurDescriptor motionBlurDescriptor(std::span<const QRectF> rectSamples,
                                          std::optional<QPointF> zoomCenter, double strength);

// Recorded cursor: its positions at successive times, oldest first. No zoom part.
MotionBlurDescriptor motionBlurDescriptor(std::span<const MotionBlurPointSample> pointSamples,
                                          double strength);

// Applies the descriptor to `image` (any format; the result is ARGB32 premultiplied).
// Returns the image itself, untouched, when no term exceeds 0.5 or the clamp rectangle is
// empty. Otherwise the image is cut to the clamp rectangle (default: the whole image, always
// within it), blurred with its edge pixels extended beyond it, and the result covers the
// output rectangle (default: the whole image) in the image's coordinates.
QImage applyMotionBlurIfNeeded(const QImage& image, const MotionBlurDescriptor& descriptor,
                               std::optional<QRectF> outputRect = std::nullopt,
                               std::optional<QRectF> clampRect = std::nullopt);

// The two stages on their own, over an image whose edge pixels extend beyond it; both keep
// the size. `radius` in pixels along `angle`; `amount` as in MotionBlurDescriptor.
QImage lineMotionBlur(const QImage& image, double radius, double angle);
QImage radialZoomBlur(const QImage& image, QPointF center, double amount);

} // namespace frambolt
