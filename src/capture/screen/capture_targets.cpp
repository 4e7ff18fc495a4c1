/*
 * Turns the user's choice of display, window or region into an entry or a pixel rectangle from the
 * lists handed in. A given ID is looked up strictly, and a default applies only when there is no
 * ID. Regions arrive in screen space while display frames are in root space, so the region
 * functions convert with the same reference height before comparing. displayForRegion comes first,
 * and the display it finds is what regionSourceRect clips to.
 */
#include "capture/screen/capture_targets.h"

#include "capture/geometry/screen_geometry.h"

#include <QCollator>

#include <algorithm>
#include <cmath>

namespace frambolt {

std::optional<DisplayInfo> resolvedDisplay(std::span<const DisplayInfo> displays,
                                           std::optional<std::uint32_t> displayID)
{
    if (displayID) {
        for (const DisplayInfo& d : displays) {
            if (d.id == *displayID)
                return d;
        }
        return std::nullopt;
    }
    if (displays.empty())
        return std::nullopt;
    return displays.front();
}

std::optional<CapturableWindowInfo> resolveWindow(std::span<const CapturableWindowInfo> windows,
                                                  std::optional<std::uint32_t> windowID)
{
    if (windowID) {
        for (const CapturableWindowInfo& w : windows) {
            if (w.id == *windowID)
                return w;
        }
        return std::nullopt;
    }
    for (const CapturableWindowInfo& w : windows) {
        // Both sides must exceed the limit, so a 120 x 800 window is passed over. List order
        // decides among the rest.
        if (w.bounds.width() > 120 && w.bounds.height() > 120)
            return w;
    }
    return std::nullopt;
}

std::optional<DisplayInfo> displayForRegion(std::span<const DisplayInfo> displays,
                                            const QRectF& regionOnScreen, double referenceHeight)
{
    const QRectF root = rootRectFromScreen(regionOnScreen, referenceHeight);
    const QPointF mid = root.center();
    for (const DisplayInfo& d : displays) {
        // Edges count as inside, so a midpoint at x = 1920 between two displays meeting there goes
        // to the one listed first.
        if (QRectF(d.frame).contains(mid))
            return d;
    }
    std::optional<DisplayInfo> best;
    double bestArea = 0;
    for (const DisplayInfo& d : displays) {
        const QRectF overlap = QRectF(d.frame).intersected(root);
        const double area = overlap.width() * overlap.height();
        // Starting from 0 with a strict comparison, a display that is not overlapped is never
        // chosen, and on a tie the earlier one stays.
        if (area > bestArea) {
            bestArea = area;
            best = d;
        }
    }
    return best;
}

std::optional<QRect> regionSourceRect(const DisplayInfo& display, const QRectF& regionOnScreen,
                                      double referenceHeight)
{
    // A region with negative width or height is turned round first, so that clipping sees a proper
    // rectangle.
    const QRectF root = rootRectFromScreen(regionOnScreen, referenceHeight).normalized();
    const QRectF clipped = root.intersected(QRectF(display.frame));
    if (clipped.isEmpty())
        return std::nullopt;
    // Position and size are rounded down separately: x 10.6 and width 100.7 give 10 and 100. The
    // result cannot reach past the display, whose frame has whole-pixel edges.
    const QRect pixels(int(std::floor(clipped.x())), int(std::floor(clipped.y())),
                       int(std::floor(clipped.width())), int(std::floor(clipped.height())));
    if (pixels.width() <= 2 || pixels.height() <= 2)
        return std::nullopt;
    return pixels;
}

std::vector<CaptureWindow> capturableWindowList(std::span<const CapturableWindowInfo> windows)
{
    std::vector<CaptureWindow> out;
    for (const CapturableWindowInfo& w : windows) {
        // A lower limit than resolveWindow's default: a 100 x 100 window is listed and can be
        // chosen by ID, but is not picked on its own.
        if (w.bounds.width() <= 60 || w.bounds.height() <= 60)
            continue;
        out.push_back(CaptureWindow{w.id, w.appName.value_or(QStringLiteral("Unknown App")),
                                    w.title.value_or(QString())});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.begin(), out.end(), [&](const CaptureWindow& a, const CaptureWindow& b) {
        return collator.compare(a.displayName(), b.displayName()) < 0;
    });
    return out;
}

std::optional<std::uint32_t> displayIDContaining(std::span<const DisplayInfo> displays,
                                                 QPointF rootPoint)
{
    for (const DisplayInfo& d : displays) {
        if (QRectF(d.frame).contains(rootPoint))
            return d.id;
    }
    return std::nullopt;
}

} // namespace frambolt
