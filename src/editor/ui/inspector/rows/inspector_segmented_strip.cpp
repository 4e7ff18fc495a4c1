/*
 * Paints a band of equal segments and turns mouse positions into segment indexes. Painting, hit
 * testing and label fitting all start from the same segment geometry, so what is drawn and what
 * reacts stay in step. The strip stores no selection: it asks the `current` callback at each
 * paint, and a click only emits a signal, after which the strip repaints to show whatever the
 * callback then answers. Hover levels come from a fade object whose changes trigger repaints.
 */
#include "editor/ui/inspector/rows/inspector_segmented_strip.h"

#include "editor/ui/editor_palette.h"
#include "editor/ui/motion/hover_fade.h"
#include "core/main_thread_check.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace frambolt {

namespace palette = editor_palette;

// Counts one space more than the text itself, so a label that just fits still has a little room at
// its sides.
double stripLabelWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(text) + metrics.horizontalAdvance(QLatin1Char(' '));
}

// Shrinks the font in half point steps until the text fits or 8 points are reached. The `max`
// makes the last step land on 8 exactly: 8.3 goes to 8, not 7.8. A font already at 8 or below
// comes back unchanged, so the result may still be too wide.
QFont fittedStripLabelFont(const QFont& font, const QString& text, double width)
{
    constexpr double kSmallestPoints = 8;
    QFont fitted = font;
    for (double points = font.pointSizeF();
         points > kSmallestPoints && stripLabelWidth(fitted, text) > width;) {
        points = std::max(points - 0.5, kSmallestPoints);
        fitted.setPointSizeF(points);
    }
    return fitted;
}

// The hover fade is sized from `m_segments` and not from the parameter, which the move has
// emptied, so that member has to be initialised before `m_hover`. Mouse tracking is needed for
// move events to arrive while no button is pressed.
InspectorSegmentedStrip::InspectorSegmentedStrip(std::vector<InspectorStripSegment> segments,
                                                 std::function<std::optional<int>()> current,
                                                 InspectorStripStyle style, QWidget* parent)
    : QWidget(parent), m_segments(std::move(segments)), m_current(std::move(current)),
      m_style(style), m_hover(new HoverFade(int(m_segments.size()), this))
{
    connect(m_hover, &HoverFade::changed, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

// What the insets and separators leave is shared equally; each separator takes 1 plus its padding
// on both sides. With width 240, no inset, padding 2 and two separators, three segments are (240 -
// 10) / 3 = 76.67 wide, and the second starts at 76.67 + 5 = 81.67. The count is tested to avoid
// dividing by zero.
QRectF InspectorSegmentedStrip::segmentRect(int index) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double inner = width() - 2 * m_style.sideInset;
    const double separators = separatorCount() * (1 + 2 * m_style.separatorPadding);
    const double segment = count() > 0 ? (inner - separators) / count() : inner;
    const double x = m_style.sideInset + index * (segment + 1 + 2 * m_style.separatorPadding);
    return {x, 0, segment, m_style.height};
}

std::optional<int> InspectorSegmentedStrip::segmentAt(const QPointF& position) const
{
    // Each rect is widened to the left over the separator and the padding after it, so pointing at
    // a separator means the segment on its right.
    for (int index = 0; index < count(); ++index)
        if (segmentRect(index).adjusted(-m_style.separatorPadding - 1, 0, 0, 0).contains(position))
            return index;
    return std::nullopt;
}

QSize InspectorSegmentedStrip::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {240, int(m_style.height)};
}

QSize InspectorSegmentedStrip::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {count() * 24, int(m_style.height)};
}

std::optional<int> InspectorSegmentedStrip::hoveredIndex() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_hover->hovered();
}

double InspectorSegmentedStrip::hoverLevel(int index) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_hover->level(index);
}

void InspectorSegmentedStrip::clearHover()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_hover->hover(std::nullopt, false);
}

void InspectorSegmentedStrip::setHovered(std::optional<int> index)
{
    m_hover->hover(index);
}

bool InspectorSegmentedStrip::event(QEvent* event)
{
    // Tool tips belong to segments, not to the widget, so the event is answered here. Hiding on a
    // segment without one removes the tip left from its neighbour.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto index = segmentAt(help->pos());
        if (index && !m_segments[std::size_t(*index)].toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), m_segments[std::size_t(*index)].toolTip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

QRectF InspectorSegmentedStrip::labelRect(int index) const
{
    return segmentRect(index).adjusted(m_style.plateInsetX + 1, 0, -m_style.plateInsetX - 1, 0);
}

// All text labels share one size, that of the label needing the smallest, so the strip looks even.
// If one fits at 11 points and another needs 9.5, both are drawn at 9.5. Segments that draw
// themselves have no say in it.
QFont InspectorSegmentedStrip::labelFont(const QFont& base) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QFont font = base;
    font.setPointSizeF(m_style.fontPoints);
    font.setWeight(QFont::DemiBold);
    QFont smallest = font;
    for (int index = 0; index < count(); ++index) {
        const InspectorStripSegment& s = m_segments[std::size_t(index)];
        if (s.draw)
            continue;
        const QFont fitted = fittedStripLabelFont(font, s.text, labelRect(index).width());
        if (fitted.pointSizeF() < smallest.pointSizeF())
            smallest = fitted;
    }
    return smallest;
}

// A segment with its own drawing always counts as fitting. For text, false means the label is too
// wide even at the shared size, and painting then shortens it with an ellipsis.
bool InspectorSegmentedStrip::labelFits(int index) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const InspectorStripSegment& s = m_segments[std::size_t(index)];
    return s.draw || stripLabelWidth(labelFont(font()), s.text) <= labelRect(index).width();
}

void InspectorSegmentedStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF band(0, 0, width(), m_style.height);
    QPainterPath clip;
    clip.addRoundedRect(band, m_style.bandRadius, m_style.bandRadius);
    // Clipping to the rounded band keeps the plates of the outer segments inside its corners.
    p.setClipPath(clip);
    p.fillRect(band, m_style.darkBand ? palette::black(m_style.bandOpacity)
                                      : palette::white(m_style.bandOpacity));
    const std::optional<int> current = m_current ? m_current() : std::nullopt;
    QFont font = p.font();
    font.setPointSizeF(m_style.fontPoints);
    font.setWeight(QFont::DemiBold);
    const QFont labels = labelFont(p.font());
    p.setFont(font);
    for (int index = 0; index < count(); ++index) {
        const QRectF segment = segmentRect(index);
        const bool selected = current == index;
        // A selected segment counts as fully hovered, so its ink is at full strength and does not
        // change under the pointer. Otherwise the level blends plate and ink: at 0.5 the plate has
        // opacity 0.05, and ink between 0.6 and 1.0 comes out at 0.8.
        const double hovered = selected ? 1.0 : m_hover->level(index);
        const double plate = selected ? m_style.selectedPlateOpacity : 0.10 * hovered;
        if (plate > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette::white(plate));
            p.drawRoundedRect(segment.adjusted(m_style.plateInsetX, m_style.plateInsetY,
                                               -m_style.plateInsetX, -m_style.plateInsetY),
                              m_style.plateRadius, m_style.plateRadius);
        }
        const QColor ink = palette::white(
            m_style.textOpacity + (m_style.selectedTextOpacity - m_style.textOpacity) * hovered);
        const InspectorStripSegment& s = m_segments[std::size_t(index)];
        if (s.draw) {
            s.draw(p, segment, ink);
        } else {
            p.setPen(ink);
            const QRectF label = labelRect(index);
            p.setFont(labels);
            // The spare space counted while fitting is taken off again here, so the text is elided
            // against the same limit that `labelFits` uses.
            const double spaces = stripLabelWidth(labels, QString());
            p.drawText(
                label, Qt::AlignCenter,
                QFontMetricsF(labels).elidedText(s.text, Qt::ElideRight, label.width() - spaces));
            // Puts the unshrunk font back, so a segment that draws itself gets the same font
            // whether or not a text segment came before it.
            p.setFont(font);
        }
        if (index + 1 < count()) {
            const double x = segment.right() + m_style.separatorPadding;
            p.fillRect(QRectF(x, (m_style.height - m_style.separatorHeight) / 2, 1,
                              m_style.separatorHeight),
                       palette::white(0.12));
        }
    }
}

// While hovering is suspended the last hovered segment stays as it is; `leaveEvent` follows the
// same rule, so leaving the strip does not clear it either.
void InspectorSegmentedStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_hoverSuspended && m_hoverSuspended())
        return;
    setHovered(segmentAt(event->position()));
}

void InspectorSegmentedStrip::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_hoverSuspended && m_hoverSuspended())
        return;
    setHovered(std::nullopt);
}

// The segment under the pointer at the release counts, even if the press was on another one; a
// release outside all segments does nothing. The repaint comes after the signal so that it shows
// the selection the receiver has just stored.
void InspectorSegmentedStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto index = segmentAt(event->position())) {
        emit segmentClicked(*index);
        update();
    }
}

} // namespace frambolt
