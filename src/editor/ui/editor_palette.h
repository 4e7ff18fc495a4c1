#pragma once

// The editor window's dark look: colours are black or white at an opacity over a dark base,
// plus the few accent colours of the chrome.

#include <QColor>
#include <QPalette>
#include <QString>

namespace frambolt::editor_palette {

inline QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
inline QColor black(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}
inline QColor rgb(double r, double g, double b, double opacity = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}
inline QColor indigo(double opacity)
{
    return rgb(0.35, 0.34, 0.84, opacity);
}
// What the translucent layers of the window sit on.
inline QColor base()
{
    return rgb(0.16, 0.165, 0.18);
}

// A dark palette for the window and every widget in it.
QPalette darkPalette();

// Style sheet rules that draw a check box's box on a dark surface: a light outline, and an
// indigo fill with a white mark while checked. A sheet that gives check boxes a text colour
// needs them, since the toolkit's own box takes the mark in that colour on a white fill.
QString darkCheckBoxIndicatorStyleSheet();

} // namespace frambolt::editor_palette
