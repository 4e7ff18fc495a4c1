/*
 * Lets the style paint the button without its label, then draws the fitted text over it. Painting
 * and tooltip both ask shownText(), so after a resize the tooltip agrees with what is drawn.
 */
#include "editor/ui/fitted_text_button.h"

#include "core/main_thread_check.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace frambolt {

FittedTextButton::FittedTextButton(const QString& text, double textInset, double minimumScale,
                                   QWidget* parent)
    : QPushButton(text, parent), m_textInset(textInset), m_minimumScale(minimumScale)
{
}

void FittedTextButton::setTextColors(const QColor& normal, const QColor& checked)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_normal = normal;
    m_checked = checked;
    update();
}

QRectF FittedTextButton::textBox() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return QRectF(rect()).adjusted(m_textInset, 0, -m_textInset, 0);
}

FittedText FittedTextButton::shownText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return fitTextToWidth(text(), font(), textBox().width(), m_minimumScale);
}

void FittedTextButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const FittedText fitted = shownText();
    // Cleared after initStyleOption(), which copies the button's text in; left there, the style
    // would draw the uncut text beneath the fitted one.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    p.setFont(fitted.font);
    p.setPen(isChecked() ? m_checked : m_normal);
    p.drawText(textBox(), Qt::AlignCenter, fitted.text);
}

void FittedTextButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    followFit();
}

void FittedTextButton::followFit()
{
    // An empty tooltip takes away one left over from a narrower size.
    setToolTip(shownText().whole ? QString() : text());
}

} // namespace frambolt
