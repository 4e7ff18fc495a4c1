#pragma once

// The editor's own monochrome symbols, named like the symbols the chrome refers to
// ("cursorarrow", "speedometer", …), shipped as SVGs in resources/icons and drawn as a
// silhouette in one colour. Main thread only.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace frambolt::editor_icons {

// False when the symbol is not shipped.
bool hasIcon(const QString& symbol);
// Draws the symbol's shape filled with `tint` in `target`.
void drawIcon(QPainter& painter, const QString& symbol, const QRectF& target, const QColor& tint);

} // namespace frambolt::editor_icons
