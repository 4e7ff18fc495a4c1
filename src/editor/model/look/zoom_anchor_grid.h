#pragma once

// The geometry of the zoom anchor pad: a 180-point band whose grid of 9 × 9 points sits 20
// points inside it. Locations are in the pad's own coordinates; anchors are unit coordinates of
// the recording, x from the left and y from the top.
//
// Thread contract: pure functions.

#include <QPointF>
#include <QRectF>

#include <optional>

namespace frambolt::zoom_anchor_grid {

inline constexpr double kPadHeight = 180;
inline constexpr double kGridInset = 20;
inline constexpr int kGridSteps = 8;

// The pad inset by 20 points on every side, at least 1 × 1 point.
QRectF gridRect(const QRectF& pad);
// The location in unit coordinates of `rect`, each clamped to 0…1 (a pointer outside lands on
// the nearest edge); none when the rectangle has no area.
std::optional<QPointF> normalizedPoint(const QPointF& location, const QRectF& rect);
// The nearest point of a grid of `steps` steps (fewer than 2 count as 1), halves away from zero.
QPointF snappedAnchor(const QPointF& unit, int steps);
// The dot of column `n`, row `m` stands for `anchor` (within 0.001 on both axes).
bool isAnchorDot(const QPointF& anchor, int n, int m);
// How strongly the dot is lit by the pointer or stored anchor `focus`: 1 on it, fading to 0
// over 3.4 grid steps.
double dotProximity(const QPointF& focus, int n, int m);

} // namespace frambolt::zoom_anchor_grid
