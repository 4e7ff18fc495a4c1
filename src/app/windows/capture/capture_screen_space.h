#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

class QScreen;

// Where the capture widgets meet Qt: Qt's global coordinates are X11 root space (y down,
// 1 point = 1 pixel at a device pixel ratio of 1); the capture rules work in screen space
// (y up, see capture/screen_geometry.h) or in a screen's local y-up space. Each conversion
// happens once, here. Main thread only (reads the screen list).
namespace frambolt::capture_screen_space {

// The height that mirrors root space into screen space, from the current screens.
double referenceHeight();

QRectF screenRectFromGlobal(const QRectF& globalRect);
QRectF globalRectFromScreen(const QRectF& screenRect);
QPointF screenPointFromGlobal(QPointF globalPoint);

// A screen's frame in screen space.
QRectF screenFrame(const QScreen* screen);
// A screen's size in device pixels, the pixels a capture of it holds: its points times its
// device pixel ratio (a 3840 x 2160 display scaled x2 shows 1920 x 1080 points). Empty for
// none.
QSize screenPixelSize(const QScreen* screen);

// Between a widget's own y-down coordinates and the same area's y-up coordinates, for a
// widget `height` high.
QRectF flipped(const QRectF& rect, double height);
QPointF flipped(QPointF point, double height);

} // namespace frambolt::capture_screen_space
