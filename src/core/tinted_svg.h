#pragma once

// Draws an SVG as a silhouette: its alpha is the mask, `tint` the colour. Used for the
// monochrome symbols of the capture interface and the editor. Main thread only.

#include <QColor>
#include <QRectF>

class QPainter;
class QSvgRenderer;

namespace frambolt {

void drawTintedSvg(QPainter& painter, QSvgRenderer& svg, const QRectF& target, const QColor& tint);

} // namespace frambolt
