#pragma once

// Fonts, colours and small widgets shared by the assistant pane's parts: the system font at
// a point size and weight, white text at an opacity, wrapping labels and card frames.
//
// Thread contract: main thread only.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

class QWidget;

namespace frambolt::assistant_style {

QFont font(double pointSize, QFont::Weight weight, bool monospaced = false);
inline QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
// "rgba(…)" for style sheets.
QString css(const QColor& color);
// A label in the given font and colour; wrapping ones never truncate.
QLabel* label(const QString& text, double pointSize, QFont::Weight weight, const QColor& color,
              bool wraps = true, QWidget* parent = nullptr);
void setLabelColor(QLabel* label, const QColor& color);
// The rounded card frame: black fill and white stroke at the given opacities.
QString cardStyleSheet(const QString& objectName, double radius, double fill, double stroke);

} // namespace frambolt::assistant_style
