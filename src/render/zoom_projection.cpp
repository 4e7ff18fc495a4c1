/*
 * Turns a zoom state into drawing geometry: how far the media window shifts on a given stage,
 * where its corners land after a 3-D tilt, and where an anchor lies inside a rectangle. The
 * projected bounds are taken from the projected quad, so both use the same tilt and both return
 * nothing when there is nothing to tilt. The pan relies on the stage scale factor, while the tilt
 * works directly in the units of the rectangle it is given. No state is kept between calls.
 */
#include "render/zoom_projection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace frambolt {

double stageScaleFactor(const QSizeF& stageSize)
{
    const double shortSide = std::min(stageSize.width(), stageSize.height());
    // The negated test also catches a NaN side, which would otherwise pass through the clamp. A
    // short side of 2160 gives 2, and 540 gives 0.5.
    if (!(shortSide >= 1))
        return 0.2;
    return std::clamp(shortSide / 1080.0, 0.2, 3.0);
}

QSizeF zoomPresentationOffset(const ResolvedMediaZoomState& state, const QSizeF& stageSize,
                              double verticalDirection)
{
    const double k = stageScaleFactor(stageSize);
    // The clamp comes before the scaling, so the limit grows with the stage: an offset of 1000 on
    // a 2160-point short side becomes 800, then 1600.
    return {k * std::clamp(state.offsetX, -800.0, 800.0),
            verticalDirection * (k * std::clamp(state.offsetY, -800.0, 800.0))};
}

std::optional<ZoomPresentationProjectedQuad>
zoomPresentationProjectedQuad(const QRectF& rect, std::optional<QPointF> rotationCenter,
                              std::optional<QSizeF> perspectiveReferenceSize,
                              double rotationXDegrees, double rotationYDegrees,
                              double rotationZDegrees, double perspectiveAmount)
{
    const QRectF r = rect.normalized();
    if (r.width() <= 0.5 || r.height() <= 0.5)
        return std::nullopt;
    if (std::abs(rotationXDegrees) <= 0.001 && std::abs(rotationYDegrees) <= 0.001 &&
        std::abs(rotationZDegrees) <= 0.001)
        return std::nullopt;

    // Together with the angles and the perspective amount, the centre and reference size fix the
    // whole mapping. Rectangles that share them tilt as one plane, while the defaults tilt each
    // about its own centre.
    const QPointF center = rotationCenter.value_or(r.center());
    const double cx = center.x();
    const double cy = center.y();
    const double p = std::clamp(perspectiveAmount, 0.0, 1.0);
    const bool perspective = p > 0.0001;
    const QSizeF reference = perspectiveReferenceSize.value_or(r.size());
    const double m = std::max(reference.width(), reference.height());
    // A smaller amount moves the viewpoint away and flattens the tilt: with m = 1000, p = 0.5
    // gives 2000 and p = 1 gives 1000. The floor below keeps the divisor positive for corners that
    // come close to the viewpoint.
    const double focal = perspective ? std::max(m, m / p) : 0.0;
    const double floor = 0.1 * m;
    const double a = -rotationXDegrees * std::numbers::pi / 180.0;
    const double b = rotationYDegrees * std::numbers::pi / 180.0;
    const double c = -rotationZDegrees * std::numbers::pi / 180.0;
    const auto depthScale = [&](double z) {
        return perspective ? focal / std::max(focal - z, floor) : 1.0;
    };

    // The turns run in the order X, Y, Z, each working on the point the previous one left, so
    // reordering them changes the result. Example: a 1000 × 1000 rectangle, X = 30° and focal
    // 2000. A corner with y 500 above the centre value gets depth −250 and scale 2000 / 2250 ≈
    // 0.889, leaving it about 385 away vertically and 444 horizontally.
    const auto project = [&](QPointF corner) {
        double x = corner.x();
        double y = corner.y();
        if (std::abs(a) > 0.0001) {
            const double d = y - cy;
            const double s = depthScale(std::sin(a) * d);
            x = cx + (x - cx) * s;
            y = cy + std::cos(a) * d * s;
        }
        if (std::abs(b) > 0.0001) {
            const double d = x - cx;
            const double s = depthScale(-std::sin(b) * d);
            x = cx + std::cos(b) * d * s;
            y = cy + (y - cy) * s;
        }
        if (std::abs(c) > 0.0001) {
            const double s = depthScale(0);
            const double dx = x - cx;
            const double dy = y - cy;
            x = cx + (std::cos(c) * dx - std::sin(c) * dy) * s;
            y = cy + (std::sin(c) * dx + std::cos(c) * dy) * s;
        }
        return QPointF(x, y);
    };

    // QRectF calls the larger y "bottom", so bottom() supplies the corners that are named top
    // here.
    return ZoomPresentationProjectedQuad{
        project({r.left(), r.bottom()}), project({r.right(), r.bottom()}),
        project({r.right(), r.top()}), project({r.left(), r.top()})};
}

std::optional<QRectF>
zoomPresentationProjectedBounds(const QRectF& rect, std::optional<QPointF> rotationCenter,
                                std::optional<QSizeF> perspectiveReferenceSize,
                                double rotationXDegrees, double rotationYDegrees,
                                double rotationZDegrees, double perspectiveAmount)
{
    const auto quad = zoomPresentationProjectedQuad(rect, rotationCenter, perspectiveReferenceSize,
                                                    rotationXDegrees, rotationYDegrees,
                                                    rotationZDegrees, perspectiveAmount);
    if (!quad)
        return std::nullopt;
    const std::array<QPointF, 4> points{quad->topLeft, quad->topRight, quad->bottomRight,
                                        quad->bottomLeft};
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& pt : points) {
        minX = std::min(minX, pt.x());
        maxX = std::max(maxX, pt.x());
        minY = std::min(minY, pt.y());
        maxY = std::max(maxY, pt.y());
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

QPointF transitionUnitPoint(const QPointF& anchorPoint, const QRectF& rect)
{
    // A negative width or height also ends here, because this rectangle is not normalised.
    // Otherwise, with left 100 and width 400, an anchor x of 200 gives 0.25 and 600 is held at 1.
    if (rect.width() <= 0.0001 || rect.height() <= 0.0001)
        return {0.5, 0.5};
    return {std::clamp((anchorPoint.x() - rect.left()) / rect.width(), 0.0, 1.0),
            std::clamp((anchorPoint.y() - rect.top()) / rect.height(), 0.0, 1.0)};
}

} // namespace frambolt
