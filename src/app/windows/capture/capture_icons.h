#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// Our monochrome symbols ("camera.fill", "record.circle.fill", "xmark", "play.fill",
// "pause.fill", "stop.fill", "arrow.up.forward.app", "plus.rectangle.on.rectangle",
// "square.and.arrow.down"), shipped as SVGs in resources/icons and drawn as a silhouette in
// one colour. Main thread only.
namespace frambolt::capture_icons {

// The symbol's size in points at the 10-point bold size the capture UI uses; empty when
// the symbol is missing.
QSizeF iconSize(const QString& name);

// Draws the symbol's shape filled with `tint` in `target` (its alpha is the mask).
void drawIcon(QPainter& painter, const QString& name, const QRectF& target, const QColor& tint);

} // namespace frambolt::capture_icons
