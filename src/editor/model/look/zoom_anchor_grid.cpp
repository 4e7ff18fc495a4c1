/*
 * Maps a pointer on the zoom anchor pad to unit coordinates, snaps it to grid points and rates how
 * near a dot lies to a focus.
 */
#include "editor/model/look/zoom_anchor_grid.h"

#include "core/finite_number.h"

#include <algorithm>
#include <cmath>

namespace frambolt::zoom_anchor_grid {

QRectF gridRect(const QRectF& pad)
{
    const QRectF inset = pad.adjusted(kGridInset, kGridInset, -kGridInset, -kGridInset);
    return {inset.topLeft(), QSizeF(std::max(inset.width(), 1.0), std::max(inset.height(), 1.0))};
}

std::optional<QPointF> normalizedPoint(const QPointF& location, const QRectF& rect)
{
    // Written as negated comparisons so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return std::nullopt;
    return QPointF(clampedToUnit((location.x() - rect.left()) / rect.width()),
                   clampedToUnit((location.y() - rect.top()) / rect.height()));
}

QPointF snappedAnchor(const QPointF& unit, int steps)
{
    const double s = steps >= 2 ? steps : 1;
    // With 8 steps, 0.3 becomes round(2.4) / 8 = 0.25.
    return {std::round(unit.x() * s) / s, std::round(unit.y() * s) / s};
}

bool isAnchorDot(const QPointF& anchor, int n, int m)
{
    return std::abs(anchor.x() - double(n) / kGridSteps) < 0.001 &&
           std::abs(anchor.y() - double(m) / kGridSteps) < 0.001;
}

double dotProximity(const QPointF& focus, int n, int m)
{
    const double d =
        std::hypot(focus.x() - double(n) / kGridSteps, focus.y() - double(m) / kGridSteps);
    // One grid step away (d = 0.125) gives 1 - 1 / 3.4, about 0.71.
    return std::max(0.0, 1.0 - d * kGridSteps / 3.4);
}

} // namespace frambolt::zoom_anchor_grid
