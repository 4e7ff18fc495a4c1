/*
 * Works out the preview card's numbers from sizes alone, keeping no state between calls. The
 * height from previewHeight is meant as input to panelSize, whose result panelOrigin then places
 * on the screen.
 */
#include "capture/hud/capture_preview_layout.h"

#include <algorithm>
#include <cmath>

namespace frambolt::capture_preview {

double previewHeight(std::optional<QSizeF> thumbnailSize)
{
    if (!thumbnailSize || thumbnailSize->width() <= 0 || thumbnailSize->height() <= 0)
        return 180;
    const double aspect = thumbnailSize->width() / thumbnailSize->height();
    if (aspect >= 2)
        return 160;
    // With a card 320 wide, 16:9 gives 180, while 4:3 would give 240 and so ends at 220.
    if (aspect >= 0.8 && cardWidth / aspect < 220)
        return cardWidth / aspect;
    return 220;
}

QSizeF panelSize(double previewHeight, bool hasAddToExisting)
{
    return {panelWidth,
            (hasAddToExisting ? 116.0 : 78.0) + previewHeight + panelTopInset + panelBottomInset};
}

QPointF panelOrigin(const QSizeF& panel, const QRectF& visibleFrame, double bottomInset,
                    double rightInset)
{
    // y up: QRectF::top() is the frame's min-y.
    return {visibleFrame.right() - panel.width() - screenEdgeGap + rightInset,
            visibleFrame.top() + screenEdgeGap - bottomInset};
}

double cardLiftClearOf(const QRectF& card, const QRectF& keepClear)
{
    constexpr double gap = 12;
    // Only the bar's top edge is extended, by the gap. Touching edges do not intersect, so a card
    // exactly 12 above the bar stays put. With the card's bottom at 1000 and the bar's top at 990,
    // the lift is 1000 - 978 = 22.
    if (keepClear.isEmpty() || !card.intersects(keepClear.adjusted(0, -gap, 0, 0)))
        return 0;
    return card.bottom() - (keepClear.top() - gap);
}

QSizeF dragImageSize(double viewWidth, const QSizeF& imageSize)
{
    const double width = std::min(std::max(viewWidth * 0.7, 120.0), 220.0);
    const double aspect =
        imageSize.height() > 0 ? imageSize.width() / imageSize.height() : 16.0 / 9.0;
    // The floor of 0.4 keeps an image of no width from dividing by zero.
    const double height = std::min(std::max(width / std::max(aspect, 0.4), 72.0), 180.0);
    return {width, height};
}

bool travelStartsDrag(QPointF down, QPointF now)
{
    const QPointF d = now - down;
    return d.x() * d.x() + d.y() * d.y() >= dragThreshold * dragThreshold;
}

double thumbnailTime(double durationSeconds)
{
    // NaN and infinity give 0 here. A 0.5 s video gives 0.05, and from 0.8 s on the result stays
    // at 0.08.
    if (std::isfinite(durationSeconds) && durationSeconds > 0.08)
        return std::min(durationSeconds * 0.1, 0.08);
    return 0;
}

} // namespace frambolt::capture_preview
