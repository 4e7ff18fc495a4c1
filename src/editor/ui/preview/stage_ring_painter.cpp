/*
 * Strokes glowing outlines and keeps the last few as pictures. draw looks for a slot with the same
 * path, opacities and ratio; on a miss it renders through strokeStageRing into the least recently
 * used slot, and either way it then draws the slot's picture. A ring whose opacity changes on
 * every paint is thus stroked anew each time.
 */
#include "editor/ui/preview/stage_ring_painter.h"

#include "core/main_thread_check.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

const QColor kRingBlue(10, 132, 255);
// Half the widest glow pen plus a pixel of antialiasing.
constexpr double kRingReach = 11;

} // namespace

void strokeStageRing(QPainter& painter, const QPainterPath& path, double strokeOpacity,
                     double glowOpacity)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The strokes overlap towards the path, so the glow falls off outwards: a glow opacity of 0.6
    // gives 0.2 between 6 and 10 from the path, 0.36 between 3 and 6, and about 0.49 nearer.
    for (int width : {20, 12, 6}) {
        QColor glow = kRingBlue;
        glow.setAlphaF(float(glowOpacity / 3));
        painter.setPen(QPen(glow, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    QColor stroke = kRingBlue;
    stroke.setAlphaF(float(strokeOpacity));
    QPen pen(stroke, 1);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawPath(path);
    painter.restore();
}

void StageRingPainter::draw(QPainter& painter, const QPainterPath& path, double strokeOpacity,
                            double glowOpacity, qreal ratio)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ++m_uses;
    auto found = std::ranges::find_if(m_rings, [&](const Ring& r) {
        return !r.picture.isNull() && r.strokeOpacity == strokeOpacity &&
               r.glowOpacity == glowOpacity && r.ratio == ratio && r.path == path;
    });
    if (found == m_rings.end()) {
        // Unused slots have lastUse 0 while drawn ones have at least 1, so empty slots are filled
        // before a picture is replaced.
        found = std::ranges::min_element(m_rings, {}, &Ring::lastUse);
        const QRectF bounds =
            path.boundingRect().adjusted(-kRingReach, -kRingReach, kRingReach, kRingReach);
        // The origin is rounded down to whole points and the size up to whole pixels, so no edge
        // is cut: bounds from 89.3 to 311.3 at ratio 2 start at 89 and need 444.6, so 445 pixels.
        const QPointF origin(std::floor(bounds.left()), std::floor(bounds.top()));
        const QSize size(int(std::ceil((bounds.right() - origin.x()) * ratio)),
                         int(std::ceil((bounds.bottom() - origin.y()) * ratio)));
        if (size.isEmpty())
            return;
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            // The enclosing block ends this painter before the picture it draws on is moved into
            // the slot.
            QPainter p(&picture);
            p.setRenderHints(painter.renderHints());
            p.translate(-origin);
            strokeStageRing(p, path, strokeOpacity, glowOpacity);
        }
        *found = Ring{path, strokeOpacity, glowOpacity, ratio, std::move(picture), origin, 0};
    }
    found->lastUse = m_uses;
    painter.drawImage(found->origin, found->picture);
}

} // namespace frambolt
