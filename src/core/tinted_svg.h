#pragma once

// Draws an SVG as a silhouette: its alpha is the mask, `tint` the colour. Used for the
// monochrome symbols of the capture interface and the editor. Main thread only.

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;
class QSvgRenderer;

namespace frambolt {

void drawTintedSvg(QPainter& painter, QSvgRenderer& svg, const QRectF& target, const QColor& tint);

// The silhouette drawTintedSvg draws into `target` on a device of `pixelRatio`: rendered at
// twice the target's pixel size, to be drawn with drawTintedSvgImage. Callers that draw the
// same symbol often keep it.
QImage tintedSvgImage(QSvgRenderer& svg, QSizeF target, qreal pixelRatio, const QColor& tint);
void drawTintedSvgImage(QPainter& painter, const QImage& image, const QRectF& target);

} // namespace frambolt
