#pragma once

// Synthetic left-button mouse events sent straight to a widget, for gestures on the canvases.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace frambolt::test {

inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF point)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, point, widget->mapToGlobal(point),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace frambolt::test
