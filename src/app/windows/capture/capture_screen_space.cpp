/*
 * Converts between Qt's y-down global coordinates and y-up screen space by mirroring around a
 * height taken from all current screens. The height is read again on each call, so a changed
 * screen layout is picked up, but results should not be kept across such a change.
 */
#include "app/windows/capture/capture_screen_space.h"

#include "capture/geometry/screen_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <vector>

namespace frambolt::capture_screen_space {

double referenceHeight()
{
    std::vector<QRect> frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames.push_back(screen->geometry());
    return frambolt::referenceHeight(frames);
}

QRectF screenRectFromGlobal(const QRectF& globalRect)
{
    return screenRectFromRoot(globalRect, referenceHeight());
}

QRectF globalRectFromScreen(const QRectF& screenRect)
{
    return rootRectFromScreen(screenRect, referenceHeight());
}

QPointF screenPointFromGlobal(QPointF globalPoint)
{
    return rootPointFromScreen(globalPoint, referenceHeight()); // the mirror is its own inverse
}

QRectF screenFrame(const QScreen* screen)
{
    return screen ? screenRectFromGlobal(QRectF(screen->geometry())) : QRectF();
}

QSize screenPixelSize(const QScreen* screen)
{
    if (!screen)
        return {};
    // Rounded to the nearest pixel because a fractional ratio rarely divides evenly: 1537 points
    // at 1.25 are 1921.25, giving 1921.
    const QSizeF pixels = QSizeF(screen->geometry().size()) * screen->devicePixelRatio();
    return {int(std::lround(pixels.width())), int(std::lround(pixels.height()))};
}

QRectF flipped(const QRectF& rect, double height)
{
    // The far edge becomes the near one, so the height is subtracted too: in a height of 100, y 10
    // with height 20 becomes 70, and flipping again gives 10.
    return {rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height()};
}

QPointF flipped(QPointF point, double height)
{
    return {point.x(), height - point.y()};
}

} // namespace frambolt::capture_screen_space
