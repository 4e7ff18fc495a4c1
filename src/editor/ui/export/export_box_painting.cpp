/*
 * Fills a rounded box and strokes its optional border, handing the painter back in the state it
 * came in.
 */
#include "editor/ui/export/export_box_painting.h"

#include <QPainter>
#include <QPainterPath>

namespace frambolt {

void paintExportBox(QPainter& painter, const QRectF& box, double radius, const QColor& fill,
                    const QColor& border)
{
    const bool bordered = border.alpha() > 0;
    QPainterPath shape;
    // A pen 1 wide straddles its path, so insetting by half keeps the stroke inside the box.
    shape.addRoundedRect(bordered ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, fill);
    if (bordered) {
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    painter.restore();
}

} // namespace frambolt
