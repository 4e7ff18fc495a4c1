/*
 * Computes the rectangles and texts of a region selection from plain values, keeping no state
 * between calls. A selection starts from a default, a drag or an adjusted earlier rect, and is
 * then reshaped by moves and handle drags; each of these but the default ends in the same clamp to
 * the screen. Handle squares, hit tests and the badge row are derived from the resulting rect.
 * Because y grows upwards while QRectF names its edges for y down, top() is the lower edge on
 * screen and bottom() the upper one throughout.
 */
#include "capture/geometry/region_selection_geometry.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace frambolt::region_selection {
namespace {

bool isCorner(ResizeHandle h)
{
    return h == ResizeHandle::topLeft || h == ResizeHandle::topRight ||
           h == ResizeHandle::bottomRight || h == ResizeHandle::bottomLeft;
}

// Rounds to the nearest multiple of 10: a travel of 14 gives 10, 15 gives 20 and -15 gives -20.
double snapped(double travel)
{
    return std::round(travel / 10.0) * 10.0; // std::round: halves away from zero
}

// Fifteen significant digits keep a value such as 0.1 short in the stored text; the last bits of a
// double may be lost.
QString number(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

QRectF standardized(const QRectF& rect)
{
    return rect.normalized();
}

QRectF defaultSelectionRect(const QSizeF& bounds, std::optional<double> ratio)
{
    const double W = bounds.width();
    const double H = bounds.height();
    double width = 0;
    double height = 0;
    if (!ratio) {
        width = std::max(0.46 * W, 220.0);
        height = std::max(0.38 * H, 140.0);
    } else {
        // The locked rect takes the full inset width unless its height would then not fit. For
        // 1920 x 1080 at 16:9 the inset is 1305.6 x 691.2; full width would need a height of
        // 734.4, so the height becomes 691.2 and the width 1228.8.
        const double insetWidth = W - 2 * 0.16 * W;
        const double insetHeight = H - 2 * 0.18 * H;
        width = insetWidth;
        height = width / *ratio;
        if (insetHeight < height) {
            height = insetHeight;
            width = height * *ratio;
        }
        // Each side is limited on its own, so the ratio can give way here. The cap is applied last
        // and beats the floor: a screen 200 wide gives a width of 160, not 220.
        width = std::min(W - 40, std::max(width, 220.0));
        height = std::min(H - 40, std::max(height, 140.0));
    }
    return {(W - width) / 2, (H - height) / 2, width, height};
}

QRectF clampRectToBounds(const QRectF& rect, const QSizeF& bounds, double minWidth,
                         double minHeight)
{
    const QRectF r = standardized(rect);
    // Size is settled before position, because the largest allowed x and y depend on it. A rect
    // 100 wide at x 1900 on a 1920 screen moves to 1820 and keeps its width.
    const double w = std::max(minWidth, std::min(r.width(), bounds.width()));
    const double h = std::max(minHeight, std::min(r.height(), bounds.height()));
    // The upper limit is applied last. If the minimum exceeds the bounds, the limit is negative
    // and the rect overhangs at the low side: 120 in a width of 100 gives x -20.
    const double x = std::min(bounds.width() - w, std::max(r.x(), 0.0));
    const double y = std::min(bounds.height() - h, std::max(r.y(), 0.0));
    return {x, y, w, h};
}

QRectF adjustedSelectionRect(const QRectF& rect, const QSizeF& bounds, std::optional<double> ratio)
{
    QRectF r = standardized(rect);
    // An empty rect has no shape to correct and skips this step. Otherwise one side shrinks: 400 x
    // 400 at 16:9 becomes 400 x 225 about the same centre.
    if (ratio && r.width() > 0 && r.height() > 0) {
        const QPointF centre = r.center();
        double w = r.width();
        double h = r.height();
        if (w / std::max(h, 1.0) > *ratio)
            w = h * *ratio;
        else
            h = w / *ratio;
        r = QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
    }
    // The clamp works on each side separately, so a rect larger than the bounds can lose its ratio
    // again.
    return clampRectToBounds(r, bounds, 0, 0);
}

QRectF createRect(QPointF a, QPointF b, std::optional<double> ratio, const QSizeF& bounds)
{
    double w = std::abs(a.x() - b.x());
    double h = std::abs(a.y() - b.y());
    double x = std::min(a.x(), b.x());
    double y = std::min(a.y(), b.y());
    // Both sides must be positive, or the divisions below could divide by zero.
    if (ratio && w > 0 && h > 0) {
        if (w / h > *ratio) {
            w = h * *ratio;
            // A shortened side is measured again from a, so that corner stays put. Dragging from
            // (500, 500) to (100, 400) at ratio 2 cuts the width from 400 to 200, and x becomes
            // 300 instead of 100.
            x = a.x() > b.x() ? a.x() - w : a.x();
        } else {
            h = w / *ratio;
            y = a.y() > b.y() ? a.y() - h : a.y();
        }
    }
    // The zero minimum lets a click without travel give an empty rect.
    return clampRectToBounds(QRectF(x, y, w, h), bounds, 0, 0);
}

// Corner handles fit the ratio inside the box between the opposite corner and the pointer. Edge
// handles take one side from the pointer, derive the other from the ratio and centre it on the
// original rect: the top handle 150 above the lower edge at ratio 2 gives a width of 300.
QRectF anchoredResize(const QRectF& o, ResizeHandle handle, QPointF p, double r)
{
    QRectF out;
    if (isCorner(handle)) {
        QPointF anchor;
        switch (handle) {
        case ResizeHandle::topLeft: anchor = {o.right(), o.top()}; break;
        case ResizeHandle::topRight: anchor = {o.left(), o.top()}; break;
        case ResizeHandle::bottomRight: anchor = {o.left(), o.bottom()}; break;
        default: anchor = {o.right(), o.bottom()}; break; // bottomLeft
        }
        // In y-up terms QRectF::top() is min-y and bottom() is max-y.
        double dx = p.x() - anchor.x();
        double dy = p.y() - anchor.y();
        // Keeps both distances at least 1 so that w / h is defined, while the sign still tells on
        // which side of the anchor the pointer lies. Exactly 0 counts as positive.
        if (std::abs(dx) < 1)
            dx = dx < 0 ? -1 : 1;
        if (std::abs(dy) < 1)
            dy = dy < 0 ? -1 : 1;
        double w = std::abs(dx);
        double h = std::abs(dy);
        // Cuts the side that is too long: 300 x 100 at ratio 2 becomes 200 x 100.
        if (w / h > r)
            w = h * r;
        else
            h = w / r;
        // The minimums apply to each side separately, so small rects can leave the ratio: 100 x 50
        // at ratio 2 becomes 120 x 80.
        w = std::max(w, minimumEditedWidth);
        h = std::max(h, minimumEditedHeight);
        const double x = dx >= 0 ? anchor.x() : anchor.x() - w;
        const double y = dy >= 0 ? anchor.y() : anchor.y() - h;
        out = QRectF(x, y, w, h);
    } else if (handle == ResizeHandle::top) {
        const double minY = o.top();
        const double h = std::max(p.y() - minY, minimumEditedHeight);
        const double w = std::max(r * std::abs(p.y() - minY), minimumEditedWidth);
        out = QRectF(o.center().x() - w / 2, minY, w, h);
    } else if (handle == ResizeHandle::bottom) {
        const double maxY = o.bottom();
        const double h = std::max(maxY - p.y(), minimumEditedHeight);
        const double w = std::max(r * std::abs(maxY - p.y()), minimumEditedWidth);
        out = QRectF(o.center().x() - w / 2, p.y(), w, h);
    } else if (handle == ResizeHandle::right) {
        const double minX = o.left();
        const double w = std::max(p.x() - minX, minimumEditedWidth);
        const double h = std::max(std::abs(p.x() - minX) / r, minimumEditedHeight);
        out = QRectF(minX, o.center().y() - h / 2, w, h);
    } else { // left
        const double maxX = o.right();
        const double w = std::max(maxX - p.x(), minimumEditedWidth);
        const double h = std::max(std::abs(maxX - p.x()) / r, minimumEditedHeight);
        out = QRectF(p.x(), o.center().y() - h / 2, w, h);
    }
    return standardized(out);
}

QRectF resizedSelection(const QRectF& o, ResizeHandle handle, QPointF start, QPointF pointer,
                        std::optional<double> ratio, bool shift, bool option, const QSizeF& bounds)
{
    QPointF p = pointer;
    // Snaps the travel, not the position: from x 103 to 117 the travel of 14 becomes 10, and the
    // pointer counts as being at 113.
    if (shift)
        p = QPointF(snapped(p.x() - start.x()), snapped(p.y() - start.y())) + start;

    QRectF r;
    // Centred resizing is tested first and handles a locked ratio itself, so anchoredResize serves
    // just the locked case without Option.
    if (option) {
        const QPointF c = o.center();
        // The pointer marks one edge and its mirror image the other, hence the factor 2: 60 from
        // the centre gives a width of 120.
        double w = 2 * std::abs(p.x() - c.x());
        double h = 2 * std::abs(p.y() - c.y());
        if (isCorner(handle)) {
            if (ratio && w > 0 && h > 0) {
                if (w / h > *ratio)
                    w = h * *ratio;
                else
                    h = w / *ratio;
            }
        } else if (handle == ResizeHandle::top || handle == ResizeHandle::bottom) {
            // An edge handle ignores the pointer's movement along its edge; the other side follows
            // the ratio or keeps its original length.
            w = ratio ? h * *ratio : o.width();
        } else {
            h = ratio ? w / *ratio : o.height();
        }
        r = standardized(QRectF(c.x() - w / 2, c.y() - h / 2, std::max(w, 1.0), std::max(h, 1.0)));
    } else if (ratio) {
        r = anchoredResize(o, handle, p, *ratio);
    } else {
        // Only the edges that the handle touches move, and the upper handles move maxY.
        double minX = o.left(), maxX = o.right(), minY = o.top(), maxY = o.bottom();
        switch (handle) {
        case ResizeHandle::topLeft:
            minX = p.x();
            maxY = p.y();
            break;
        case ResizeHandle::top: maxY = p.y(); break;
        case ResizeHandle::topRight:
            maxX = p.x();
            maxY = p.y();
            break;
        case ResizeHandle::right: maxX = p.x(); break;
        case ResizeHandle::bottomRight:
            maxX = p.x();
            minY = p.y();
            break;
        case ResizeHandle::bottom: minY = p.y(); break;
        case ResizeHandle::bottomLeft:
            minX = p.x();
            minY = p.y();
            break;
        case ResizeHandle::left: minX = p.x(); break;
        }
        // Dragging an edge past the opposite one turns the rect over instead of giving a negative
        // size. With edges at 100 and 400, pulling the left one to 450 gives 400 to 450, which the
        // minimum then widens to 400 to 520.
        r = standardized(QRectF(QPointF(minX, minY), QPointF(maxX, maxY)));
        r.setWidth(std::max(r.width(), minimumEditedWidth));
        r.setHeight(std::max(r.height(), minimumEditedHeight));
    }
    return clampRectToBounds(r, bounds, minimumEditedWidth, minimumEditedHeight);
}

QRectF movedSelection(const QRectF& origin, QPointF start, QPointF pointer, const QSizeF& bounds)
{
    // The whole travel since the start is added, so origin must be the rect as it was when the
    // drag began, not the previous result.
    return clampRectToBounds(origin.translated(pointer - start), bounds, minimumEditedWidth,
                             minimumEditedHeight);
}

QPointF handlePoint(const QRectF& s, ResizeHandle handle)
{
    // y up: max-y (QRectF::bottom()) is the top edge.
    switch (handle) {
    case ResizeHandle::topLeft: return {s.left(), s.bottom()};
    case ResizeHandle::top: return {s.center().x(), s.bottom()};
    case ResizeHandle::topRight: return {s.right(), s.bottom()};
    case ResizeHandle::right: return {s.right(), s.center().y()};
    case ResizeHandle::bottomRight: return {s.right(), s.top()};
    case ResizeHandle::bottom: return {s.center().x(), s.top()};
    case ResizeHandle::bottomLeft: return {s.left(), s.top()};
    case ResizeHandle::left: return {s.left(), s.center().y()};
    }
    return {};
}

std::array<QRectF, 8> handleRects(const QRectF& selection)
{
    std::array<QRectF, 8> rects;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const QPointF p = handlePoint(selection, allResizeHandles[i]);
        // The square is centred on its point: a handle at (100, 100) covers 96 to 104 both ways.
        rects[i] = QRectF(p.x() - 4, p.y() - 4, 8, 8);
    }
    return rects;
}

std::optional<ResizeHandle> handleAt(const QRectF& selection, QPointF point)
{
    const auto rects = handleRects(selection);
    // On a small selection the squares overlap and the earlier handle wins, so a corner can hide
    // the edge handle after it.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point))
            return allResizeHandles[i];
    return std::nullopt;
}

// Works in two passes: the first adds up the row's width to place it, the second hands out the
// frames. Both must use the same conditions and button widths, or the row would not end where the
// placement assumed.
BadgeFrameSet badgeFrames(const QSizeF& bounds, const QRectF& selection,
                          RegionSelectionPurpose purpose, double ratioTextWidth,
                          double sizeTextWidth, double startWidth)
{
    constexpr double height = 26;
    constexpr double gap = 8;
    std::vector<double> buttons;
    if (purpose == RegionSelectionPurpose::recording && startWidth > 0)
        buttons.push_back(startWidth);
    if (purpose == RegionSelectionPurpose::captureAction) {
        buttons.push_back(112);
        buttons.push_back(116);
    }
    const double beforeCancel = double(buttons.size());
    double buttonSum = 26;
    for (double b : buttons)
        buttonSum += b;
    const double ratioWidth = ratioTextWidth + 16;
    const double sizeWidth = sizeTextWidth + 16;
    // With text widths 40 and 60 in purpose captureAction this is 56 + 8 + 76 + 8 + 254 + 16 =
    // 418.
    const double rowWidth = ratioWidth + gap + sizeWidth + gap + buttonSum + gap * beforeCancel;
    // The row starts at the selection's left edge but shifts left to end 8 before the screen's
    // right edge. A row of 418 on a 1920 screen starts at 1494 at most, and one too wide for the
    // screen starts at 8.
    const double x =
        std::min(std::max(bounds.width() - rowWidth - gap, gap), std::max(selection.left(), gap));
    // The row hangs 8 below the selection's lower edge. With that edge at 20 the result would be
    // -14, so y becomes 8 and the row overlaps the selection.
    const double y = std::max(selection.top() - height - gap, gap);

    BadgeFrameSet set;
    double cursor = x;
    // Each call advances the cursor, so the order of the calls is the order on screen from left to
    // right.
    auto next = [&](double width) {
        const QRectF frame(cursor, y, width, height);
        cursor += width + gap;
        return frame;
    };
    set.ratioBadgeFrame = next(ratioWidth);
    set.sizeBadgeFrame = next(sizeWidth);
    if (purpose == RegionSelectionPurpose::recording && startWidth > 0)
        set.startButtonFrame = next(startWidth);
    if (purpose == RegionSelectionPurpose::captureAction) {
        set.captureButtonFrame = next(112);
        set.recordButtonFrame = next(116);
    }
    set.cancelButtonFrame = next(26);
    return set;
}

QRectF ratioHitRect(const QRectF& ratioBadgeFrame)
{
    return ratioBadgeFrame.adjusted(-4, -3, 4, 3);
}

QString sizeText(const QSizeF& size)
{
    return QString::number(std::lround(size.width())) + QStringLiteral(" x ") +
           QString::number(std::lround(size.height()));
}

QString ratioBadgeText(AspectRatioPreset preset)
{
    return rawValue(preset) + QStringLiteral(" \u25BE");
}

QString instructionText(AspectRatioPreset preset, RegionSelectionPurpose purpose)
{
    const QString ratio = preset == AspectRatioPreset::free
                              ? QStringLiteral("Free")
                              : rawValue(preset) + QStringLiteral(" locked");
    QString action;
    switch (purpose) {
    case RegionSelectionPurpose::screenshot: action = QStringLiteral("Return to capture"); break;
    case RegionSelectionPurpose::recording: action = QStringLiteral("Click START to record"); break;
    case RegionSelectionPurpose::captureAction:
        action = QStringLiteral("Choose Capture or Record");
        break;
    }
    const QString dot = QStringLiteral(" \u2022 ");
    return QStringLiteral("Drag to move/resize") + dot + ratio + dot + action + dot +
           QStringLiteral("Esc to cancel");
}

QString rectString(const QRectF& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

std::optional<QRectF> rectFromString(const QString& text)
{
    // The groups accept any run without commas, braces or spaces; whether it is a number is
    // decided by the conversion below.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*\{\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*,\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*\}\s*$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = match.captured(i + 1).toDouble(&ok);
        // The conversion also accepts words such as inf and nan, which would upset later geometry,
        // so finiteness is checked separately. Negative sizes pass through as read.
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

double startButtonWidth(double titleWidth, double iconWidth, bool hasTitle, double minimum)
{
    // The gap separates icon from title and is dropped when either is absent. A title of 41.3 with
    // an icon of 16 gives 8 + 42 + 16 + 28 = 94.
    const double gap = iconWidth > 0 && hasTitle ? 8 : 0;
    const double width = std::ceil(gap + std::ceil(titleWidth) + iconWidth + 28);
    return std::max(minimum, width);
}

} // namespace frambolt::region_selection
