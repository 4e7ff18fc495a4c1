/*
 * Draws a title over a rounded strip of equal segments, at most one of them lit, and reports
 * clicks on them. Painting, hit testing and tips all take their geometry from segmentRect(), so
 * they agree at any width. A click only emits segmentClicked; the lit segment changes when the
 * owner answers with setCurrentIndex(). An option shows either its text, shrunk or cut to fit, or
 * a drawing of its own.
 */
#include "editor/ui/inspector/layout/general_segmented_control.h"

#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace frambolt {

namespace {

constexpr int kSegmentedTitleHeight = 15;
constexpr int kSegmentedSpacing = 6;
constexpr double kSegmentedStripHeight = 32;
constexpr double kSegmentedStripRadius = 9;
constexpr double kSegmentedLitRadius = 7;
constexpr double kSegmentedLitInset = 2;
constexpr double kSegmentedDividerHeight = 18;
constexpr double kSegmentedTitleInset = 5;
constexpr double kSegmentedTitleMinimumScale = 0.72;

QFont segmentedFont(double points, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace

GeneralSegmentedControl::GeneralSegmentedControl(const QString& title,
                                                 std::vector<SegmentedControlOption> options,
                                                 QWidget* parent)
    : QWidget(parent), m_title(title), m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

// An index outside the options clears the selection: with three options, 3 lights nothing. No
// signal is emitted, so an owner can call this while following a change without starting a loop.
void GeneralSegmentedControl::setCurrentIndex(std::optional<int> index)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (index && (*index < 0 || *index >= count()))
        index.reset();
    if (index == m_current)
        return;
    m_current = index;
    update();
}

// The strip starts below the title and the gap, at 15 + 6 = 21, and ends at 53, the height that
// both size hints give.
QRectF GeneralSegmentedControl::stripRect() const
{
    return {0, double(kSegmentedTitleHeight + kSegmentedSpacing), double(width()),
            kSegmentedStripHeight};
}

// With four options in a width of 280 each segment is 70 wide, and index 2 starts at 140. The test
// for zero options avoids a division by zero.
QRectF GeneralSegmentedControl::segmentRect(int index) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QRectF strip = stripRect();
    const double segmentWidth = count() > 0 ? strip.width() / count() : strip.width();
    return {strip.left() + index * segmentWidth, strip.top(), segmentWidth, strip.height()};
}

// QRectF counts its edges as inside, so a point exactly on a shared border belongs to the left
// segment, the first one tried. Points in the title row or the gap give none.
std::optional<int> GeneralSegmentedControl::segmentAt(const QPointF& position) const
{
    for (int index = 0; index < count(); ++index)
        if (segmentRect(index).contains(position))
            return index;
    return std::nullopt;
}

QRectF GeneralSegmentedControl::titleRect(int index) const
{
    // Clear of the dividers on both sides.
    return segmentRect(index).adjusted(kSegmentedTitleInset, 0, -kSegmentedTitleInset, 0);
}

// The index must be valid, as it is not checked here. A drawn option reports its text as whole, so
// no tip appears for text that the strip never shows.
FittedText GeneralSegmentedControl::fittedTitle(int index) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const SegmentedControlOption& option = m_options[std::size_t(index)];
    const QFont font = segmentedFont(10.5, QFont::DemiBold);
    if (option.draw) // a drawing stands in for the text
        return {font, option.text, true};
    return fitTextToWidth(option.text, font, titleRect(index).width(), kSegmentedTitleMinimumScale);
}

QSize GeneralSegmentedControl::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {280, kSegmentedTitleHeight + kSegmentedSpacing + int(kSegmentedStripHeight)};
}

QSize GeneralSegmentedControl::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {count() * 24, kSegmentedTitleHeight + kSegmentedSpacing + int(kSegmentedStripHeight)};
}

bool GeneralSegmentedControl::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto index = segmentAt(help->pos());
        // A title that had to be cut shows whole in the tip.
        const QString tip = !index                                 ? QString()
                            : !m_options[*index].toolTip.isEmpty() ? m_options[*index].toolTip
                            : fittedTitle(*index).whole            ? QString()
                                                                   : m_options[*index].text;
        if (!tip.isEmpty())
            QToolTip::showText(help->globalPos(), tip, this, segmentRect(*index).toAlignedRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void GeneralSegmentedControl::paintEvent(QPaintEvent*)
{
    using namespace editor_palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(segmentedFont(11, QFont::Medium));
    painter.setPen(white(0.82));
    painter.drawText(QRectF(0, 0, width(), kSegmentedTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     m_title);

    const QRectF strip = stripRect();
    QPainterPath clip;
    clip.addRoundedRect(strip, kSegmentedStripRadius, kSegmentedStripRadius);
    // The clip stays on for the rest of the painting and keeps drawings inside the rounded ends.
    // The title had to be painted before it, since it lies outside the strip.
    painter.setClipPath(clip);
    painter.fillPath(clip, white(0.06));

    painter.setFont(segmentedFont(10.5, QFont::DemiBold));
    for (int index = 0; index < count(); ++index) {
        const SegmentedControlOption& option = m_options[std::size_t(index)];
        const QRectF segment = segmentRect(index);
        const bool selected = m_current == index;
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(0.18));
            painter.drawRoundedRect(segment.adjusted(kSegmentedLitInset, kSegmentedLitInset,
                                                     -kSegmentedLitInset, -kSegmentedLitInset),
                                    kSegmentedLitRadius, kSegmentedLitRadius);
        }
        if (option.draw) {
            // Centred in the segment: a 20 by 12 drawing in a 70 by 32 segment starts 25 in and 10
            // down. The painter is not saved around the call, so a drawing must put back any clip
            // or transform it changes.
            const QSizeF size = option.drawingSize;
            const QRectF frame(segment.center().x() - size.width() / 2,
                               segment.center().y() - size.height() / 2, size.width(),
                               size.height());
            option.draw(painter, frame, selected);
        } else {
            const FittedText fitted = fittedTitle(index);
            painter.setFont(fitted.font);
            painter.setPen(white(selected ? 0.95 : 0.72));
            painter.drawText(titleRect(index), Qt::AlignCenter, fitted.text);
            // Undoes a font shrunk for this title, so that a drawing in the next segment starts
            // from the standard one.
            painter.setFont(segmentedFont(10.5, QFont::DemiBold));
        }
        if (index + 1 < count()) {
            // The line is one unit wide and straddles the border, half in each segment. The next
            // segment's lit shape is inset by 2 and so does not paint over it.
            const double x = segment.right() - 0.5;
            painter.fillRect(QRectF(x, segment.center().y() - kSegmentedDividerHeight / 2, 1,
                                    kSegmentedDividerHeight),
                             white(0.12));
        }
    }
}

// The release decides, not the press: dragging to another segment picks that one, and letting go
// outside the strip picks nothing. Clicking the segment already lit emits as well.
void GeneralSegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto index = segmentAt(event->position()))
        emit segmentClicked(*index);
}

} // namespace frambolt
