/*
 * Renders the SVG into a transparent image, recolours it there, and scales the result smoothly
 * into the target.
 */
#include "core/tinted_svg.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace frambolt {

QImage tintedSvgImage(QSvgRenderer& svg, QSizeF target, qreal pixelRatio, const QColor& tint)
{
    // A 16x16 target at ratio 1.5 gives a 48x48 image.
    QImage mask((target * pixelRatio * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
    // SourceIn keeps the alpha already drawn and replaces the colour, so the SVG's own colours
    // vanish and soft edges stay soft.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(mask.rect(), tint);
    return mask;
}

void drawTintedSvgImage(QPainter& painter, const QImage& image, const QRectF& target)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

void drawTintedSvg(QPainter& painter, QSvgRenderer& svg, const QRectF& target, const QColor& tint)
{
    if (target.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    drawTintedSvgImage(painter, tintedSvgImage(svg, target.size(), ratio, tint), target);
}

} // namespace frambolt
