#pragma once

#include "capture/capture_options.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <span>

// Capture geometry. Two global coordinate spaces, both in X11 pixels (1 point = 1 pixel):
// - root space: the X11 root window, origin at its top-left, y grows downwards. Monitor
//   and window bounds from the X server are in this space.
// - screen space: y grows upwards. Every rectangle handed between the capture user
//   interface, the recording flow and the capture engines (selected regions, capture
//   areas, HUD frames, pointer samples) is in this space.
// The conversion mirrors y about the reference height H, the highest top edge of all
// monitors in screen space, which is the bottom edge of the lowest monitor in root space.
namespace frambolt {

// Bottom edge of the lowest monitor in root space; 0 without monitors.
double referenceHeight(std::span<const QRect> monitorRootFrames);

QPointF rootPointFromScreen(QPointF screenPoint, double referenceHeight);
QRectF rootRectFromScreen(const QRectF& screenRect, double referenceHeight);
QRectF screenRectFromRoot(const QRectF& rootRect, double referenceHeight);

// Nearest integer (halves away from zero), at least 2, made even by subtracting 1.
// The input must be finite.
int evenDimension(double value);

// Pixel size of a recording: the source scaled (up or down) to fit the resolution's box,
// which is turned to portrait for a portrait source; the box itself for an empty source.
// Both sides even.
QSize recordingSize(const QSizeF& source, RecordingResolution resolution);

} // namespace frambolt
