#include "editor/ui/code/code_mode_buttons.h"

#include "editor/ui/code/code_mode_style.h"
#include "editor/ui/editor_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace frambolt {

namespace {

using editor_palette::indigo;
using editor_palette::white;

// A rounded rectangle filled, then stroked 1 pt wide inside the widget.
void paintPill(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill,
               const QColor& border)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(bounds, radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    QPainterPath outline;
    outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.drawPath(outline);
}

QFont actionFont()
{
    return code_mode_style::font(11, QFont::DemiBold);
}

} // namespace

CodeModeActionButton::CodeModeActionButton(const QString& title, bool prominent, QWidget* parent)
    : QAbstractButton(parent), m_prominent(prominent)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

QColor CodeModeActionButton::backgroundColor() const
{
    if (m_prominent)
        return indigo(m_hovered ? 0.95 : 0.82);
    return white(m_hovered ? 0.18 : 0.11);
}

QColor CodeModeActionButton::borderColor() const
{
    if (m_prominent)
        return indigo(0.95);
    return white(m_hovered ? 0.28 : 0.12);
}

QColor CodeModeActionButton::foregroundColor() const
{
    return m_prominent ? white(1) : white(0.86);
}

QSize CodeModeActionButton::sizeHint() const
{
    return {int(std::ceil(QFontMetricsF(actionFont()).horizontalAdvance(text()))) + 20, 24};
}

void CodeModeActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPill(painter, rect(), 6, backgroundColor(), borderColor());
    painter.setFont(actionFont());
    painter.setPen(foregroundColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void CodeModeActionButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void CodeModeActionButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

CodeModeIconButton::CodeModeIconButton(const QString& systemName, bool prominent,
                                       const QString& help, QWidget* parent)
    : QAbstractButton(parent), m_systemName(systemName), m_prominent(prominent)
{
    setToolTip(help);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(30, 30);
}

QColor CodeModeIconButton::backgroundColor() const
{
    if (m_prominent)
        return indigo(m_hovered ? 0.94 : 0.82);
    return white(m_hovered ? 0.16 : 0.08);
}

QColor CodeModeIconButton::borderColor() const
{
    if (m_prominent)
        return indigo(0.94);
    return white(m_hovered ? 0.22 : 0.1);
}

QColor CodeModeIconButton::foregroundColor() const
{
    return m_prominent ? white(1) : white(0.82);
}

QSize CodeModeIconButton::sizeHint() const
{
    return {30, 30};
}

void CodeModeIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPill(painter, rect(), 8, backgroundColor(), borderColor());
    // A 10 pt bold symbol.
    const QRectF symbol(QPointF(0, 0), QSizeF(12, 12));
    editor_icons::drawIcon(painter, m_systemName,
                           symbol.translated(rect().center() - symbol.center()), foregroundColor());
}

void CodeModeIconButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void CodeModeIconButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

} // namespace frambolt
