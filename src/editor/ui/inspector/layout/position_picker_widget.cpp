/*
 * Draws the board and turns pointer positions into grid cells. A press, drag or release goes
 * through pick(), which only emits the nearest cell; the dot and the header change once the caller
 * answers with setSelection(), which also starts the animation that paintEvent() reads through
 * m_progress. Painting and picking take their grid from the same function, in coordinates relative
 * to the board, so a dot is drawn where it is picked.
 */
#include "editor/ui/inspector/layout/position_picker_widget.h"

#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace frambolt {

namespace {

constexpr int kPickerHeaderHeight = 16;
constexpr int kPickerSpacing = 8;
constexpr double kPickerBoardHeight = 112;
constexpr double kPickerGridMargin = 20;
constexpr double kPickerBoardRadius = 12;
constexpr double kPickerDotDiameter = 6.5;
constexpr double kPickerSelectedDotDiameter = 11;

QFont pickerFont(double points, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace

// A 240 × 112 board gives a 200 × 72 grid at (20, 20). On a board narrower than 41 the width stays
// 1, so the rectangle never turns inside out.
QRectF positionPickerGridRect(const QSizeF& boardSize)
{
    return {kPickerGridMargin, kPickerGridMargin,
            std::max(boardSize.width() - 2 * kPickerGridMargin, 1.0),
            std::max(boardSize.height() - 2 * kPickerGridMargin, 1.0)};
}

// Any location yields a cell, even one far outside the grid. With the grid at (20, 20) sized 200 ×
// 72, columns lie 50 apart and rows 18 apart, so (100, 60) goes to the crossing at (120, 56), the
// centre cell.
PositionGridPlacement nearestGridPlacement(const QPointF& location, const QRectF& grid)
{
    const auto cells = allCases<PositionGridPlacement>();
    PositionGridPlacement best = cells.front();
    double bestDistance = QLineF(location, point(best, grid)).length();
    for (const PositionGridPlacement cell : cells.subspan(1)) {
        const double distance = QLineF(location, point(cell, grid)).length();
        if (distance < bestDistance) { // strictly nearer: a tie keeps the earlier cell
            best = cell;
            bestDistance = distance;
        }
    }
    return best;
}

PositionPickerWidget::PositionPickerWidget(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title), m_spring(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_spring->setDuration(120);
    m_spring->setStartValue(0.0);
    m_spring->setEndValue(1.0);
    // OutBack runs past 1 before settling there, so m_progress may exceed 1; paintEvent() lets the
    // dot's size overshoot but clamps the opacities.
    m_spring->setEasingCurve(QEasingCurve::OutBack);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

void PositionPickerWidget::setSelection(PositionGridPlacement placement)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A drag can pick the same cell many times; returning here keeps those repeats from restarting
    // the animation.
    if (placement == m_selection)
        return;
    // The old selection must be kept before it is overwritten, since its dot shrinks while the new
    // one grows. If a change comes mid-animation, the dot before that drops to its plain look at
    // once.
    m_previous = m_selection;
    m_selection = placement;
    m_progress = 0;
    // start() does nothing on a running animation, so it is stopped first to begin again from 0.
    m_spring->stop();
    m_spring->start();
    update();
}

QRectF PositionPickerWidget::boardRect() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The board starts at y = 16 + 8 = 24 and keeps its height of 112 whatever the widget's
    // height; only the width follows the widget.
    return {0, double(kPickerHeaderHeight + kPickerSpacing), double(width()), kPickerBoardHeight};
}

QString PositionPickerWidget::headerValueText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return title(m_selection);
}

QSize PositionPickerWidget::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {240, kPickerHeaderHeight + kPickerSpacing + int(kPickerBoardHeight)};
}

QSize PositionPickerWidget::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {1, kPickerHeaderHeight + kPickerSpacing + int(kPickerBoardHeight)};
}

void PositionPickerWidget::paintEvent(QPaintEvent*)
{
    using namespace editor_palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF header(0, 0, width(), kPickerHeaderHeight);
    painter.setFont(pickerFont(11, QFont::Medium));
    painter.setPen(white(0.82));
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.setFont(pickerFont(11, QFont::Normal));
    painter.setPen(white(0.62));
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, headerValueText());

    const QRectF board = boardRect();
    // From here on the origin is the board's corner, matching the coordinates pick() uses.
    painter.translate(board.topLeft());
    const QRectF local(0, 0, board.width(), board.height());
    painter.setPen(QPen(white(0.08), 1));
    painter.setBrush(white(0.04));
    painter.drawRoundedRect(local.adjusted(0.5, 0.5, -0.5, -0.5), kPickerBoardRadius,
                            kPickerBoardRadius);

    const QRectF grid = positionPickerGridRect(local.size());
    painter.setBrush(Qt::NoBrush);
    for (const double fraction : {0.25, 0.5, 0.75}) {
        painter.setPen(QPen(white(fraction == 0.5 ? 0.16 : 0.10), 0.8));
        const double x = grid.left() + fraction * grid.width();
        const double y = grid.top() + fraction * grid.height();
        painter.drawLine(QPointF(x, grid.top()), QPointF(x, grid.bottom()));
        painter.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
    }

    for (const PositionGridPlacement cell : allCases<PositionGridPlacement>()) {
        const QPointF centre = point(cell, grid);
        double diameter = kPickerDotDiameter;
        double selectedWeight = 0;
        // The current cell is tested first, so it wins when both members name the same cell, as
        // they do at the start. The test for m_progress below 1 keeps the overshoot from giving
        // the old dot a negative weight.
        if (cell == m_selection)
            selectedWeight = m_progress;
        else if (cell == m_previous && m_progress < 1)
            selectedWeight = 1 - m_progress;
        // Halfway, at 0.5, the old and new dots are both 8.75 wide with a fill of 0.74.
        diameter += (kPickerSelectedDotDiameter - kPickerDotDiameter) * selectedWeight;
        const double fill = 0.5 + (0.98 - 0.5) * std::clamp(selectedWeight, 0.0, 1.0);
        painter.setBrush(white(fill));
        if (cell == m_selection)
            painter.setPen(QPen(white(0.95 * std::clamp(m_progress, 0.0, 1.0)), 1));
        else
            painter.setPen(Qt::NoPen);
        painter.drawEllipse(centre, diameter / 2, diameter / 2);
    }
}

// Tests the rounded shape, so a press in a corner outside the curve misses, such as one a single
// unit in from both edges.
bool PositionPickerWidget::onBoard(const QPointF& position) const
{
    QPainterPath shape;
    shape.addRoundedRect(boardRect(), kPickerBoardRadius, kPickerBoardRadius);
    return shape.contains(position);
}

void PositionPickerWidget::pick(const QPointF& position)
{
    const QRectF board = boardRect();
    const QPointF local = position - board.topLeft();
    emit positionPicked(nearestGridPlacement(local, positionPickerGridRect(board.size())));
}

void PositionPickerWidget::mousePressEvent(QMouseEvent* event)
{
    // Other presses go to the base class, which ignores them so that a parent can take them.
    if (event->button() != Qt::LeftButton || !onBoard(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    pick(event->position());
}

void PositionPickerWidget::mouseMoveEvent(QMouseEvent* event)
{
    // There is no board test here: a drag that leaves the board goes on picking the nearest cell
    // until release.
    if (m_dragging)
        pick(event->position());
}

void PositionPickerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button does not end the drag.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    pick(event->position());
}

} // namespace frambolt
