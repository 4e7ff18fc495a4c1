#include "core/tinted_svg.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace frambolt {

void drawTintedSvg(QPainter& painter, QSvgRenderer& svg, const QRectF& target, const QColor& tint)
{
    if (target.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage mask((target.size() * ratio * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), tint);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, mask);
    painter.restore();
}

} // namespace frambolt
