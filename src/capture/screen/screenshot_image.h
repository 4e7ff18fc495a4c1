#pragma once

#include "capture/capture_options.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRectF>

#include <optional>

// Image steps of a screenshot: crop to a selection, scale by quality, encode.
namespace frambolt {

// Scale of the image and compression quality (JPEG, HEIC) of a screenshot quality.
double screenshotScale(CaptureQuality quality);
double screenshotCompressionQuality(CaptureQuality quality);

// The part of `image` (which shows `displayRect`) under `selection`; both rectangles in
// screen space (y up). None when the selection is empty or covers 2 pixels or less of the
// image in either direction.
std::optional<QImage> cropToScreenSelection(const QImage& image, const QRectF& selection,
                                            const QRectF& displayRect);

// The part of a still of the whole desktop (a Wayland desktop's Screenshot portal: its top-left
// at the desktop's, in its logical pixels) that shows `monitor`; the whole still when it does
// not reach the monitor, or is the monitor's own (a desktop that says no place).
QImage monitorPartOfStill(const QImage& desktopStill, QRect monitor);
// `area` of a picture `from` big (from its top-left, y down) in the pixels of the same picture
// `to` big (a monitor's logical pixels in its stream's, or its still's), within it.
QRect scaledArea(const QRectF& area, QSize from, QSize to);

// Scales by `scale` (at least 0.1; 0.999 and above leave the image as it is), each side
// the nearest integer and at least 2.
QImage resizedImageIfNeeded(const QImage& image, double scale);

// Encoded bytes in the format, empty when encoding fails. HEIC goes through the stills'
// encoder (libheif), as exported stills do.
QByteArray encodeScreenshot(const QImage& image, ImageExportFormat format, CaptureQuality quality);

} // namespace frambolt
