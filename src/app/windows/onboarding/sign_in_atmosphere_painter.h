#pragma once

// The sign-in pane's atmosphere: two glows, the star field, the perspective grid and the scan
// lines, composited as one group to be drawn over the artwork. Each group is a pure function
// of the canvas size, the time (seconds on the onboarding clock) and the normalised pointer.
//
// A frame costs little more than the rows its strokes touch: the layers' pictures stay
// allocated at the last size and only the rows a frame drew are cleared, masked and blended
// (a scan line, the same along its row, is blended as one colour). What depends on the pointer
// and the size alone is kept: the grid's radial lines, drawn and masked again only when the
// pointer moves; the horizontal lines, each the same along its row, are drawn in one column.
// The glows, which drift under a point a second, are drawn again only when a centre moves by
// a whole pixel (their centres are rounded to whole pixels, well under a level apart on
// gradients 220 and 260 points wide).
//
// Thread contract: one painter thread at a time (the main thread in the window).

#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <vector>

class QPainter;

namespace frambolt {

class SignInAtmosphere {
public:
    // The group for a canvas of `pixels` at time t with the normalised pointer: ARGB32
    // premultiplied, transparent where no layer draws. Valid until the next call.
    const QImage& group(QSize pixels, double t, QPointF pointer);
    // Draws group() for `size` (rounded up to whole pixels) at the painter's origin.
    void paint(QPainter& painter, QSizeF size, double t, QPointF pointer);

private:
    // A layer's picture and the rows its last frame drew into (1: drawn).
    struct Layer {
        QImage image;
        std::vector<std::uint8_t> drawnRows;
    };

    void resize(QSize pixels);
    // Draws the glows again when a centre moved or the size changed; true then.
    bool updateGlows(QSize pixels, double t, QPointF pointer);
    // Draws the grid's radial lines again when the pointer moved (or the size changed).
    void updateRadialLines(QPointF pointer);
    void blendGrid(double t, QPointF pointer);
    void blendScanLines(double t);
    static void clearDrawnRows(Layer& layer);

    QSize m_size;
    QImage m_group;
    QImage m_glowGroup; // the glows alone, blended into an empty group
    QPointF m_glowA{-1e9, -1e9};
    QPointF m_glowB{-1e9, -1e9};
    std::vector<std::uint8_t> m_groupRows; // rows of m_group that differ from m_glowGroup
    Layer m_stars;
    QImage m_radialLines;       // the grid's radial lines for m_radialPointer, unmasked
    QImage m_maskedRadialLines; // the same, masked
    QPointF m_radialPointer;
    QImage m_gridColumn;     // the horizontal lines of one column, 1 pixel wide
    QImage m_gridRow;        // one grid row that a horizontal line crosses
    QImage m_scanLineColumn; // the scan lines of one column, 1 pixel wide
    QImage m_scanLineRow;    // one row of one scan line's colour
    // Each mask's coverage (0 … 255) by row, at m_size.
    std::vector<std::uint8_t> m_starCoverage;
    std::vector<std::uint8_t> m_gridCoverage;
    std::vector<std::uint8_t> m_scanLineCoverage;
};

} // namespace frambolt
