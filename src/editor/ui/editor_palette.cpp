/*
 * Builds the dark palette and the check box rules of the editor window from the header's colour
 * helpers.
 */
#include "editor/ui/editor_palette.h"

namespace frambolt::editor_palette {

QPalette darkPalette()
{
    QPalette p;
    const QColor text = white(0.88);
    p.setColor(QPalette::Window, base());
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, rgb(0.11, 0.115, 0.125));
    p.setColor(QPalette::AlternateBase, rgb(0.14, 0.145, 0.155));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, rgb(0.22, 0.225, 0.24));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, rgb(0.1, 0.1, 0.11));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, indigo(1));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, white(0.42));
    // The calls above name no colour group and so write every group; the disabled shades must
    // follow them or be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, white(0.36));
    p.setColor(QPalette::Disabled, QPalette::Text, white(0.36));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, white(0.36));
    return p;
}

QString darkCheckBoxIndicatorStyleSheet()
{
    // The sheet can't call indigo(), so its colour is repeated by hand: 0.35 * 255 is about 89, or
    // 0x59. Change both together. The :checked:disabled rule names two states and therefore
    // outranks the single-state rules, which would otherwise compete for a ticked, disabled box.
    return QStringLiteral(R"(
QCheckBox::indicator { width: 14px; height: 14px; border-radius: 4px;
                       border: 1px solid rgba(255,255,255,120); background: rgba(255,255,255,20); }
QCheckBox::indicator:hover { border-color: rgba(255,255,255,190); }
QCheckBox::indicator:checked { border-color: #5956d6; background: #5956d6;
                               image: url(:/icons/checkmark.svg); }
QCheckBox::indicator:disabled { border-color: rgba(255,255,255,50); background: transparent; }
QCheckBox::indicator:checked:disabled { border-color: rgba(89,86,214,110);
                                        background: rgba(89,86,214,110); }
)");
}

} // namespace frambolt::editor_palette
