#pragma once

// Drop shadows of stage layers: black at a given strength, shaped by the layer's alpha,
// blurred and moved down. Coordinates are pixels with the origin at the top left, y down.
//
// Thread contract: pure functions, callable from any thread.

#include "render/compositor/projected_image.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace frambolt {

// The shadow of a layer image: the layer moved down by `shadowOffsetY`, its alpha blurred
// with radius max(shadowRadius, 1), black at 66 %, cut to `cropRect` (in the layer's
// coordinates; the result has the crop's size). None when shadowRadius is 0.5 or less.
std::optional<QImage> shadowImage(const QImage& layer, double shadowRadius, double shadowOffsetY,
                                  const QRect& cropRect);

// The same shadow for an opaque shape, drawn without a layer image: `shape` (stage pixels)
// filled, moved down by `offsetY`, blurred by `radius`, black at `opacity`. The blur runs
// at a reduced resolution when the radius allows it, which is indistinguishable for soft
// shadows and much cheaper, and the shadow is kept at that resolution: `small`, enlarged
// `factor` times (bilinear) from (−pad·factor, −pad·factor), gives the shadow covering
// `topLeft` + `size`, clipped to `clip`.
struct ShapeShadow {
    QPoint topLeft;
    QSize size;
    QImage small; // the alpha of the black shadow, Alpha8
    int factor = 1;
    int pad = 0;

    // The shadow at full size.
    QImage image() const;
};
std::optional<ShapeShadow> shapeShadow(const QPainterPath& shape, double radius, double offsetY,
                                       double opacity, const QRect& clip);

// Lays `shadow` over `target` (ARGB32 premultiplied) as the raster engine's source-over
// would lay its image(), enlarging only the rows and columns it lays and leaving out the
// pixels that `hiddenBy` (when given) covers fully: an opaque layer drawn there next hides
// the shadow anyway.
// `enlarged`, when given, is the shadow's enlargedShadowAlphas(): its rows are laid as they are
// instead of being enlarged again (the same pixels).
void drawShapeShadow(QImage& target, const ShapeShadow& shadow,
                     const CoverageMask* hiddenBy = nullptr, const QImage* enlarged = nullptr);

// The alpha of `shadow` at full size (Alpha8, `shadow.size`), as drawShapeShadow enlarges it:
// made once for a shadow that is laid frame after frame.
QImage enlargedShadowAlphas(const ShapeShadow& shadow);

} // namespace frambolt
