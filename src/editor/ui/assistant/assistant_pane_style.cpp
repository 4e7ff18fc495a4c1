/*
 * Turns sizes, weights and colours into the fonts, style strings and labels that the pane's parts
 * share, with css() as the one place where a colour becomes text.
 */
#include "editor/ui/assistant/assistant_pane_style.h"

#include <QFontDatabase>

namespace frambolt::assistant_style {

QFont font(double pointSize, QFont::Weight weight, bool monospaced)
{
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                         : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSizeF(pointSize);
    f.setWeight(weight);
    return f;
}

QString css(const QColor& color)
{
    // Alpha is written as a fraction with three decimals: white at 0.08 gives
    // rgba(255,255,255,0.080).
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

void setLabelColor(QLabel* label, const QColor& color)
{
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
}

QLabel* label(const QString& text, double pointSize, QFont::Weight weight, const QColor& color,
              bool wraps, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font(pointSize, weight));
    l->setWordWrap(wraps);
    // Keeps markup characters in a message from being read as HTML.
    l->setTextFormat(Qt::PlainText);
    setLabelColor(l, color);
    return l;
}

QString cardStyleSheet(const QString& objectName, double radius, double fill, double stroke)
{
    // The selector matches one object name, so child widgets do not inherit the frame; the card
    // must carry that name.
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
        .arg(objectName, css(QColor::fromRgbF(0, 0, 0, fill)),
             css(QColor::fromRgbF(1, 1, 1, stroke)))
        .arg(radius);
}

} // namespace frambolt::assistant_style
