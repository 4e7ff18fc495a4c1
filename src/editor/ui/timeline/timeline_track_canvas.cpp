#include "editor/ui/timeline/timeline_track_canvas.h"

#include "editor/frambolt_editor_view.h"
#include "editor/horizontal_scroll_sync.h"
#include "editor/timeline_selection.h"
#include "editor/timeline_view_rows.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/timeline/timeline_paint.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace frambolt {

using namespace timeline_bar;
namespace palette = editor_palette;

namespace {

constexpr double kCompactRowThreshold = 80;

bool isScreenItem(const EditorTimelineClipItem& item)
{
    return item.selectionTarget && std::holds_alternative<selection::Screen>(*item.selectionTarget);
}

double rowsHeight(std::size_t count)
{
    const double n = double(count);
    return count == 0 ? 0 : kRowHeight * n + kRowSpacing * (n - 1);
}

} // namespace

TimelineTrackCanvas::TimelineTrackCanvas(FramboltEditorView& editor, const TimelineBarFrame& frame,
                                         HorizontalScrollFollower& follower, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_frame(frame), m_follower(follower)
{
    setObjectName(QStringLiteral("timelineTrackCanvas"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(&follower, &HorizontalScrollFollower::originChanged, this, [this] {
        m_rowsLayerValid = false;
        update();
    });
}

void TimelineTrackCanvas::invalidateRows()
{
    m_planned = false;
    m_rowsLayerValid = false;
    update();
}

void TimelineTrackCanvas::updatePlayhead()
{
    const double x = m_frame.playheadX() - m_follower.origin().x();
    if (x == m_paintedPlayheadX)
        return;
    m_lastPlayheadDirty = playheadRect(x).toAlignedRect();
    if (m_paintedPlayheadX >= -10)
        m_lastPlayheadDirty |= playheadRect(m_paintedPlayheadX).toAlignedRect();
    update(m_lastPlayheadDirty);
}

void TimelineTrackCanvas::setVerticalOffset(double offset)
{
    const double clamped = std::clamp(offset, 0.0, maximumVerticalOffset());
    if (clamped == m_verticalOffset)
        return;
    m_verticalOffset = clamped;
    m_rowsLayerValid = false;
    update();
    emit verticalOffsetChanged();
}

double TimelineTrackCanvas::maximumVerticalOffset() const
{
    const double natural = timelineRowsNaturalHeight(int(m_frame.rows.size()),
                                                     std::max(int(m_frame.rows.size()) - 3, 1));
    if (natural <= height())
        return 0;
    return std::max(timelineRowsContentHeight(int(m_frame.rows.size())) - height(), 0.0);
}

void TimelineTrackCanvas::planRows()
{
    if (m_planned)
        return;
    m_planned = true;
    m_plans.assign(m_frame.rows.size(), {});
    m_hits.clear();
    const double w = m_frame.trackWidth;
    for (std::size_t i = 0; i < m_frame.rows.size(); ++i) {
        const EditorTimelineTrackRow& row = m_frame.rows[i];
        RowPlan& plan = m_plans[i];
        const double top = timelineRowTop(int(i));
        if (row.isHidden || !row.hasContent)
            continue;
        const bool annotationRow = isTimelineAnnotationRow(row.id);
        plan.zoomPrompt = shouldHideTextTimelineLayersForZoom(row, w, m_frame.duration);
        plan.gestureLayer =
            annotationRow || plan.zoomPrompt
                ? !plan.zoomPrompt
                : row.id == timeline_row_id::camera() || row.id == timeline_row_id::audio();
        plan.compact = annotationRow && double(row.clips.size()) > kCompactRowThreshold;
        if (plan.zoomPrompt)
            continue;
        plan.rendered =
            timelineRenderedVisualClips(row, w, m_frame.viewportWidth, m_frame.scrollOffset,
                                        m_frame.duration, m_frame.interaction);
        if (row.id == timeline_row_id::screen()) {
            for (const EditorTimelineClipItem& item : plan.rendered) {
                QRectF rect = timelineClipFrame(item, w, kRowHeight, m_frame.duration);
                rect.setWidth(std::max(rect.width(), 3.0));
                m_hits.push_back({TimelineHitKind::screenLayer, rect.translated(0, top), int(i),
                                  item.id, item.selectionTarget,
                                  timelineClipZIndex(item, row.id, m_frame.interaction)});
            }
        }
        if (plan.gestureLayer)
            m_hits.push_back({TimelineHitKind::rowGesture, QRectF(0, top, w, kRowHeight), int(i),
                              QString(), std::nullopt, 0});
    }
}

const std::vector<TimelineHitRegion>& TimelineTrackCanvas::hitRegions()
{
    planRows();
    return m_hits;
}

QPointF TimelineTrackCanvas::toTrack(QPointF widgetPoint) const
{
    return widgetPoint + QPointF(m_follower.origin().x(), m_verticalOffset);
}

std::optional<TimelineCanvasHit> TimelineTrackCanvas::hitTest(QPointF widgetPoint)
{
    planRows();
    const QPointF point = toTrack(widgetPoint);
    for (TimelineHitKind kind : {TimelineHitKind::trimHandle, TimelineHitKind::zoomCueMarker,
                                 TimelineHitKind::screenLayer, TimelineHitKind::rowGesture}) {
        const TimelineHitRegion* best = nullptr;
        for (const TimelineHitRegion& region : m_hits) {
            if (region.kind == kind && region.rect.contains(point) &&
                (!best || region.zIndex >= best->zIndex))
                best = &region;
        }
        if (!best)
            continue;
        TimelineCanvasHit hit{kind, best->rowIndex, std::nullopt};
        const EditorTimelineTrackRow& row = m_frame.rows[std::size_t(best->rowIndex)];
        const double top = timelineRowTop(best->rowIndex);
        double topZ = -1;
        for (const EditorTimelineClipItem& item : m_plans[std::size_t(best->rowIndex)].rendered) {
            if (!best->itemID.isEmpty() && item.id != best->itemID)
                continue;
            QRectF rect = timelineClipFrame(item, m_frame.trackWidth, kRowHeight, m_frame.duration);
            rect.translate(0, top);
            rect.setWidth(std::max(rect.width(), 3.0));
            const double z = timelineClipZIndex(item, row.id, m_frame.interaction);
            if (rect.contains(point) && z >= topZ) {
                topZ = z;
                hit.item = item;
            }
        }
        return hit;
    }
    return std::nullopt;
}

std::optional<QRectF> TimelineTrackCanvas::itemRect(const QString& itemID)
{
    planRows();
    for (std::size_t i = 0; i < m_plans.size(); ++i) {
        for (const EditorTimelineClipItem& item : m_plans[i].rendered) {
            if (item.id != itemID)
                continue;
            const QRectF rect =
                timelineClipFrame(item, m_frame.trackWidth, kRowHeight, m_frame.duration);
            return rect.translated(-m_follower.origin().x(),
                                   timelineRowTop(int(i)) - m_verticalOffset);
        }
    }
    return std::nullopt;
}

bool TimelineTrackCanvas::showsZoomPrompt(int rowIndex) const
{
    return std::size_t(rowIndex) < m_plans.size() && m_plans[std::size_t(rowIndex)].zoomPrompt;
}

bool TimelineTrackCanvas::isCompact(int rowIndex) const
{
    return std::size_t(rowIndex) < m_plans.size() && m_plans[std::size_t(rowIndex)].compact;
}

QRectF TimelineTrackCanvas::playheadRect(double x) const
{
    return QRectF(std::floor(x - 5), 0, 12, height());
}

void TimelineTrackCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_verticalOffset = std::clamp(m_verticalOffset, 0.0, maximumVerticalOffset());
    m_rowsLayerValid = false;
}

void TimelineTrackCanvas::paintRowsLayer()
{
    planRows();
    const qreal ratio = devicePixelRatioF();
    if (m_rowsLayer.size() != size() * ratio) {
        m_rowsLayer = QPixmap(size() * ratio);
        m_rowsLayer.setDevicePixelRatio(ratio);
    }
    m_rowsLayer.fill(Qt::transparent);
    ++m_rowsLayerPaints;
    QPainter p(&m_rowsLayer);
    p.setRenderHint(QPainter::Antialiasing);
    const double ox = m_follower.origin().x();
    p.translate(-ox, -m_verticalOffset);

    // Guide lines of the ruler behind the rows.
    const double guideHeight = std::max(rowsHeight(m_frame.rows.size()) + 14, 0.0);
    const auto drawGuides = [&](const std::vector<TimelineRulerTick>& ticks, double opacity) {
        for (const TimelineRulerTick& tick : ticks) {
            if (tick.x + 1 < ox || tick.x > ox + width())
                continue;
            p.fillRect(QRectF(tick.x, 6, 1, guideHeight), palette::white(opacity));
        }
    };
    drawGuides(m_frame.ruler.minorTicks, 0.03);
    drawGuides(m_frame.ruler.majorTicks, 0.07);
    for (std::size_t i = 0; i < m_frame.rows.size(); ++i)
        paintRow(p, int(i));
    p.end();

    const TimelineEdgeFades fades =
        timelineEdgeFades(ox, m_frame.viewportWidth, m_frame.trackWidth);
    fadeLayerEdges(m_rowsLayer, fades, maximumVerticalOffset() > 0 ? 18 : 0);
    m_layerOrigin = QPointF(ox, m_verticalOffset);
    m_rowsLayerValid = true;
}

void TimelineTrackCanvas::paintRow(QPainter& p, int index)
{
    const EditorTimelineTrackRow& row = m_frame.rows[std::size_t(index)];
    const RowPlan& plan = m_plans[std::size_t(index)];
    const double top = timelineRowTop(index);
    const double ox = m_follower.origin().x();
    const QRectF visible(ox, m_verticalOffset, width(), height());
    if (top > visible.bottom() || top + kRowHeight < visible.top())
        return;
    // The background capsule, drawn over the visible part only.
    const QRectF background(0, top, m_frame.trackWidth, kRowHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(0.08));
    p.drawRoundedRect(background, kRowHeight / 2, kRowHeight / 2);
    if (!row.hasContent) {
        p.setFont(timelineFont(10, QFont::Medium));
        p.setPen(palette::white(0.35));
        p.drawText(QRectF(8, top, std::max(m_frame.trackWidth - 8, 0.0), kRowHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, row.emptyStateText);
        return;
    }
    if (row.isHidden)
        return;
    if (plan.zoomPrompt) {
        const double promptWidth = std::min(std::max(m_frame.viewportWidth - 16, 0.0), 128.0);
        const double x =
            std::min(std::max(m_frame.trackWidth - promptWidth - 8, 8.0), std::max(ox + 8, 8.0));
        p.setFont(timelineFont(10, QFont::Medium));
        p.setPen(palette::white(0.38));
        const QRectF box(x, top, promptWidth, kRowHeight);
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(QStringLiteral("Zoom to see layers"), Qt::ElideRight,
                                              int(promptWidth)));
        return;
    }
    if (plan.compact) {
        paintCompactRow(p, index);
        return;
    }
    // Back to front by stacking order; equal ranks keep drawing order.
    std::vector<const EditorTimelineClipItem*> order;
    order.reserve(plan.rendered.size());
    for (const EditorTimelineClipItem& item : plan.rendered)
        order.push_back(&item);
    std::ranges::stable_sort(order, [&](const auto* a, const auto* b) {
        return timelineClipZIndex(*a, row.id, m_frame.interaction) <
               timelineClipZIndex(*b, row.id, m_frame.interaction);
    });
    p.save();
    p.translate(0, top);
    for (const EditorTimelineClipItem* item : order)
        paintClip(p, row, *item);
    p.restore();
}

void TimelineTrackCanvas::paintClip(QPainter& p, const EditorTimelineTrackRow& row,
                                    const EditorTimelineClipItem& item)
{
    const double w = m_frame.trackWidth;
    const double t = m_frame.duration;
    const double x = w * std::clamp(item.startTime / t, 0.0, 1.0);
    const double raw = w * std::clamp((item.startTime + item.duration) / t, 0.0, 1.0) - x;
    const double clipWidth =
        std::max(std::max(raw, 0.0), isTimelineAnnotationRow(row.id) ? 0.0 : 3.0);
    const double ox = m_follower.origin().x();
    if (x > ox + width() || x + clipWidth < ox || clipWidth <= 0)
        return;
    TimelineClipLook look;
    look.rect = QRectF(x, 1, clipWidth, kRowHeight - 2);
    look.selected = isTimelineItemSelected(m_frame.interaction.selection, item.selectionTarget);
    look.hovered = !look.selected && m_frame.interaction.hoveredClipID == item.id;
    look.hidden = item.isHidden;
    look.screen = isScreenItem(item);
    look.video = item.mediaType == EditorMediaType::video;
    look.annotation = isTimelineAnnotationRow(row.id);
    look.tint = row.tint;
    look.title = timelineClipTitleLayout(item, row.id, clipWidth);
    paintTimelineClip(p, look);
}

void TimelineTrackCanvas::paintCompactRow(QPainter& p, int index)
{
    const EditorTimelineTrackRow& row = m_frame.rows[std::size_t(index)];
    const RowPlan& plan = m_plans[std::size_t(index)];
    const double top = timelineRowTop(index);
    const double ox = m_follower.origin().x();
    p.save();
    p.translate(0, top);
    std::vector<QRectF> shown;
    std::vector<QRectF> hidden;
    std::vector<std::pair<QRectF, bool>> highlighted;
    for (const EditorTimelineClipItem& item : plan.rendered) {
        const QRectF rect =
            timelineClipFrame(item, m_frame.trackWidth, kRowHeight, m_frame.duration);
        if (rect.right() < ox || rect.left() > ox + width())
            continue;
        (item.isHidden ? hidden : shown).push_back(rect);
        const bool selected =
            isTimelineItemSelected(m_frame.interaction.selection, item.selectionTarget);
        if (selected || m_frame.interaction.hoveredClipID == item.id)
            highlighted.emplace_back(rect, selected);
    }
    paintCompactBars(p, hidden, palette::rgb(0.5333, 0.5333, 0.5333, 0.42));
    paintCompactBars(p, shown, palette::rgb(0.5333, 0.5333, 0.5333, 0.92));
    for (const auto& [rect, selected] : highlighted) {
        const double radius = std::min({rect.height() / 2, rect.width() / 2, 5.0});
        QPen pen(palette::white(selected ? 0.92 : 0.48), selected ? 1.1 : 0.9);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rect, radius, radius);
    }
    p.restore();
    (void)row;
}

void TimelineTrackCanvas::paintEvent(QPaintEvent* event)
{
    if (!m_rowsLayerValid || m_layerOrigin != QPointF(m_follower.origin().x(), m_verticalOffset))
        paintRowsLayer();
    QPainter p(this);
    const QRect area = event->rect();
    p.drawPixmap(area, m_rowsLayer,
                 QRectF(QPointF(area.topLeft()) * m_rowsLayer.devicePixelRatio(),
                        QSizeF(area.size()) * m_rowsLayer.devicePixelRatio()));
    // The playhead over everything; it takes no hits.
    const double x = m_frame.playheadX() - m_follower.origin().x();
    m_paintedPlayheadX = x;
    p.setRenderHint(QPainter::Antialiasing);
    const double lineHeight = rowsHeight(m_frame.rows.size()) + 4;
    p.fillRect(QRectF(x, 4 - m_verticalOffset, 1, lineHeight), palette::white(0.82));
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(0.92));
    p.drawEllipse(QRectF(x - 3.5, 1 - m_verticalOffset, 8, 8));
}

void TimelineTrackCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const auto hit = hitTest(event->position());
    std::optional<QString> hovered;
    if (hit && hit->kind == TimelineHitKind::rowGesture && hit->item)
        hovered = hit->item->id;
    m_editor.setHoveredTimelineClip(hovered);
    setCursor(hit && hit->item ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TimelineTrackCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto hit = hitTest(event->position());
    if (hit && hit->item && hit->item->selectionTarget)
        m_editor.selectTimelineClip(hit->item->selectionTarget, true);
}

void TimelineTrackCanvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_editor.setHoveredTimelineClip(std::nullopt);
}

void TimelineTrackCanvas::wheelEvent(QWheelEvent* event)
{
    const QPointF delta = timelineWheelDelta(*event);
    const bool horizontal = std::abs(delta.x()) > std::abs(delta.y()) ||
                            (event->modifiers() & Qt::ShiftModifier) ||
                            maximumVerticalOffset() <= 0;
    if (horizontal) {
        const double step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        m_follower.userScrolled(m_follower.origin() - QPointF(step, 0));
    } else {
        setVerticalOffset(m_verticalOffset - delta.y());
    }
    event->accept();
}

} // namespace frambolt
