/*
 * Makes the labels, cards, page colour and input style that the publish widgets share; a widget
 * made without a parent is the caller's until a layout adopts it.
 */
#include "editor/ui/publish/publish_panel_look.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace frambolt::publish_look {

QColor pageColor()
{
    return QColor::fromRgbF(0.14f, 0.14f, 0.16f);
}

QLabel* textLabel(const QString& text, double points, int weight, double opacity, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setWordWrap(true);
    // The opacity runs from 0 to 1 and becomes an alpha of 0 to 255, cut to a whole number: 0.62
    // gives 158.
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,%1); background: transparent;")
                             .arg(int(opacity * 255)));
    return label;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    QLabel* label = textLabel(text, 10.5, QFont::DemiBold, 0.62, parent);
    label->setMinimumHeight(30);
    label->setWordWrap(false);
    return label;
}

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("publishCard"));
    // The name in the selector matters: QLabel is a QFrame too, so a bare QFrame rule would also
    // draw the fill and border around the labels in the card.
    frame->setStyleSheet(
        QStringLiteral("QFrame#publishCard { background: rgba(255,255,255,10); border: 1px solid "
                       "rgba(255,255,255,15); border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    return frame;
}

QString inputStyleSheet()
{
    // Only line edits get a minimum height here; the form page sets that of its plain text editors
    // itself.
    return QStringLiteral(
        "QLineEdit, QPlainTextEdit { background: rgba(0,0,0,51); color: rgba(255,255,255,230);"
        " border: 1px solid rgba(255,255,255,15); border-radius: 10px; padding: 0 6px; }"
        "QLineEdit { min-height: 34px; }"
        "QLineEdit:focus, QPlainTextEdit:focus { background: rgba(0,0,0,66);"
        " border: 1.5px solid rgba(88,86,214,242); }");
}

} // namespace frambolt::publish_look
