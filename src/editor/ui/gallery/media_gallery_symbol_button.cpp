/*
 * Draws one symbol on a rounded background and picks fill and tint from the disabled, selected and
 * hovered states. The setter and the mouse events only store a flag and ask for a repaint;
 * paintEvent resolves the colours from the flags each time. The hover flag is stored before
 * hoverChanged goes out, so a listener that asks isHovered gets the new value.
 */
#include "editor/ui/gallery/media_gallery_symbol_button.h"

#include "editor/ui/editor_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace frambolt {

MediaGallerySymbolButton::MediaGallerySymbolButton(const QString& symbol,
                                                   const MediaGallerySymbolButtonLook& look,
                                                   QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(look)
{
    setFixedSize(look.size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void MediaGallerySymbolButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void MediaGallerySymbolButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
    emit hoverChanged(true);
}

void MediaGallerySymbolButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
    emit hoverChanged(false);
}

void MediaGallerySymbolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    QColor fill = m_look.fill;
    QColor tint = m_look.tint;
    // The order of the tests is the precedence: disabled beats selected, selected beats hovered. A
    // tint left unset is an invalid QColor and falls back to the normal tint.
    if (!enabled) {
        fill = m_look.disabledFill;
        tint = m_look.disabledTint.isValid() ? m_look.disabledTint : m_look.tint;
    } else if (m_selected) {
        fill = m_look.selectedFill;
        tint = m_look.activeTint.isValid() ? m_look.activeTint : m_look.tint;
    } else if (m_hovered) {
        fill = m_look.hoveredFill;
        tint = m_look.activeTint.isValid() ? m_look.activeTint : m_look.tint;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
    p.fillPath(shape, fill);
    // The default symbolSize 11 gives a side of 12.65, which starts at (28 - 12.65) / 2 = 7.675 in
    // a 28 pixel button.
    const double side = m_look.symbolSize * 1.15;
    const QRectF target(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
    editor_icons::drawIcon(p, m_symbol, target, tint);
}

} // namespace frambolt
