#pragma once

#include "capture/geometry/capture_pickers.h"
#include "core/aspect_ratio_preset.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

// The region picker's geometry, in its view space: origin at the bottom-left corner of the
// picked screen, y up, bounds (0, 0, screen width, screen height), 1 point = 1 X pixel. The
// widget flips y once where it meets Qt. Pure functions, any thread.
namespace frambolt::region_selection {

// Handle order; every handle search walks it. The top handles lie on the edge with larger y.
enum class ResizeHandle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };
inline constexpr std::array<ResizeHandle, 8> allResizeHandles = {
    ResizeHandle::topLeft,     ResizeHandle::top,    ResizeHandle::topRight,   ResizeHandle::right,
    ResizeHandle::bottomRight, ResizeHandle::bottom, ResizeHandle::bottomLeft, ResizeHandle::left,
};

// Smallest size a moved or resized selection keeps, and the smallest one that can be accepted.
inline constexpr double minimumEditedWidth = 120;
inline constexpr double minimumEditedHeight = 80;
inline constexpr double minimumAcceptedSide = 4;

// Positive width and height, same covered area.
QRectF standardized(const QRectF& rect);

// The selection offered when there is no usable last region: free 46 % × 38 % of the screen
// (at least 220 × 140); locked to `ratio` inside the screen inset by 16 % and 18 %, at least
// 220 × 140 and at most the screen less 40; centred.
QRectF defaultSelectionRect(const QSizeF& bounds, std::optional<double> ratio);

// The rect kept inside the bounds, at least the minimum size (which may exceed the bounds).
QRectF clampRectToBounds(const QRectF& rect, const QSizeF& bounds, double minWidth,
                         double minHeight);

// The rect brought to `ratio` about its centre (shrinking the longer side), then clamped.
QRectF adjustedSelectionRect(const QRectF& rect, const QSizeF& bounds, std::optional<double> ratio);

// The rect dragged from `start` to `pointer`, anchored at the start when locked.
QRectF createRect(QPointF start, QPointF pointer, std::optional<double> ratio,
                  const QSizeF& bounds);

// A locked resize keeping the opposite corner (or edge) fixed; at least 120 × 80.
QRectF anchoredResize(const QRectF& origin, ResizeHandle handle, QPointF pointer, double ratio);

// What a drag of `handle` from `start` to `pointer` makes of `origin`: Shift snaps the travel
// to 10-point steps, Option (Alt) resizes about the centre; clamped at 120 × 80.
QRectF resizedSelection(const QRectF& origin, ResizeHandle handle, QPointF start, QPointF pointer,
                        std::optional<double> ratio, bool shift, bool option, const QSizeF& bounds);

// `origin` moved by the pointer's travel, kept on screen, at least 120 × 80.
QRectF movedSelection(const QRectF& origin, QPointF start, QPointF pointer, const QSizeF& bounds);

// The 8 × 8 square of each handle, in handle order.
std::array<QRectF, 8> handleRects(const QRectF& selection);
QPointF handlePoint(const QRectF& selection, ResizeHandle handle);
// The first handle, in handle order, whose square contains the point.
std::optional<ResizeHandle> handleAt(const QRectF& selection, QPointF point);

// The row under the selection; frames of elements the purpose does not show are null.
struct BadgeFrameSet {
    QRectF ratioBadgeFrame;
    QRectF sizeBadgeFrame;
    QRectF startButtonFrame;
    QRectF captureButtonFrame;
    QRectF recordButtonFrame;
    QRectF cancelButtonFrame;
};

// Lays the row out from measured text widths (and the START width in purpose recording).
BadgeFrameSet badgeFrames(const QSizeF& bounds, const QRectF& selection,
                          RegionSelectionPurpose purpose, double ratioTextWidth,
                          double sizeTextWidth, double startButtonWidth);

// The ratio badge grown by 4 points left and right and 3 top and bottom: its clickable area.
QRectF ratioHitRect(const QRectF& ratioBadgeFrame);

// "662 x 342": both sides rounded to whole points (halves away from zero).
QString sizeText(const QSizeF& size);
// "16:9 ▾".
QString ratioBadgeText(AspectRatioPreset preset);
// "Drag to move/resize • 16:9 locked • Click START to record • Esc to cancel".
QString instructionText(AspectRatioPreset preset, RegionSelectionPurpose purpose);

// The stored form of a rect, "{{x, y}, {w, h}}", and its reading (none when unreadable).
QString rectString(const QRectF& rect);
std::optional<QRectF> rectFromString(const QString& text);

// START's width: ceil(gap + ceil(title width) + icon width + 28), at least `minimum`.
double startButtonWidth(double titleWidth, double iconWidth, bool hasTitle, double minimum);

} // namespace frambolt::region_selection
