/*
 * Draws a two-handle range bar and turns mouse drags into value deltas. xForValue() maps values to
 * pixels for painting and for choosing a handle, and the move handler applies the inverse scale
 * through the same usableWidth(). Dragging does not change the stored values: the owner reacts to
 * the signals and calls setValues(), which repaints.
 */
#include "editor/ui/inspector/timing/range_track.h"

#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace palette = editor_palette;

namespace range_track {

// A width of 200 gives 188. The outer floor of 1 covers bars narrower than the insets and lets the
// move handler divide by the result.
double usableWidth(double width)
{
    return std::max(std::max(width, 1.0) - 2 * kInset, 1.0);
}

// With origin 0, length 12 and width 200, value 3 lands at 0.25 × 188 + 6 = 53. A length of 0 or
// less puts both handles at the left inset. The NaN test comes before clamp(), which would let a
// NaN through.
double xForValue(double t, double origin, double length, double width)
{
    double ratio = length > 0 ? (t - origin) / length : 0;
    if (std::isnan(ratio))
        ratio = 0;
    return std::clamp(ratio, 0.0, 1.0) * usableWidth(width) + kInset;
}

RangeHandle nearerHandle(double pressX, double startX, double endX)
{
    return std::abs(pressX - startX) <= std::abs(pressX - endX) ? RangeHandle::start
                                                                : RangeHandle::end;
}

} // namespace range_track

RangeTrack::RangeTrack(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(range_track::kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void RangeTrack::setValues(double origin, double length, double start, double end)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (origin == m_origin && length == m_length && start == m_start && end == m_end)
        return;
    m_origin = origin;
    m_length = length;
    m_start = start;
    m_end = end;
    update();
}

double RangeTrack::startX() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return range_track::xForValue(m_start, m_origin, m_length, width());
}

double RangeTrack::endX() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return range_track::xForValue(m_end, m_origin, m_length, width());
}

void RangeTrack::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = std::max(double(width()), 1.0);
    const double y = std::max(double(height()), 22.0) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? palette::white(0.14) : palette::white(0.07));
    p.drawRoundedRect(QRectF(0, y - 2, w, 4), 2, 2);
    const double sx = startX();
    const double ex = endX();
    // Handles that meet still get a bar 2 wide, centred on them: at 50 it runs from 49 to 51.
    const double rangeWidth = std::max(ex - sx, 2.0);
    p.setBrush(palette::indigo(isEnabled() ? 0.92 : 0.4));
    p.drawRoundedRect(QRectF(sx + (ex - sx) / 2 - rangeWidth / 2, y - 2.5, rangeWidth, 5), 2.5,
                      2.5);
    p.setPen(QPen(palette::black(0.4), 0.6));
    p.setBrush(palette::white(isEnabled() ? 0.95 : 0.5));
    const double r = range_track::kHandleSize / 2;
    for (const double x : {sx, ex})
        p.drawEllipse(QPointF(x, y), r, r);
}

void RangeTrack::mousePressEvent(QMouseEvent* event)
{
    // A further press during a drag must not replace the handle or the press position.
    if (event->button() != Qt::LeftButton || m_handle) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressX = event->position().x();
    m_pressLength = m_length;
    const RangeHandle handle = range_track::nearerHandle(m_pressX, startX(), endX());
    // Set before the signals, so isDragging() is already true in their slots.
    m_handle = handle;
    emit dragStarted(handle);
    emit dragMoved(handle, 0);
}

void RangeTrack::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_handle)
        return;
    // On a bar 200 wide with length 10, moving 47 pixels gives 47 / 188 × 10 = 2.5.
    const double delta =
        (event->position().x() - m_pressX) / range_track::usableWidth(width()) * m_pressLength;
    emit dragMoved(*m_handle, delta);
}

void RangeTrack::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_handle || event->button() != Qt::LeftButton)
        return;
    // Cleared first, so slots of dragFinished() see the drag as over.
    m_handle.reset();
    emit dragFinished();
}

} // namespace frambolt
