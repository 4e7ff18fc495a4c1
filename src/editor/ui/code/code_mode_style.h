#pragma once

// Fonts and colours shared by the code-mode window and its editors. Sizes are given in the
// window's points (one point is one device-independent pixel).

#include "editor/ui/editor_palette.h"

#include <QFont>
#include <QFontDatabase>

namespace frambolt::code_mode_style {

inline QFont font(double points, QFont::Weight weight = QFont::Normal, bool monospaced = false)
{
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    f.setPointSizeF(points * 0.75);
    f.setWeight(weight);
    return f;
}

// The text of every code editor: monospaced 12 pt in white at 0.92.
inline QFont editorFont()
{
    return font(12, QFont::Normal, true);
}
inline QColor editorTextColor()
{
    return editor_palette::white(0.92);
}

// The system accent colours the token colours are made of.
inline QColor green(double opacity)
{
    return editor_palette::rgb(0.2, 0.78, 0.35, opacity);
}
inline QColor teal(double opacity)
{
    return editor_palette::rgb(0.19, 0.69, 0.78, opacity);
}
inline QColor orange(double opacity)
{
    return editor_palette::rgb(1.0, 0.58, 0.0, opacity);
}
inline QColor purple(double opacity)
{
    return editor_palette::rgb(0.69, 0.32, 0.87, opacity);
}
inline QColor blue(double opacity)
{
    return editor_palette::rgb(0.0, 0.48, 1.0, opacity);
}
inline QColor red(double opacity)
{
    return editor_palette::rgb(1.0, 0.23, 0.19, opacity);
}

} // namespace frambolt::code_mode_style
