/*
 * Paints a rounded box behind a frameless, transparent QLineEdit and leaves text, cursor and
 * selection to the base class. The enter and leave handlers keep the hover flag, while focus is
 * read at paint time. Focus changes also go out through the focusChanged callback, which may be
 * unset.
 */
#include "editor/ui/code/code_mode_search_field.h"

#include "editor/ui/code/code_mode_style.h"
#include "core/main_thread_check.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace frambolt {

CodeModeSearchField::CodeModeSearchField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
    setFrame(false);
    setFont(code_mode_style::font(11));
    setTextMargins(8, 0, 8, 0);
    setFixedHeight(24);
    setAttribute(Qt::WA_Hover);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, editor_palette::white(0.9));
    p.setColor(QPalette::PlaceholderText, editor_palette::white(0.35));
    setPalette(p);
}

QSize CodeModeSearchField::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {160, 24};
}

void CodeModeSearchField::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QLineEdit::paintEvent() opens its own; two
        // painters cannot be active on one widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool focused = hasFocus();
        const double borderWidth = focused ? 1.5 : 1;
        // A stroke is centred on its path, so the box shrinks by half the pen width: 0.75 on each
        // side at 1.5, which keeps the outer half from being clipped.
        const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2,
                                                   -borderWidth / 2, -borderWidth / 2);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        painter.fillPath(path, editor_palette::black(focused || m_hovered ? 0.38 : 0.26));
        const QColor border = focused     ? code_mode_style::blue(0.88)
                              : m_hovered ? editor_palette::white(0.26)
                                          : editor_palette::white(0.1);
        painter.setPen(QPen(border, borderWidth));
        painter.drawPath(path);
    }
    QLineEdit::paintEvent(event);
}

void CodeModeSearchField::enterEvent(QEnterEvent* event)
{
    QLineEdit::enterEvent(event);
    m_hovered = true;
    update();
}

void CodeModeSearchField::leaveEvent(QEvent* event)
{
    QLineEdit::leaveEvent(event);
    m_hovered = false;
    update();
}

void CodeModeSearchField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (focusChanged)
        focusChanged(true);
}

void CodeModeSearchField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // When another window merely becomes active, this field stays its window's focus widget and
    // the loss is not reported, so the owner still counts it as focused.
    if (event->reason() == Qt::ActiveWindowFocusReason && window()->focusWidget() == this)
        return;
    if (focusChanged)
        focusChanged(false);
}

} // namespace frambolt
