#pragma once

// The small pieces the audio panes are made of: labels in the inspector's type scale, the
// hairline divider, the prominent indigo action button and the bordered secondary button.
//
// Thread contract: main thread only.

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace frambolt::audio_pane {

QLabel* label(const QString& text, double points, QFont::Weight weight, const QColor& color,
              QWidget* parent);
// A one-point line, white at 8 %.
QFrame* divider(QWidget* parent);
// Prominent, small, 11 pt semibold, indigo.
QPushButton* actionButton(const QString& title, QWidget* parent);
// Bordered, small, 11 pt medium.
QPushButton* secondaryButton(const QString& title, QWidget* parent);
void setLabelColor(QLabel& label, const QColor& color);

} // namespace frambolt::audio_pane
