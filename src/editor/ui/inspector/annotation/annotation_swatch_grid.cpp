/*
 * Lays out, paints and hit-tests a grid of round colour swatches. Painting and clicks both take
 * their geometry from swatchRect, while sizeHint works from the same cell and gap constants, so
 * the two have to change together. The ring is not stored: it is worked out from the m_current
 * callback at each paint, so a colour changed elsewhere shows only after refresh() or another
 * repaint.
 */
#include "editor/ui/inspector/annotation/annotation_swatch_grid.h"

#include "editor/model/annotation_look/annotation_look_rules.h"
#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace frambolt {

namespace {

constexpr int kSwatchColumns = 10;
constexpr double kCell = 20;
constexpr double kColumnGap = 8;
constexpr double kRowGap = 10;
constexpr double kSwatch = 18;

} // namespace

AnnotationSwatchGrid::AnnotationSwatchGrid(std::vector<QColor> colours,
                                           std::function<QColor()> current,
                                           std::function<void(const QColor&)> apply,
                                           QWidget* parent)
    : QWidget(parent), m_colours(std::move(colours)), m_current(std::move(current)),
      m_apply(std::move(apply))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRectF AnnotationSwatchGrid::swatchRect(int index) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const int column = index % kSwatchColumns;
    const int row = index / kSwatchColumns;
    // The circle is centred in its cell, 1 point in from each side. Index 12 is column 2, row 1,
    // so x = 2 * 28 + 1 = 57 and y = 30 + 1 = 31.
    const double x = column * (kCell + kColumnGap) + (kCell - kSwatch) / 2;
    const double y = row * (kCell + kRowGap) + (kCell - kSwatch) / 2;
    return {x, y, kSwatch, kSwatch};
}

std::optional<int> AnnotationSwatchGrid::ringedIndex() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An unset callback gives an invalid colour, and an invalid colour rings nothing.
    const QColor current = m_current ? m_current() : QColor();
    for (std::size_t i = 0; i < m_colours.size(); ++i)
        if (current.isValid() && isSameAnnotationColor(m_colours[i], current))
            return int(i);
    return std::nullopt;
}

QSize AnnotationSwatchGrid::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const int count = int(m_colours.size());
    // Rounds up, so 12 colours take (12 + 9) / 10 = 2 rows and the hint is 272 by 50. With no
    // colours the max() calls keep the gap count from going negative and the hint is 0 by 0.
    const int rows = (count + kSwatchColumns - 1) / kSwatchColumns;
    const int columns = std::min(count, kSwatchColumns);
    return {int(columns * kCell + std::max(columns - 1, 0) * kColumnGap),
            int(rows * kCell + std::max(rows - 1, 0) * kRowGap)};
}

void AnnotationSwatchGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor current = m_current ? m_current() : QColor();
    for (std::size_t i = 0; i < m_colours.size(); ++i) {
        const QRectF rect = swatchRect(int(i));
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colours[i]);
        painter.drawEllipse(rect);
        const bool ringed = current.isValid() && isSameAnnotationColor(m_colours[i], current);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(editor_palette::white(ringed ? 0.95 : 0.22), ringed ? 1.5 : 1));
        painter.drawEllipse(rect);
    }
}

void AnnotationSwatchGrid::mouseReleaseEvent(QMouseEvent* event)
{
    for (std::size_t i = 0; i < m_colours.size(); ++i) {
        // Growing the circle's rectangle by 1 point gives back the whole square cell, so its
        // corners count as a hit while the gaps between cells do not.
        if (swatchRect(int(i)).adjusted(-1, -1, 1, 1).contains(event->position())) {
            if (m_apply)
                m_apply(m_colours[i]);
            update();
            return;
        }
    }
}

} // namespace frambolt
