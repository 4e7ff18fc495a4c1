#pragma once

// Drawing geometry of a zoom state on a stage: the stage scale factor, the pan of the media
// window, the corners of the window after 3-D tilt with perspective, and unit points.
// Thread contract: pure functions, callable from any thread.

#include "render/zoom_keyframes.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace frambolt {

// Lengths stored for a 1080-point short side are multiplied by this for a real stage:
// min(w, h) / 1080 clamped to [0.2, 3]; 0.2 when min(w, h) < 1.
double stageScaleFactor(const QSizeF& stageSize);

// Horizontal pan (width) and vertical pan (height) in stage points. verticalDirection is +1
// where y grows downwards (preview) and −1 where it grows upwards (export).
QSizeF zoomPresentationOffset(const ResolvedMediaZoomState& state, const QSizeF& stageSize,
                              double verticalDirection);

// Corners in export's y-up naming: topLeft comes from (minX, maxY), topRight from
// (maxX, maxY), bottomRight from (maxX, minY), bottomLeft from (minX, minY).
struct ZoomPresentationProjectedQuad {
    QPointF topLeft;
    QPointF topRight;
    QPointF bottomRight;
    QPointF bottomLeft;

    bool operator==(const ZoomPresentationProjectedQuad&) const = default;
};

// Nothing for a rectangle of 0.5 or less on a side, or when every angle is within 0.001°.
std::optional<ZoomPresentationProjectedQuad>
zoomPresentationProjectedQuad(const QRectF& rect, std::optional<QPointF> rotationCenter,
                              std::optional<QSizeF> perspectiveReferenceSize,
                              double rotationXDegrees, double rotationYDegrees,
                              double rotationZDegrees, double perspectiveAmount);

// Bounding box of the projected quad.
std::optional<QRectF>
zoomPresentationProjectedBounds(const QRectF& rect, std::optional<QPointF> rotationCenter,
                                std::optional<QSizeF> perspectiveReferenceSize,
                                double rotationXDegrees, double rotationYDegrees,
                                double rotationZDegrees, double perspectiveAmount);

// The anchor as a unit point of the rectangle, clamped to 0…1; the centre for an empty one.
QPointF transitionUnitPoint(const QPointF& anchorPoint, const QRectF& rect);

} // namespace frambolt
