#include "editor/model/timeline/timeline_support_types.h"

#include "core/enum_cases.h"
#include "core/main_thread_check.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace frambolt {

namespace {

constexpr EnumTextTable<PreviewSmartGuideOrientation, 2> kOrientationNames{{
    {PreviewSmartGuideOrientation::vertical, "vertical"},
    {PreviewSmartGuideOrientation::horizontal, "horizontal"},
}};

} // namespace

QString shortestDecimalText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString rawValue(PreviewSmartGuideOrientation orientation)
{
    return enumText(kOrientationNames, orientation);
}

std::optional<PreviewSmartGuideOrientation>
previewSmartGuideOrientationFromRawValue(QStringView text)
{
    return enumFromText(kOrientationNames, text);
}

QString PreviewSmartGuide::id() const
{
    return rawValue(orientation) + u'-' + QString::number(std::lround(position * 10));
}

QString TimelineRulerTick::id() const
{
    return (label ? QStringLiteral("major_") : QStringLiteral("minor_")) +
           shortestDecimalText(time);
}

const std::vector<ZelAnnotation>& EditorAnnotationSerializationCache::annotations(
    int revision, const std::function<std::vector<ZelAnnotation>()>& serialize)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_cachedRevision != revision) {
        m_cachedAnnotations = serialize();
        m_cachedRevision = revision;
    }
    return m_cachedAnnotations;
}

void EditorAnnotationSerializationCache::clear()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_cachedRevision.reset();
    m_cachedAnnotations.clear();
}

TimelineTrimToPlayheadIconGeometry
timelineTrimToPlayheadIconGeometry(TimelineTrimIconDirection direction, const QSizeF& size)
{
    const double w = std::max(size.width(), 1.0);
    const double h = std::max(size.height(), 1.0);
    const double y = h / 2;
    const double mid = w / 2;
    const double barHeight = std::max(0.34 * h, 4.0);
    const double playheadHeight = std::max(h - 4, 10.0);
    TimelineTrimToPlayheadIconGeometry g;
    g.playheadBar = QRectF(mid - 0.75, y - playheadHeight / 2, 1.5, playheadHeight);
    if (direction == TimelineTrimIconDirection::left) {
        g.removedLine = QLineF(0.16 * w, y, mid - 2.2, y);
        g.chevron << QPointF(mid - 4, y - 2.7) << QPointF(mid - 1.5, y)
                  << QPointF(mid - 4, y + 2.7);
        g.keptBar =
            QRectF(mid + 1.9, y - barHeight / 2, std::max(0.84 * w - mid - 1.9, 2.0), barHeight);
    } else {
        g.removedLine = QLineF(mid + 2.2, y, 0.84 * w, y);
        g.chevron << QPointF(mid + 4, y - 2.7) << QPointF(mid + 1.5, y)
                  << QPointF(mid + 4, y + 2.7);
        g.keptBar =
            QRectF(0.16 * w, y - barHeight / 2, std::max(mid - 0.16 * w - 1.9, 2.0), barHeight);
    }
    return g;
}

void paintTimelineTrimToPlayheadIcon(QPainter& painter, TimelineTrimIconDirection direction,
                                     double tintOpacity, const QSizeF& size)
{
    const auto g = timelineTrimToPlayheadIconGeometry(direction, size);
    const auto white = [tintOpacity](double alpha) {
        QColor c(Qt::white);
        c.setAlphaF(std::clamp(alpha * tintOpacity, 0.0, 1.0));
        return c;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(white(0.32), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawLine(g.removedLine);
    pen.setColor(white(0.74));
    pen.setWidthF(1.45);
    painter.setPen(pen);
    painter.drawPolyline(g.chevron);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.86));
    painter.drawRoundedRect(g.keptBar, 1.4, 1.4);
    painter.setBrush(white(0.96));
    painter.drawRoundedRect(g.playheadBar, 0.75, 0.75);
    painter.restore();
}

} // namespace frambolt
