#pragma once

// The rounded boxes the export panel and progress screen are made of: a fill and, where
// given, a 1-point border drawn inside the box.
//
// Thread contract: main thread only.

#include <QColor>
#include <QRectF>

class QPainter;

namespace frambolt {

void paintExportBox(QPainter& painter, const QRectF& box, double radius, const QColor& fill,
                    const QColor& border = Qt::transparent);

} // namespace frambolt
