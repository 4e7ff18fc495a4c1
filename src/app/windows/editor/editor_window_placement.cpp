/*
 * Works out screen rectangles for editor windows from plain geometry, keeping no state. Sizes and
 * results are client areas, but fitting is done on outer rectangles, so the frame margins are
 * added first and taken off the result. The first placement picks a free band and centres the
 * window there; cascading takes that result and shifts it off the previous window's corner.
 */
#include "app/windows/editor/editor_window_placement.h"

#include <algorithm>
#include <vector>

namespace frambolt {

namespace {

// The part of `band` a window of `wanted` size (frame included) would take there.
QSize fittedSize(QSize wanted, const QRect& band)
{
    return wanted.boundedTo(band.size());
}

} // namespace

QRect editorWindowPlacement(QSize wanted, QSize minimum, const QRect& available,
                            const std::optional<QRect>& keepClear, QMargins frame, int gap)
{
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize outerWanted = wanted + frameExtra;
    const QSize outerMinimum = minimum + frameExtra;

    std::vector<QRect> bands;
    if (keepClear && keepClear->intersects(available)) {
        const QRect clear = keepClear->adjusted(-gap, -gap, gap, gap);
        // Above, below, left and right of the cleared area, overlapping at the corners. QRect's
        // right and bottom edges are inclusive, hence the -1 and +1.
        bands = {
            QRect(QPoint(available.left(), available.top()),
                  QPoint(available.right(), clear.top() - 1)),
            QRect(QPoint(available.left(), clear.bottom() + 1),
                  QPoint(available.right(), available.bottom())),
            QRect(QPoint(available.left(), available.top()),
                  QPoint(clear.left() - 1, available.bottom())),
            QRect(QPoint(clear.right() + 1, available.top()),
                  QPoint(available.right(), available.bottom())),
        };
        // With 1920 × 1080 available, no frame, gap 8 and a 400 × 60 bar at (760, 1000), the bands
        // are 992 and 12 high, and 752 wide on either side; a 1024 × 768 minimum leaves the one
        // above.
        std::erase_if(bands, [&](const QRect& band) {
            return !band.isValid() || band.width() < outerMinimum.width() ||
                   band.height() < outerMinimum.height();
        });
    }
    QRect band = available;
    if (!bands.empty()) {
        // The band that shows most of the window.
        band = *std::max_element(bands.begin(), bands.end(), [&](const QRect& a, const QRect& b) {
            const QSize sa = fittedSize(outerWanted, a);
            const QSize sb = fittedSize(outerWanted, b);
            return qint64(sa.width()) * sa.height() < qint64(sb.width()) * sb.height();
        });
    }
    // Outgrows the band only when the whole available area is below the minimum, since smaller
    // bands were dropped.
    const QSize outer = fittedSize(outerWanted, band).expandedTo(outerMinimum);
    QRect placed(QPoint(), outer);
    placed.moveCenter(band.center());
    // A window larger than the band (its minimum) keeps its top left corner on screen.
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    return placed.marginsRemoved(frame);
}

QRect cascadedEditorPlacement(const QRect& placed, const QRect& previousFrame, QMargins frame,
                              const QRect& available, const std::optional<QRect>& keepClear,
                              int step)
{
    const QRect outer = placed.marginsAdded(frame);
    const auto fits = [&](const QRect& candidate) {
        return available.contains(candidate) && candidate.topLeft() != previousFrame.topLeft() &&
               !(keepClear && candidate.intersects(*keepClear));
    };
    // In a 1920 × 1080 area with a 1360 × 900 frame and the previous one at (560, 180), the step
    // to (592, 212) is pulled back to (560, 180) and refused; stepping up gives (528, 148).
    for (const int direction : {1, -1}) {
        QRect candidate = outer;
        candidate.moveTopLeft(previousFrame.topLeft() + QPoint(step, step) * direction);
        // Pulled back inside the available area where it runs over an edge.
        candidate.moveRight(std::min(candidate.right(), available.right()));
        candidate.moveBottom(std::min(candidate.bottom(), available.bottom()));
        candidate.moveLeft(std::max(candidate.left(), available.left()));
        candidate.moveTop(std::max(candidate.top(), available.top()));
        if (fits(candidate))
            return candidate.marginsRemoved(frame);
    }
    return placed;
}

} // namespace frambolt
