#pragma once

// The antialiased coverage of a rounded rectangle seen through a projective transform (a
// tilted window and its border), worked out from each pixel's distance to the edge rather
// than by drawing the shape: only the pixels near the edge are measured, the inside is
// filled whole, so a window whose zoom changes every frame gets its masks cheaply.
//
// Thread contract: pure function, callable from any thread.

#include "render/compositor/projected_image.h"

#include <QRect>
#include <QSizeF>
#include <QTransform>

namespace frambolt {

// The coverage of the rectangle of `size` (origin at its top left, corners rounded by
// `cornerRadius`) mapped by `toTarget`, cut to `clip`. With `ringWidth` > 0 only the ring of
// that width inside the edge is covered, as a border drawn inside the window lies; its corners
// are sharp where the border is wider than twice the radius.
CoverageMask roundedRectCoverage(const QTransform& toTarget, const QSizeF& size,
                                 double cornerRadius, const QRect& clip, double ringWidth = 0);

// Whether the same rectangle mapped by `toTarget` covers every pixel of `area` wholly (its
// coverage there is full), with a margin of two pixels around it: a zoomed window that fills
// the stage hides everything drawn beneath it.
bool roundedRectCovers(const QTransform& toTarget, const QSizeF& size, double cornerRadius,
                       const QRect& area);

} // namespace frambolt
