/*
 * Builds the labels, divider and buttons that the audio panes place in their layouts. Each builder
 * creates a new widget under the given parent and returns it styled, so Qt's parent ownership
 * deletes it. Label colour goes through one palette helper, used when a label is built and again
 * when its colour changes later.
 */
#include "editor/ui/inspector/audio/audio_pane_parts.h"

#include "editor/ui/editor_palette.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace frambolt::audio_pane {

QLabel* label(const QString& text, double points, QFont::Weight weight, const QColor& color,
              QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont font = l->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    l->setFont(font);
    setLabelColor(*l, color);
    return l;
}

// Changes the text role on a copy of the palette and hands the copy back, because palette()
// returns a const reference. A colour from a style sheet would take precedence over this one.
void setLabelColor(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // A child widget does not fill its background by default, so without this the Window colour
    // set below would not be painted.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, editor_palette::white(0.08));
    line->setPalette(p);
    return line;
}

QPushButton* actionButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    QFont font = button->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgb(88,86,214); color: white; border: none; border-radius: 6px;"
        " padding: 4px 10px; }"
        "QPushButton:disabled { background: rgba(88,86,214,0.35); color: rgba(255,255,255,0.45); "
        "}"));
    return button;
}

QPushButton* secondaryButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    QFont font = button->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,0.08); color: rgba(255,255,255,0.85);"
        " border: 1px solid rgba(255,255,255,0.16); border-radius: 6px; padding: 4px 10px; }"
        "QPushButton:disabled { color: rgba(255,255,255,0.35); }"));
    return button;
}

} // namespace frambolt::audio_pane
