#pragma once

// The publish pane's shared look: field captions, cards, inputs and the dark page colour.
//
// Thread contract: main thread only.

#include <QColor>
#include <QString>

class QLabel;
class QFrame;
class QWidget;

namespace frambolt::publish_look {

// The page colour of the prompt panes (sRGB 0.14, 0.14, 0.16).
QColor pageColor();
// A field caption: 10.5 pt semibold, white at 62 %, at least 30 pt high.
QLabel* fieldLabel(const QString& text, QWidget* parent = nullptr);
// A label in the system font at `points`, of `weight`, white at `opacity`, wrapping.
QLabel* textLabel(const QString& text, double points, int weight, double opacity,
                  QWidget* parent = nullptr);
// The card: 12 pt padding, radius-12 fill white 4 %, stroke white 6 %.
QFrame* card(QWidget* parent = nullptr);
// The style sheet of the form's inputs: radius 10, black fill 20 % (26 % focused), indigo
// outline while focused.
QString inputStyleSheet();

} // namespace frambolt::publish_look
