/*
 * Paints the chrome's buttons from a look, a symbol, a title and a few states, and reports the
 * pointer to the workspace. The hovered state is not kept in the button: enter and leave write it
 * to the workspace, and the button repaints when the editor announces a hover change. Painting
 * then reads the state back from the workspace. The setters return early on an equal value and ask
 * for a new layout only when the size hint may change.
 */
#include "editor/ui/chrome_button.h"
#include "editor/editor_change_follow.h"

#include "editor/ui/editor_icons.h"
#include "editor/workspace/workspace_controller.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace frambolt {

ChromeButton::ChromeButton(const EditorReadPort& reads, WorkspaceController& workspace,
                           HoverArea area, QString controlID, QWidget* parent)
    : QAbstractButton(parent), m_workspace(workspace), m_area(area),
      m_controlID(std::move(controlID))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setObjectName(m_controlID);
    // Enter and leave do not call update() themselves; this subscription is what repaints the
    // button, also when another control takes over the hover.
    followEditorChanges(reads, EditorChange::hover, this, qOverload<>(&QWidget::update));
}

void ChromeButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void ChromeButton::setLook(const ChromeButtonLook& look)
{
    // Owners set their look on every change of the editor (while playing, every tick): the
    // same look neither lays out nor repaints again.
    if (look == m_look)
        return;
    m_look = look;
    // The font, icon size, spacing and padding of the look all enter into sizeHint().
    updateGeometry();
    update();
}

void ChromeButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    // Selection changes only colours, so a repaint is enough and the layout is left alone.
    m_selected = selected;
    update();
}

void ChromeButton::setTitleVisible(bool visible)
{
    if (m_titleVisible == visible)
        return;
    m_titleVisible = visible;
    updateGeometry();
    update();
}

void ChromeButton::setProgress(std::optional<double> progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    update();
}

bool ChromeButton::isHovered() const
{
    return m_workspace.state().hoverGroup(m_area).isHovered(m_controlID);
}

QSize ChromeButton::sizeHint() const
{
    const QFontMetrics metrics(m_look.font);
    int width = int(m_look.horizontalPadding * 2);
    if (!m_symbol.isEmpty())
        width += int(std::ceil(m_look.iconSize * 2.3));
    if (m_titleVisible && !text().isEmpty())
        width += metrics.horizontalAdvance(text()) + int(m_look.spacing);
    // With the default look and a title 50 wide, the icon takes ceil(14 * 2.3) = 33 and the title
    // 50 + 10, so the hint is 93 x 24. A button with neither still gets 24 x 24.
    return {std::max(width, 24), 24};
}

void ChromeButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = isHovered() && isEnabled();
    // Selected wins over hovered, and a disabled button never shows the hovered colours.
    const QColor fill = m_selected ? m_look.selectedFill
                        : hovered  ? m_look.hoveredFill
                                   : m_look.idleFill;
    const QColor foreground = m_selected ? m_look.selectedForeground
                              : hovered  ? m_look.hoveredForeground
                                         : m_look.idleForeground;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
    p.fillPath(shape, fill);
    if (m_progress) {
        const double fraction =
            std::isfinite(*m_progress) ? std::clamp(*m_progress, 0.0, 1.0) : 0.0;
        // The bar is at least 6 wide, so progress shows even at zero: in a button 100 wide, 0.02
        // gives 6 rather than 2, and 0.5 gives 50. A value that is not finite counts as zero.
        const double barWidth = std::max(width() * fraction, 6.0);
        p.save();
        // Keeps the bar inside the rounded corners; the restore below lifts the clip again before
        // the icon and title are drawn.
        p.setClipPath(shape);
        p.fillRect(QRectF(0, 0, barWidth, height()), QColor(255, 255, 255, 46));
        p.restore();
    }
    // Set after the background and the bar, so only the icon and the title are dimmed.
    if (!isEnabled())
        p.setOpacity(0.5);

    const bool showTitle = m_titleVisible && !text().isEmpty();
    const double iconBox = m_symbol.isEmpty() ? 0 : std::min<double>(height(), 32);
    const QFontMetricsF metrics(m_look.font);
    const double titleWidth = showTitle ? metrics.horizontalAdvance(text()) : 0;
    const double gap = iconBox > 0 && showTitle ? m_look.spacing : 0;
    // Icon, gap and title are centred as one group: in a width of 100 with a box of 24, a gap of
    // 10 and a title of 40, the icon box starts at 13 and the title at 47.
    double x = m_look.leadingAligned ? m_look.horizontalPadding
                                     : (width() - iconBox - gap - titleWidth) / 2;
    if (iconBox > 0) {
        const QRectF box(x, (height() - iconBox) / 2, iconBox, iconBox);
        const double s = m_look.iconSize;
        editor_icons::drawIcon(p, m_symbol,
                               QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                               foreground);
        x += iconBox + gap;
    }
    if (showTitle) {
        p.setFont(m_look.font);
        p.setPen(foreground);
        // The width left may be negative in a narrow button; it is held at zero, and a title that
        // does not fit is elided.
        const QRectF textRect(x, 0, std::max(0.0, width() - x - m_look.horizontalPadding),
                              height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
    }
}

void ChromeButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // The hover is recorded under this button's own ID, the same key isHovered() asks for, so IDs
    // must differ within one area.
    m_workspace.setHover(m_area, m_controlID, true);
}

void ChromeButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_workspace.setHover(m_area, m_controlID, false);
}

} // namespace frambolt
