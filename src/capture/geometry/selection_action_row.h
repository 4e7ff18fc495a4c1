#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the display and window pickers put their CAPTURE, RECORD and cancel row, in the
// picker's view space (origin at the screen's bottom-left corner, y up). Pure functions.
namespace frambolt {

struct ActionRowFrames {
    QRectF capture; // 112 × 26
    QRectF record;  // 116 × 26, 8 after CAPTURE
    QRectF cancel;  // 26 × 26, 8 after RECORD

    // The three frames together grown by 8 on every side (the pointer may travel there
    // without losing the hovered window).
    QRectF hitRect() const;
};

inline constexpr double actionRowWidth = 270;
inline constexpr double actionRowHeight = 26;

// The row starting at `origin` (its bottom-left corner).
ActionRowFrames actionRowAt(QPointF origin);

// The display picker's row: centred on a view of `size`, kept 16 from its edges.
ActionRowFrames displayActionRow(const QSizeF& size);

// The window picker's row: centred on the window R and kept 8 inside it; a window too small
// for it lets the row use the view B instead.
ActionRowFrames windowActionRow(const QRectF& window, const QRectF& view);

} // namespace frambolt
