#pragma once

// The image operations that the frame compositor builds every frame from, and the intro and
// outro rule of a layer. Images are ARGB32 premultiplied; coordinates are pixels with the
// origin at the top left.
//
// Thread contract: pure functions, callable from any thread.

#include "render/editor_options.h"
#include "render/frame/stage_geometry.h"
#include "render/transitions/transition_models.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

namespace frambolt {

// The optional start look of a layer's intro/outro as stored with a frame's instruction.
struct LayerTransitionStart {
    std::optional<double> opacity;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> blur;
    std::optional<double> scale;

    bool operator==(const LayerTransitionStart&) const = default;
};

// Defaults (opacity 0, x 0, y 5, blur 10, scale 1) and clamps (0…1, ±200, ±200, 0…40, −2…2).
TransitionVisualState layerTransitionStartState(const LayerTransitionStart& start);

// How hidden a layer is at time t: 0 fully shown, 1 at its start look.
double layerTransitionHiddenAmount(double time, double clipStart, double clipEnd,
                                   double transitionInStart, double transitionOutStart,
                                   double animationDuration, ZoomAnimationTiming timing);

// The look of a layer at `time`; the normal look when any of the four times is missing. The
// timing raw value defaults to "easeInOut"; an unknown value means linear.
TransitionVisualState layerTransitionRenderState(double time, std::optional<double> clipStart,
                                                 std::optional<double> clipEnd,
                                                 std::optional<double> transitionInStart,
                                                 std::optional<double> transitionOutStart,
                                                 std::optional<double> animationDuration,
                                                 const std::optional<QString>& timingRawValue,
                                                 const TransitionVisualState& startState);

// The image with every pixel's alpha (and premultiplied colour) scaled by `opacity`;
// unchanged at 0.999 and above. An image handed over (moved) is changed in place.
QImage imageWithOpacity(QImage image, double opacity);

// An opaque white rounded rectangle (`rect`, corner radius at least 1) on a transparent
// image covering `renderRect`; `rect` is in the same coordinates as `renderRect`.
QImage roundedRectMask(const QRectF& rect, double cornerRadius, const QRectF& renderRect);

// `image` where `mask` is opaque, transparent where it is clear (the mask's alpha scales the
// image's pixels); the image unchanged without a mask. Both have the same size.
QImage masked(const QImage& image, const QImage* mask);

// `image` blurred with radius `radius` (standard deviation in pixels), clamped to its extent
// so the edges keep their colour; the same size as the input.
QImage blurred(const QImage& image, double radius);

// The part of a premultiplied picture that is not fully transparent (empty when all of it
// is). Rows are searched from both ends and each row only as far as the edges found so far,
// so opaque content is found quickly.
QRect coveredRect(const QImage& image);
// The same within `within` (clipped to the image): the whole image's covered part when nothing
// outside `within` is drawn on, at a part of the cost of searching all of it.
QRect coveredRect(const QImage& image, const QRect& within);

// `rect` (clipped to the image) of a 32-bit image made fully transparent, in place: a reused
// picture cleared where it was drawn on instead of as a whole.
void clearRect(QImage& image, const QRect& rect);

// `image` scaled to cover a `target`-sized rectangle, centred, cropped to it. Degenerate
// sizes (at most 0.0001) give the image cropped to the target.
QImage aspectFill(const QImage& image, QSizeF target);

// Maps a video frame of `naturalSize` (stored orientation, turned by `preferredTransform`)
// into `fittedRect`, fitted or filled, placed by the grid cell: the column factor moves it
// from the left edge (0) to the right edge (1), the row factor from the top edge (0) to the
// bottom edge (1).
QTransform videoTransform(QSizeF naturalSize, const QTransform& preferredTransform,
                          const QRectF& fittedRect, VideoTransformContentMode contentMode,
                          PositionGridPlacement position);

} // namespace frambolt
