/*
 * Paints the two kinds of code mode button, one with a title and one with a symbol. The shared
 * base keeps the look, the prominent flag and the hovered state, and derives the colours from
 * them. Each subclass paints in the same order: dim if disabled, draw the base's frame, then put
 * its own content on top.
 */
#include "editor/ui/code/code_mode_buttons.h"

#include "editor/ui/code/code_mode_style.h"
#include "editor/ui/editor_icons.h"
#include "core/main_thread_check.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace frambolt {

namespace {

using editor_palette::indigo;

// Used for both measuring in sizeHint() and painting; if the two differed, the title would no
// longer match the room reserved for it.
QFont actionFont()
{
    return code_mode_style::font(11, QFont::DemiBold);
}

const CodeModeButtonLook kActionLook{};

// Fields not named here keep the defaults of the struct. The names must stay in the order in which
// the struct declares them, or this does not compile.
const CodeModeButtonLook kIconLook{.cornerRadius = 8,
                                   .prominentFill = 0.82,
                                   .prominentFillHovered = 0.94,
                                   .prominentBorder = 0.94,
                                   .fill = 0.08,
                                   .fillHovered = 0.16,
                                   .border = 0.1,
                                   .borderHovered = 0.22,
                                   .foreground = 0.82};

} // namespace

CodeModeButton::CodeModeButton(const CodeModeButtonLook& look, bool prominent, QWidget* parent)
    : QAbstractButton(parent), m_look(look), m_prominent(prominent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

QColor CodeModeButton::backgroundColor() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_prominent)
        return indigo(m_hovered ? m_look.prominentFillHovered : m_look.prominentFill);
    return editor_palette::white(m_hovered ? m_look.fillHovered : m_look.fill);
}

QColor CodeModeButton::borderColor() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A prominent button keeps one border whether hovered or not; only its fill reacts to the
    // pointer.
    if (m_prominent)
        return indigo(m_look.prominentBorder);
    return editor_palette::white(m_hovered ? m_look.borderHovered : m_look.border);
}

QColor CodeModeButton::foregroundColor() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return editor_palette::white(m_prominent ? 1 : m_look.foreground);
}

// Leaves the painter with antialiasing on and the border's pen set, so callers choose their own
// pen afterwards.
void CodeModeButton::paintFrame(QPainter& painter) const
{
    const double radius = m_look.cornerRadius;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), radius, radius);
    painter.fillPath(path, backgroundColor());
    painter.setPen(QPen(borderColor(), 1));
    QPainterPath outline;
    // A pen 1 wide is centred on its path, so the path is moved in by half a unit to keep the
    // stroke inside the widget. At a width of 30 it runs from 0.5 to 29.5 and covers 0 to 1 and 29
    // to 30. The radius shrinks by the same half, so the corners stay parallel to the fill.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5,
                           radius - 0.5);
    painter.drawPath(outline);
}

void CodeModeButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Unlike the chrome buttons, the hovered state lives in the button itself, so it has to ask
    // for its own repaint here and on leave.
    m_hovered = true;
    update();
}

void CodeModeButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

CodeModeActionButton::CodeModeActionButton(const QString& title, bool prominent, QWidget* parent)
    : CodeModeButton(kActionLook, prominent, parent)
{
    setText(title);
}

QSize CodeModeActionButton::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Rounded up so the title is not cut, plus 10 on either side: a title 41.3 wide gives 42 + 20
    // = 62.
    return {int(std::ceil(QFontMetricsF(actionFont()).horizontalAdvance(text()))) + 20, 24};
}

void CodeModeActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Set before the frame is painted, so background, border and title all fade together.
    if (!isEnabled())
        painter.setOpacity(0.45); // an action that cannot run now looks it
    paintFrame(painter);
    painter.setFont(actionFont());
    painter.setPen(foregroundColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

CodeModeIconButton::CodeModeIconButton(const QString& systemName, bool prominent,
                                       const QString& help, QWidget* parent)
    : CodeModeButton(kIconLook, prominent, parent), m_systemName(systemName)
{
    setToolTip(help);
    // The fixed size holds whatever the layout does; sizeHint() below reports the same 30 x 30 and
    // has to be changed along with it.
    setFixedSize(30, 30);
}

QSize CodeModeIconButton::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {30, 30};
}

void CodeModeIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.45);
    paintFrame(painter);
    // A 10 pt bold symbol.
    const QRectF symbol(QPointF(0, 0), QSizeF(12, 12));
    editor_icons::drawIcon(painter, m_systemName,
                           symbol.translated(rect().center() - symbol.center()), foregroundColor());
}

} // namespace frambolt
