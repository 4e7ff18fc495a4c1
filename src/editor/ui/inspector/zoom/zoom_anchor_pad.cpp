/*
 * Draws the anchor grid and turns left-button presses and drags on it into anchor edits. The
 * stored anchor comes from the editor state at each paint, while m_emphasis, the point the other
 * dots light up around, is local and trails the bindings' interaction point through m_spring.
 * Mouse handlers only write to the bindings, and refresh then retargets the animation and
 * repaints. The class makes no subscription to editor changes, so its owner has to call refresh.
 */
#include "editor/ui/inspector/zoom/zoom_anchor_pad.h"

#include "editor/editor_read_port.h"
#include "editor/model/look/zoom_anchor_grid.h"
#include "editor/ui/editor_palette.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "core/main_thread_check.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace frambolt {

namespace grid = zoom_anchor_grid;
namespace palette = editor_palette;

ZoomAnchorPad::ZoomAnchorPad(const EditorReadPort& reads, InspectorBindingsController& bindings,
                             QWidget* parent)
    : QWidget(parent), m_reads(reads), m_bindings(bindings)
{
    setObjectName(QStringLiteral("zoomAnchorPad"));
    setAccessibleName(QStringLiteral("Zoom anchor"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::CrossCursor);
    // Starting at the current point keeps the first refresh from animating in from the origin.
    m_emphasis = bindings.zoom().anchorGridInteractionPoint();
    // The emphasis follows the pointer like a critically damped spring of 0.2 s.
    m_spring = new QVariantAnimation(this);
    m_spring->setDuration(200);
    m_spring->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_emphasis = value.toPointF();
        update();
    });
}

QSize ZoomAnchorPad::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {276, int(grid::kPadHeight)};
}

QSize ZoomAnchorPad::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {int(2 * grid::kGridInset + 1), int(grid::kPadHeight)};
}

QRectF ZoomAnchorPad::gridRect() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return grid::gridRect(QRectF(rect()));
}

void ZoomAnchorPad::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QPointF target = m_bindings.zoom().anchorGridInteractionPoint();
    const bool running = m_spring->state() == QAbstractAnimation::Running;
    // While the animation runs, the target is compared with its end value, so repeated refreshes
    // with an unchanged target don't restart it and stretch the 0.2 s. At rest it is compared with
    // the point shown. A new target starts from the current m_emphasis, so the light never jumps.
    if (running ? m_spring->endValue().toPointF() != target : target != m_emphasis) {
        m_spring->stop();
        m_spring->setStartValue(m_emphasis);
        m_spring->setEndValue(target);
        m_spring->start();
    }
    update();
}

void ZoomAnchorPad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 1. The band.
    const QRectF band = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The band is inset by half a point, which keeps its one-point outline wholly inside the
    // widget.
    p.setPen(QPen(palette::white(0.08), 1));
    p.setBrush(palette::white(0.04));
    p.drawRoundedRect(band, 12, 12);

    // 2. Guide lines at quarters.
    const QRectF g = gridRect();
    p.setPen(QPen(palette::white(0.16), 0.6));
    // Five lines each way, the outer ones on the grid's edges. With nine dots a side, a line runs
    // through every second dot.
    for (int i = 0; i <= 4; ++i) {
        const double x = g.left() + i * 0.25 * g.width();
        const double y = g.top() + i * 0.25 * g.height();
        p.drawLine(QPointF(x, g.top()), QPointF(x, g.bottom()));
        p.drawLine(QPointF(g.left(), y), QPointF(g.right(), y));
    }

    // 3. The dots.
    const QPointF anchor = m_reads.state().zoom.mediaZoomAnchorPoint();
    for (int n = 0; n <= grid::kGridSteps; ++n) {
        for (int m = 0; m <= grid::kGridSteps; ++m) {
            const QPointF centre(g.left() + g.width() * n / grid::kGridSteps,
                                 g.top() + g.height() * m / grid::kGridSteps);
            // The anchor's dot has a fixed size and ignores the emphasis, so it stays recognisable
            // while the light is elsewhere.
            if (grid::isAnchorDot(anchor, n, m)) {
                p.setPen(QPen(palette::white(0.95), 1));
                p.setBrush(palette::white(0.98));
                p.drawEllipse(centre, 5.5, 5.5);
                continue;
            }
            const double proximity = grid::dotProximity(m_emphasis, n, m);
            // Proximity 0 gives a diameter of 4.8 and opacity 0.2, and proximity 1 gives 9.8 and
            // 0.75. Even the brightest dot is thus smaller and dimmer than the anchor's, which is
            // 11 wide.
            const double diameter = 4.8 + 5 * proximity;
            p.setPen(Qt::NoPen);
            p.setBrush(palette::white(0.2 + 0.55 * proximity));
            p.drawEllipse(centre, diameter / 2, diameter / 2);
        }
    }
}

void ZoomAnchorPad::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The gesture opens before the first write, so the press belongs to the same edit as the moves
    // after it.
    m_bindings.beginGesture();
    m_bindings.zoom().dragAnchor(event->position(), gridRect());
}

void ZoomAnchorPad::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        m_bindings.zoom().dragAnchor(event->position(), gridRect());
}

void ZoomAnchorPad::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during the drag must not end it, and a release without a left press
    // here has no gesture to close.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    // The release position goes to the bindings while the gesture is still open; closing it first
    // would leave this last step outside the edit.
    m_bindings.zoom().endAnchorDrag(event->position(), gridRect());
    m_bindings.endGesture();
}

} // namespace frambolt
