/*
 * Draws the ruler strip and turns pointer and wheel input on it into scrubbing and scrolling. The
 * ruler is painted into an image that is kept between paints; the playhead and the readout are
 * laid over it each time, so a playhead step draws no ticks. Positions in the frame are track
 * coordinates, and the follower's origin turns them into widget coordinates and back. The strip
 * asks for a repaint itself when that origin changes; a change in the frame needs an update() from
 * outside.
 */
#include "editor/ui/timeline/timeline_scrub_strip.h"

#include "editor/ui/horizontal_scroll_sync.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/editor_tool_rail.h"
#include "editor/ui/timeline/timeline_paint.h"
#include "editor/ui/timeline/tools/timeline_tools.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace frambolt {

namespace palette = editor_palette;

TimelineScrubStrip::TimelineScrubStrip(const TimelineBarFrame& frame,
                                       HorizontalScrollFollower& follower, TimelineTools& tools,
                                       QWidget* parent)
    : QWidget(parent), m_frame(frame), m_follower(follower), m_tools(tools)
{
    setObjectName(QStringLiteral("timelineScrubStrip"));
    // Qt no longer clears the strip before painting, so paintEvent has to cover it all; the
    // backdrop does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&follower, &HorizontalScrollFollower::originChanged, this,
            qOverload<>(&QWidget::update));
}

QString TimelineScrubStrip::readoutText() const
{
    return formattedLayerTime(m_frame.playbackTime) + QStringLiteral(" / ") +
           formattedLayerTime(m_frame.duration);
}

double TimelineScrubStrip::visibleTrackEnd() const
{
    // With a track 2000 wide, a strip 800 wide and the origin at 300 this is 1100, the strip's
    // right edge. With the origin at 1500 it is 2000, the track's own end.
    return std::min(std::max(m_frame.trackWidth, 1.0), m_follower.origin().x() + width());
}

QRectF TimelineScrubStrip::readoutRect() const
{
    const double right = visibleTrackEnd() - 8 - m_follower.origin().x();
    return {right - 200, 0, 200, 24};
}

void TimelineScrubStrip::paintEvent(QPaintEvent*)
{
    const double ox = m_follower.origin().x();
    const double w = std::max(m_frame.trackWidth, 1.0);
    const qreal ratio = devicePixelRatioF();
    const QPointF key(ox, w);
    // The image's size is compared in device pixels, so a move to a screen with another pixel
    // ratio draws the ruler again.
    if (m_ruler.size() != size() * ratio || key != m_rulerKey ||
        m_rulerTicks != m_frame.ruler.majorTicks.data()) {
        m_rulerKey = key;
        m_rulerTicks = m_frame.ruler.majorTicks.data();
        m_ruler = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_ruler.setDevicePixelRatio(ratio);
        m_ruler.fill(Qt::transparent);
        QPainter p(&m_ruler);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-ox, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::white(0.04));
        p.drawRoundedRect(QRectF(0, 0, w, 24), 12, 12);
        const double left = ox - 30;
        const double right = ox + width() + 30;
        for (const TimelineRulerTick& tick : m_frame.ruler.minorTicks) {
            if (tick.x >= left && tick.x <= right)
                p.fillRect(QRectF(tick.x, 16, 1, 8), palette::white(0.08));
        }
        p.setFont(timelineFont(10, QFont::Medium, true));
        // Labels keep clear of the readout, wherever it is drawn.
        const double readoutEnd = visibleTrackEnd();
        for (const TimelineRulerTick& tick : m_frame.ruler.majorTicks) {
            // Major ticks get 60 more on either side than minor ones: a label is 54 wide and can
            // reach into view from a tick outside it.
            if (tick.x < left - 60 || tick.x > right + 60)
                continue;
            p.fillRect(QRectF(tick.x, 12, 1, 12), palette::white(0.15));
            if (tick.label && isTimelineRulerLabelDrawn(tick.x, w) &&
                isTimelineRulerLabelDrawn(tick.x, readoutEnd)) {
                p.setPen(palette::white(0.34));
                p.drawText(QRectF(timelineRulerLabelLeft(tick.x, w), 0, 54, 12), Qt::AlignCenter,
                           *tick.label);
            }
        }
        // The painter has to leave the image before the image is handed on to be faded.
        p.end();
        fadeLayerEdges(m_ruler, timelineEdgeFades(ox, m_frame.viewportWidth, w), 0);
    }
    // Opaque: a playhead step repaints the strip alone, not the panes beneath it.
    const QImage& backdrop = m_backdrop.of(*this);
    QPainter p(this);
    p.drawImage(0, 0, backdrop);
    p.drawImage(0, 0, m_ruler);
    p.fillRect(QRectF(m_frame.playheadX() - ox, 0, 1, 24), palette::white(0.74));
    p.setFont(timelineFont(10, QFont::Medium, true));
    p.setPen(palette::white(0.65));
    p.drawText(readoutRect(), Qt::AlignVCenter | Qt::AlignRight, readoutText());
}

QPointF TimelineScrubStrip::toTrack(QPointF widgetPoint) const
{
    return widgetPoint + QPointF(m_follower.origin().x(), 0);
}

void TimelineScrubStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_tools.rulerScrub().press({}, {toTrack(event->position()), QPointF()});
}

void TimelineScrubStrip::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is off here, so Qt sends moves only while a button is held.
    m_tools.rulerScrub().move({toTrack(event->position()), QPointF()});
}

void TimelineScrubStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_tools.rulerScrub().release({toTrack(event->position()), QPointF()});
}

void TimelineScrubStrip::wheelEvent(QWheelEvent* event)
{
    const QPointF delta = timelineWheelDelta(*event);
    // The larger axis wins, so a plain vertical wheel scrolls sideways: a delta of (2, -40) moves
    // the origin 40 to the right.
    const double step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    m_follower.userScrolled(m_follower.origin() - QPointF(step, 0));
    event->accept();
}

} // namespace frambolt
