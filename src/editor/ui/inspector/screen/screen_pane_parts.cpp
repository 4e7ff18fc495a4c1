/*
 * Builds the plain divider and text widgets, coloured through their palettes; the given parent
 * owns them.
 */
#include "editor/ui/inspector/screen/screen_pane_parts.h"

#include "editor/ui/editor_palette.h"

#include <QFrame>
#include <QLabel>

namespace frambolt::screen_pane {

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // Without this the Window colour set below would not be painted.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, editor_palette::white(0.08));
    line->setPalette(p);
    return line;
}

QLabel* label(const QString& text, double points, double opacity, QWidget* parent, bool singleLine,
              bool semibold)
{
    auto* l = new QLabel(text, parent);
    QFont font = l->font();
    font.setPointSizeF(points);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Medium);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, editor_palette::white(opacity));
    l->setPalette(p);
    l->setWordWrap(!singleLine);
    // Single-line text is shown literally; wrapping text keeps QLabel's automatic detection, which
    // renders text that looks like rich text.
    if (singleLine)
        l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace frambolt::screen_pane
