/*
 * Places a three-button row by clamping a centred bottom-left corner on each axis and then laying
 * the frames out rightwards from it. Both pickers end in actionRowAt, so its widths and gaps must
 * add up to actionRowWidth: 112 + 8 + 116 + 8 + 26 = 270.
 */
#include "capture/geometry/selection_action_row.h"

#include <algorithm>

namespace frambolt {
namespace {

// The range [low, high], or none when it is empty.
struct Range {
    double low = 0;
    double high = 0;
    bool isEmpty() const { return high < low; }
};

double clampInto(double value, Range range)
{
    return std::min(std::max(value, range.low), range.high);
}

Range firstUsable(Range a, Range b, double fallback)
{
    if (!a.isEmpty())
        return a;
    if (!b.isEmpty())
        return b;
    return {fallback, fallback};
}

} // namespace

QRectF ActionRowFrames::hitRect() const
{
    return capture.united(record).united(cancel).adjusted(-8, -8, 8, 8);
}

ActionRowFrames actionRowAt(QPointF origin)
{
    ActionRowFrames row;
    row.capture = QRectF(origin.x(), origin.y(), 112, actionRowHeight);
    row.record = QRectF(row.capture.right() + 8, origin.y(), 116, actionRowHeight);
    row.cancel = QRectF(row.record.right() + 8, origin.y(), 26, actionRowHeight);
    return row;
}

ActionRowFrames displayActionRow(const QSizeF& size)
{
    const double W = size.width();
    const double H = size.height();
    // The inner maxima keep the upper bound from falling below 16. A view 200 wide gives max(-35,
    // 16) and max(-86, 16), so the row starts at 16 and runs past the right edge.
    const double x =
        std::min(std::max((W - actionRowWidth) / 2, 16.0), std::max(W - actionRowWidth - 16, 16.0));
    const double y = std::min(std::max((H - actionRowHeight) / 2, 16.0),
                              std::max(H - actionRowHeight - 16, 16.0));
    return actionRowAt({x, y});
}

ActionRowFrames windowActionRow(const QRectF& r, const QRectF& b)
{
    // In y-up terms QRectF::top() is min-y and bottom() is max-y.
    const Range horizontal =
        firstUsable({r.left() + 8, r.right() - actionRowWidth - 8},
                    {b.left() + 8, b.right() - actionRowWidth - 8}, b.left() + 8);
    const Range vertical =
        firstUsable({r.top() + 8, r.bottom() - actionRowHeight - 8},
                    {b.top() + 8, b.bottom() - actionRowHeight - 8}, b.top() + 8);
    const double x = clampInto(r.center().x() - actionRowWidth / 2, horizontal);
    const double y = clampInto(r.center().y() - actionRowHeight / 2, vertical);
    return actionRowAt({x, y});
}

} // namespace frambolt
