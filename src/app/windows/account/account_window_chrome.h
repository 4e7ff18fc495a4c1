#pragma once

// What the account windows share: the frameless window's own header drag strip and its
// rounded dark background. Main thread only.

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace frambolt {

// The empty part of a window's own header: pressing it hands the move to the window manager,
// the way a title bar does. The header's buttons sit beside it and get their clicks.
class WindowHeaderDragRegion : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A window's whole content: a translucent dark fill (no live blur under X11) under a dark
// diagonal gradient from `topAlpha` to `bottomAlpha`, in a rounded rectangle of radius 18
// with a faint white outline. The top-level it sits in must be translucent.
class AccountWindowBackground : public QWidget {
    Q_OBJECT
public:
    AccountWindowBackground(double topAlpha, double bottomAlpha, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_topAlpha;
    double m_bottomAlpha;
};

namespace accountui {

// A label in the windows' type: `pixelSize` points, `weight`, white at `opacity` (or `color`).
QLabel* text(const QString& content, int pixelSize, int weight, double opacity,
             QWidget* parent = nullptr);
QLabel* coloredText(const QString& content, int pixelSize, int weight, const QColor& color,
                    QWidget* parent = nullptr);
// The message banner: the text in `color` on the same colour at 10 % in a rounded box.
void styleBanner(QLabel& label, const QColor& color);
// One of the application's monochrome symbols ("magnifyingglass") as a `size`-point picture
// in `color`.
QPixmap symbol(const QString& name, int size, const QColor& color);
// What both account windows say without a configured cloud project.
QString unconfiguredText();
// Thin, dark scroll bars on a transparent scroll area (the windows draw their own background).
void styleScrollArea(QWidget& area);
// A header button without a frame, white at 86 %, dimmed when disabled.
void styleBorderlessButton(QWidget& button, double opacity = 0.86);
// A labelled value tile: the title upper-cased over the value; `value` receives the label.
QWidget* metricTile(const QString& title, QLabel*& value, QWidget* parent);

} // namespace accountui

} // namespace frambolt
