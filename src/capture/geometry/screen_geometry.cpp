/*
 * Converts between y-up screen space and y-down root space, and works out even pixel sizes for
 * recordings. The conversions take the reference height as an argument, so both directions must be
 * given the same value to undo each other.
 */
#include "capture/geometry/screen_geometry.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

double referenceHeight(std::span<const QRect> monitorRootFrames)
{
    if (monitorRootFrames.empty())
        return 0;
    double bottom = -std::numeric_limits<double>::infinity();
    // Uses y plus height because QRect::bottom() is one less. Frames at y 0 with height 1080 and y
    // 200 with height 1024 give 1224.
    for (const QRect& frame : monitorRootFrames)
        bottom = std::max(bottom, double(frame.y()) + frame.height());
    return bottom;
}

QPointF rootPointFromScreen(QPointF screenPoint, double referenceHeight)
{
    return {screenPoint.x(), referenceHeight - screenPoint.y()};
}

QRectF rootRectFromScreen(const QRectF& r, double referenceHeight)
{
    // Mirroring swaps the horizontal edges, so the far edge gives the new y: y 100 and height 200
    // under 1080 become 780.
    return {r.x(), referenceHeight - (r.y() + r.height()), r.width(), r.height()};
}

QRectF screenRectFromRoot(const QRectF& r, double referenceHeight)
{
    return {r.x(), referenceHeight - r.y() - r.height(), r.width(), r.height()};
}

int evenDimension(double value)
{
    const double rounded = std::max(std::round(value), 2.0);
    auto result = static_cast<long long>(rounded);
    if (result % 2 != 0)
        result -= 1;
    // The cap is even and fits an int.
    return static_cast<int>(std::min<long long>(result, 1LL << 30));
}

QSize recordingSize(const QSizeF& source, RecordingResolution resolution)
{
    int longSide = 1920;
    int shortSide = 1080;
    switch (resolution) {
    case RecordingResolution::p720:
        longSide = 1280;
        shortSide = 720;
        break;
    case RecordingResolution::p1080:
        longSide = 1920;
        shortSide = 1080;
        break;
    case RecordingResolution::p4k:
        longSide = 3840;
        shortSide = 2160;
        break;
    }
    const bool landscape = source.width() >= source.height();
    const double boxWidth = landscape ? longSide : shortSide;
    const double boxHeight = landscape ? shortSide : longSide;
    double width = boxWidth;
    double height = boxHeight;
    if (source.width() > 0 && source.height() > 0) {
        // The tighter side sets the scale: 2560 x 1600 in 1920 x 1080 scales by 0.675 to 1728 x
        // 1080.
        const double scale = std::min(boxWidth / source.width(), boxHeight / source.height());
        width = source.width() * scale;
        height = source.height() * scale;
    }
    return {evenDimension(width), evenDimension(height)};
}

} // namespace frambolt
